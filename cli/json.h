// --json: the output of a run as one JSON array on standard output, each
// element written as it comes, so that a long run on standard input stays
// flat in memory. The array is opened before the subcommand runs and closed
// after it, whatever it reported, so the output always parses.
#ifndef ZTIME_CLI_JSON_H
#define ZTIME_CLI_JSON_H

#include <string>
#include <string_view>

#include "ztime/types.h"

namespace ztime::cli {

// text as a JSON string, quotes included: '"', '\\' and every byte below
// 0x20 escaped; any other byte is copied (zone names and abbreviations are
// ASCII).
std::string json_string(std::string_view text);

// The members of one JSON object, in the order they are added.
class json_object {
public:
    json_object& text(const char* key, std::string_view value);
    json_object& number(const char* key, long long value);
    json_object& boolean(const char* key, bool value);
    json_object& null(const char* key);
    // value is JSON already (an object or an array).
    json_object& raw(const char* key, const std::string& value);
    // The members of other, after these.
    json_object& merge(const json_object& other);
    std::string str() const { return "{" + members_ + "}"; }

private:
    void key(const char* name);
    std::string members_;
};

// "[" on standard output; each json_element writes one element after it;
// json_close writes "]".
void json_open();
void json_element(const std::string& element);
void json_close();

// A reading as an object: "instant", "local" (2013-03-10T03:00:00),
// "rfc3339" (with the offset, +hh:mm[:ss]), "abbreviation", "utc_offset"
// (seconds east), "is_dst", "weekday" (0 for Sunday) and "yday" (from 0).
json_object reading_json(time_t instant, const tm& reading);

// "+01:00", "-04:56:02": the offset as ISO 8601 writes it, seconds only
// when it has them.
std::string iso_offset_text(int offset);

}  // namespace ztime::cli

#endif  // ZTIME_CLI_JSON_H

/*
 * Builds JSON text by hand and streams it to standard output. json_object gathers its members as
 * one string without the braces, which is why merge can join two objects by appending; str() adds
 * the braces. Finished elements go through json_element, between one json_open and one json_close,
 * which share a flag that decides the separators.
 */
#include "cli/json.h"

#include <cstdio>
#include <cstdlib>

#include "cli/cli.h"

namespace ztime::cli {

namespace {

bool array_empty = true;

}  // namespace

std::string json_string(std::string_view text) {
    static constexpr char HEX_DIGITS[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (char c : text) {
        // Where char is signed, a byte from 0x80 up would be negative, pass the test below 0x20
        // and index HEX_DIGITS out of bounds.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (byte < 0x20) {
            quoted += "\\u00";
            quoted += HEX_DIGITS[byte >> 4];
            quoted += HEX_DIGITS[byte & 0xf];
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

void json_object::key(const char* name) {
    if (!members_.empty()) members_ += ", ";
    members_ += json_string(name);
    members_ += ": ";
}

json_object& json_object::text(const char* name, std::string_view value) {
    key(name);
    members_ += json_string(value);
    return *this;
}

json_object& json_object::number(const char* name, long long value) {
    key(name);
    members_ += std::to_string(value);
    return *this;
}

json_object& json_object::boolean(const char* name, bool value) {
    key(name);
    members_ += value ? "true" : "false";
    return *this;
}

json_object& json_object::null(const char* name) {
    key(name);
    members_ += "null";
    return *this;
}

json_object& json_object::raw(const char* name, const std::string& value) {
    key(name);
    members_ += value;
    return *this;
}

json_object& json_object::merge(const json_object& other) {
    // With either side empty, a comma would be left leading or trailing.
    if (!members_.empty() && !other.members_.empty()) members_ += ", ";
    members_ += other.members_;
    return *this;
}

void json_open() {
    array_empty = true;
    std::fputs("[", stdout);
}

void json_element(const std::string& element) {
    // The separator goes before the element, as no call knows whether another follows.
    std::fputs(array_empty ? "\n  " : ",\n  ", stdout);
    std::fputs(element.c_str(), stdout);
    array_empty = false;
}

void json_close() { std::fputs(array_empty ? "]\n" : "\n]\n", stdout); }

std::string iso_offset_text(int offset) {
    // The sign is printed apart: -17762 gives 17762, then 4 h, 56 min, 2 s, so "-04:56:02".
    const long magnitude = std::labs(long(offset));
    char text[32];
    if (magnitude % 60 == 0) {
        std::snprintf(text, sizeof text, "%c%02ld:%02ld", offset < 0 ? '-' : '+', magnitude / 3600,
                      magnitude / 60 % 60);
    } else {
        std::snprintf(text, sizeof text, "%c%02ld:%02ld:%02ld", offset < 0 ? '-' : '+',
                      magnitude / 3600, magnitude / 60 % 60, magnitude % 60);
    }
    return text;
}

json_object reading_json(time_t instant, const tm& reading) {
    std::string local = reading_text(reading);
    // Index 10 is the space after a ten-character date.
    local[10] = 'T';
    json_object object;
    // A null tm_zone_name becomes "", and a negative tm_isdst reads as false.
    object.number("instant", instant)
        .text("local", local)
        .text("rfc3339", local + iso_offset_text(reading.tm_utc_offset))
        .text("abbreviation", reading.tm_zone_name != nullptr ? reading.tm_zone_name : "")
        .number("utc_offset", reading.tm_utc_offset)
        .boolean("is_dst", reading.tm_isdst > 0)
        .number("weekday", reading.tm_wday)
        .number("yday", reading.tm_yday);
    return object;
}

}  // namespace ztime::cli

// ztime zones --posix: each zone's TZ string (its file's footer) and the
// first year from which that string alone gives the zone's readings through
// 2106, found by comparing the zone as its file loads with the string loaded
// as a TZ string; as tab-separated lines, JSON, or a C table for firmware
// that keeps its C library and sets TZ from a table.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "posix/posix_state.h"
#include "reader/zone_file.h"
#include "zone/calendar.h"

namespace ztime::cli {

namespace {

constexpr int FIRST_YEAR = 1970;
constexpr int LAST_YEAR = 2106;
constexpr int NEVER = 0;  // no year through LAST_YEAR
constexpr std::uint64_t RANGE_END = std::uint64_t(1) << 32;  // one past the last instant
// Readings compared every hour for this long after each change and before
// the next one: a change one of the two zones lists and the other misses
// shows there even if the lists themselves were to agree.
constexpr int HOURS_AROUND = 24;

struct zone_string {
    std::string name;
    bool has_footer = false;
    std::string tz;  // the footer, without its newlines
    int exact_since = NEVER;
};

std::uint64_t year_start(int year) {
    return std::uint64_t(calendar::days_from_civil(year, 0, 1)) * 86400;
}

int year_of(std::uint64_t instant) {
    return int(calendar::civil_from_days(std::int64_t(instant / 86400)).year);
}

bool same_reading(const tm& a, const tm& b) {
    return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour &&
           a.tm_mday == b.tm_mday && a.tm_mon == b.tm_mon && a.tm_year == b.tm_year &&
           a.tm_wday == b.tm_wday && a.tm_yday == b.tm_yday && a.tm_isdst == b.tm_isdst &&
           a.tm_utc_offset == b.tm_utc_offset &&
           std::strcmp(a.tm_zone_name, b.tm_zone_name) == 0;
}

bool agree_at(const zone& file, const zone& string, std::uint64_t instant) {
    return same_reading(file.to_local(time_t(instant)), string.to_local(time_t(instant)));
}

// Between two changes of either zone both read one type each, so the span
// agrees when its first and last seconds do; the hours around each end
// check that on readings.
bool span_agrees(const zone& file, const zone& string, std::uint64_t start, std::uint64_t end) {
    if (!agree_at(file, string, start) || !agree_at(file, string, end - 1)) return false;
    for (int hour = 1; hour <= HOURS_AROUND; ++hour) {
        const std::uint64_t after = start + std::uint64_t(hour) * 3600;
        if (after >= end) break;
        if (!agree_at(file, string, after) || !agree_at(file, string, end - 1 - (after - start))) {
            return false;
        }
    }
    return true;
}

// The first year from which string reads as file through the end of the
// range, or NEVER: the spans between the changes of either are compared from
// the last back, and the first that differs ends the search.
int exact_since(const zone& file, const zone& string) {
    std::vector<std::uint64_t> changes{0};
    for (const zone* one : {&file, &string}) {
        for (int k = 0; k < one->transition_count(); ++k) {
            changes.push_back(one->transition_time(k));
        }
    }
    std::sort(changes.begin(), changes.end());
    changes.erase(std::unique(changes.begin(), changes.end()), changes.end());
    for (std::size_t i = changes.size(); i-- > 0;) {
        const std::uint64_t end = i + 1 < changes.size() ? changes[i + 1] : RANGE_END;
        if (span_agrees(file, string, changes[i], end)) continue;
        // They differ up to end: exact from the first year that starts there or later.
        if (end == RANGE_END) return NEVER;
        int year = year_of(end);
        if (year_start(year) < end) ++year;
        return year <= LAST_YEAR ? year : NEVER;
    }
    return FIRST_YEAR;
}

// The whole file: a footer lies at its end, past what a zone load reads of
// a long one.
std::vector<unsigned char> file_bytes(const std::string& path) {
    std::vector<unsigned char> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    unsigned char block[4096];
    std::size_t count;
    while ((count = std::fread(block, 1, sizeof block, file)) > 0) {
        bytes.insert(bytes.end(), block, block + count);
    }
    std::fclose(file);
    return bytes;
}

// The data version the zone directory names in its tzdata.zi, or "".
std::string data_version(const std::string& directory) {
    std::FILE* file = std::fopen((directory + "/tzdata.zi").c_str(), "r");
    if (file == nullptr) return "";
    char line[64] = "";
    const char prefix[] = "# version ";
    std::string version;
    if (std::fgets(line, sizeof line, file) != nullptr &&
        std::strncmp(line, prefix, sizeof prefix - 1) == 0) {
        version = line + sizeof prefix - 1;
        while (!version.empty() && (version.back() == '\n' || version.back() == '\r')) {
            version.pop_back();
        }
    }
    std::fclose(file);
    return version;
}

// "2007", or "never".
std::string year_text(int year) { return year == NEVER ? "never" : std::to_string(year); }

bool exact_from(const zone_string& row, int since) {
    return row.exact_since != NEVER && row.exact_since <= since;
}

// text as a JSON string: '"', '\\' and every byte outside printable ASCII
// escaped, so that any name gives valid JSON.
std::string json_string(const std::string& text) {
    std::string quoted = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += char(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            quoted += escape;
        } else {
            quoted += char(c);
        }
    }
    return quoted + "\"";
}

// text as a C string literal: octal escapes for every byte outside
// printable ASCII, so that it pastes into any source.
std::string c_string(const std::string& text) {
    std::string quoted = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += char(c);
        } else if (c < 0x20 || c >= 0x7f || c == '?') {
            // '?' too: "??" followed by some characters is a trigraph.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            quoted += escape;
        } else {
            quoted += char(c);
        }
    }
    return quoted + "\"";
}

// text inside a C comment: escaped as the tool echoes it, and no "*/".
std::string comment_text(const std::string& text) {
    std::string inside = escaped(text);
    for (std::size_t at; (at = inside.find("*/")) != std::string::npos;) {
        inside.replace(at, 2, "*\\/");
    }
    return inside;
}

void print_tsv(const std::vector<zone_string>& rows, int since) {
    for (const zone_string& row : rows) {
        std::printf("%s\t%s\t%s\t%s\n", escaped(row.name).c_str(), escaped(row.tz).c_str(),
                    year_text(row.exact_since).c_str(), exact_from(row, since) ? "exact" : "wrong");
    }
}

void print_json(const std::vector<zone_string>& rows, int since) {
    std::printf("{\n  \"since\": %d,\n  \"zones\": [", since);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const zone_string& row = rows[k];
        std::printf("%s\n    {\"name\": %s, \"tz\": %s, \"exact_since\": %s, \"mark\": \"%s\"}",
                    k == 0 ? "" : ",", json_string(row.name).c_str(),
                    row.has_footer ? json_string(row.tz).c_str() : "null",
                    row.exact_since == NEVER ? "null" : std::to_string(row.exact_since).c_str(),
                    exact_from(row, since) ? "exact" : "wrong");
    }
    std::printf("%s]\n}\n", rows.empty() ? "" : "\n  ");
}

void print_c(const std::vector<zone_string>& rows, int since, const std::string& directory) {
    const std::string version = data_version(directory);
    std::printf("/* TZ strings that give their zones' readings from %d through %d,\n"
                "   from the zone files of %s%s%s%s.\n"
                "   Made by ztime zones --posix --format c --since %d.\n",
                since, LAST_YEAR, comment_text(directory).c_str(),
                version.empty() ? "" : " (tzdata ", comment_text(version).c_str(),
                version.empty() ? "" : ")", since);
    bool any_left_out = false;
    for (const zone_string& row : rows) {
        if (exact_from(row, since)) continue;
        if (!any_left_out) {
            std::printf("   Left out, as their strings read wrong from %d (exact from):\n", since);
            any_left_out = true;
        }
        std::printf("     %s (%s)\n", comment_text(row.name).c_str(),
                    row.has_footer ? year_text(row.exact_since).c_str() : "no TZ string");
    }
    std::printf("*/\n"
                "struct zone_tz_string {\n"
                "    const char *name;\n"
                "    const char *tz;\n"
                "};\n"
                "\n"
                "static const struct zone_tz_string zone_tz_strings[] = {\n");
    for (const zone_string& row : rows) {
        if (!exact_from(row, since)) continue;
        std::printf("    {%s, %s},\n", c_string(row.name).c_str(), c_string(row.tz).c_str());
    }
    std::printf("};\n");
}

}  // namespace

int run_zones_posix(const invocation& call) {
    if (!call.arguments.empty()) {
        return complain(call.subcommand, "unexpected argument '%s'",
                        escaped(call.arguments[0]).c_str());
    }
    int since = call.since_year;
    if (!call.has_since) {
        time_t now;
        if (!parse_instant("now", &now)) {
            return report_failure(call.subcommand, "the host clock lies outside 1970..2106: "
                                                   "give --since YEAR");
        }
        since = year_of(now);
    }
    const std::string directory = zone_directory();
    std::vector<std::string> names = zone_names(call);
    if (names.empty()) {
        return report_failure(call.subcommand, "no zone under %s", escaped(directory).c_str());
    }
    static zone from_file;
    static zone from_string;
    int status = STATUS_OK;
    std::vector<zone_string> rows;
    for (const std::string& name : names) {
        zone_result loaded = from_file.load_file(name.c_str(), directory.c_str());
        if (!loaded) {
            char why[256];
            describe(loaded, why, sizeof why);
            status = std::max(status, report_failure(call.subcommand, "'%s' is no zone: %s",
                                                     escaped(name).c_str(), why));
            continue;
        }
        zone_string row;
        row.name = name;
        const std::vector<unsigned char> bytes = file_bytes(directory + "/" + name);
        const char* footer;
        std::size_t footer_length;
        if (find_zone_footer(bytes.data(), bytes.size(), &footer, &footer_length) &&
            footer_length > 0) {
            row.has_footer = true;
            row.tz.assign(footer, footer_length);
            if (from_string.load_tz_string(row.tz.c_str())) {
                row.exact_since = exact_since(from_file, from_string);
            }
        }
        rows.push_back(row);
    }
    switch (call.posix_output) {
        case posix_format::tsv:
            print_tsv(rows, since);
            break;
        case posix_format::json:
            print_json(rows, since);
            break;
        case posix_format::c:
            print_c(rows, since, directory);
            break;
    }
    return status;
}

}  // namespace ztime::cli

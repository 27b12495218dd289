// Writes the C++ source of builtin_posixrules: the image of a version-1
// TZif file with the daylight-saving rules of America/New_York for every
// instant a signed 32-bit count of seconds reaches (1918 to 2037).
//
// The image is computed from the tables below, not copied from a zone file,
// so the build needs no zone data. It is encoded by the writer the tests
// build their fixtures with: one encoder, checked by both.
//
//     make_builtin_posixrules OUTPUT.cpp
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "reader/builtin_posixrules.h"
#include "support/tzif_writer.h"

namespace {

using ztime::testing::tzif_description;
using ztime::testing::tzif_transition;
using ztime::testing::tzif_type;

constexpr int FIRST_YEAR = 1918;
constexpr int LAST_YEAR = 2037;
constexpr std::int64_t SECONDS_PER_DAY = 86400;
constexpr std::int64_t TWO_AM = 2 * 3600;
constexpr int SUNDAY = 0;

// ---- Calendar -------------------------------------------------------------

bool is_leap_year(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return lengths[month - 1] + (month == 2 && is_leap_year(year) ? 1 : 0);
}

// Days from 1970-01-01 to the given date (month and day from 1), negative
// before 1970.
std::int64_t days_since_epoch(int year, int month, int day) {
    std::int64_t days = 0;
    for (int y = 1970; y < year; ++y) {
        days += is_leap_year(y) ? 366 : 365;
    }
    for (int y = year; y < 1970; ++y) {
        days -= is_leap_year(y) ? 366 : 365;
    }
    for (int m = 1; m < month; ++m) {
        days += days_in_month(year, m);
    }
    return days + day - 1;
}

// 0 for Sunday; 1970-01-01 was a Thursday.
int weekday(std::int64_t days) {
    return static_cast<int>(((days + 4) % 7 + 7) % 7);
}

// ---- Change dates ---------------------------------------------------------

constexpr int LAST = 5;

// A day of a year: the nth (1 to 4) or last Sunday of a month, or a fixed
// day of the month when nth is 0.
struct change_day {
    int month;
    int nth;
    int day_of_month;
};

constexpr change_day first_sunday(int month) { return {month, 1, 0}; }
constexpr change_day second_sunday(int month) { return {month, 2, 0}; }
constexpr change_day last_sunday(int month) { return {month, LAST, 0}; }
constexpr change_day on(int month, int day_of_month) { return {month, 0, day_of_month}; }

std::int64_t day_in_year(int year, const change_day& when) {
    if (when.nth == 0) {
        return days_since_epoch(year, when.month, when.day_of_month);
    }
    if (when.nth == LAST) {
        std::int64_t day =
            days_since_epoch(year, when.month, days_in_month(year, when.month));
        while (weekday(day) != SUNDAY) {
            --day;
        }
        return day;
    }
    std::int64_t day = days_since_epoch(year, when.month, 1);
    while (weekday(day) != SUNDAY) {
        ++day;
    }
    return day + 7 * (when.nth - 1);
}

// ---- The rules ------------------------------------------------------------

// Numbered in the order of their first use by a transition, as a compiled
// zone file numbers them. EPT began at a UTC time, so transitions into it are
// marked as given in standard time and in UT; all others are wall clock.
enum type_index { EDT, EST, EWT, EPT, TYPE_COUNT };

struct zone_type {
    const char* abbrev;
    std::int32_t utc_offset;
    int is_dst;
    int is_std;
    int is_ut;
};

const zone_type types[TYPE_COUNT] = {
    {"EDT", -4 * 3600, 1, 0, 0},
    {"EST", -5 * 3600, 0, 0, 0},
    {"EWT", -4 * 3600, 1, 0, 0},
    {"EPT", -4 * 3600, 1, 1, 1},
};

// Years of daylight saving under one law: each year at 02:00 local time to
// EDT on start and back to EST on end.
struct dst_period {
    int first_year;
    int last_year;
    change_day start;
    change_day end;
};

const dst_period periods[] = {
    {1918, 1920, last_sunday(3), last_sunday(10)},
    {1921, 1941, last_sunday(4), last_sunday(9)},
    {1946, 1954, last_sunday(4), last_sunday(9)},
    {1955, 1973, last_sunday(4), last_sunday(10)},
    {1974, 1974, on(1, 6), last_sunday(10)},  // 1974-1975: the energy crisis
    {1975, 1975, on(2, 23), last_sunday(10)},
    {1976, 1986, last_sunday(4), last_sunday(10)},
    {1987, 2006, first_sunday(4), last_sunday(10)},
    {2007, 2037, second_sunday(3), first_sunday(11)},
};

// One change: to the type `to` on a day of a year, at a time of day in
// seconds after midnight, local or UTC.
struct change {
    int year;
    change_day day;
    std::int64_t time_of_day;
    bool at_utc;
    type_index to;
};

// War time: year-round daylight saving from 1942 to 1945, renamed when the
// war ended.
const change war_changes[] = {
    {1942, on(2, 9), TWO_AM, false, EWT},
    {1945, on(8, 14), 23 * 3600, true, EPT},
    {1945, last_sunday(9), TWO_AM, false, EST},
};

// Every change of the zone in time order.
std::vector<change> changes_in_order() {
    std::vector<change> result;
    for (int year = FIRST_YEAR; year <= LAST_YEAR; ++year) {
        for (const dst_period& period : periods) {
            if (year >= period.first_year && year <= period.last_year) {
                result.push_back({year, period.start, TWO_AM, false, EDT});
                result.push_back({year, period.end, TWO_AM, false, EST});
            }
        }
        for (const change& war : war_changes) {
            if (war.year == year) {
                result.push_back(war);
            }
        }
    }
    return result;
}

// The transitions: each local change time becomes UTC with the offset in
// force before the change, which is EST's before the first one.
std::vector<tzif_transition> transitions(const std::vector<change>& changes) {
    std::vector<tzif_transition> result;
    std::int32_t offset_before = types[EST].utc_offset;
    for (const change& each : changes) {
        std::int64_t instant =
            day_in_year(each.year, each.day) * SECONDS_PER_DAY + each.time_of_day;
        if (!each.at_utc) {
            instant -= offset_before;
        }
        result.push_back({instant, each.to});
        offset_before = types[each.to].utc_offset;
    }
    return result;
}

tzif_description posixrules() {
    tzif_description zone;
    zone.version = '\0';
    zone.transitions = transitions(changes_in_order());
    for (const zone_type& type : types) {
        zone.types.push_back({type.utc_offset, type.is_dst, type.abbrev});
        zone.is_std.push_back(type.is_std);
        zone.is_ut.push_back(type.is_ut);
    }
    return zone;
}

// What the reader and the tests rely on; a table edit that breaks it stops
// the build rather than shipping a different image.
const char* check(const tzif_description& zone,
                  const std::vector<unsigned char>& image) {
    if (image.size() != ztime::BUILTIN_POSIXRULES_SIZE) {
        return "the image is not BUILTIN_POSIXRULES_SIZE bytes";
    }
    if (zone.transitions.size() != 235) {
        return "there are not 235 transitions";
    }
    int first_use[TYPE_COUNT] = {-1, -1, -1, -1};
    for (std::size_t i = 0; i < zone.transitions.size(); ++i) {
        if (i > 0 && zone.transitions[i].time <= zone.transitions[i - 1].time) {
            return "the transitions do not ascend";
        }
        int& first = first_use[zone.transitions[i].type];
        if (first < 0) {
            first = static_cast<int>(i);
        }
    }
    for (int type = 1; type < TYPE_COUNT; ++type) {
        if (first_use[type] < first_use[type - 1]) {
            return "the types are not numbered in the order of first use";
        }
    }
    return nullptr;
}

std::string source_text(const std::vector<unsigned char>& image) {
    std::string text =
        "// Generated by make_builtin_posixrules; edit its tables, not this file.\n"
        "#include \"reader/builtin_posixrules.h\"\n"
        "\n"
        "namespace ztime {\n"
        "\n"
        "const unsigned char builtin_posixrules[BUILTIN_POSIXRULES_SIZE] = {\n";
    for (std::size_t i = 0; i < image.size(); ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x,", image[i]);
        text += i % 12 == 0 ? "    " : " ";
        text += hex;
        if (i % 12 == 11 || i + 1 == image.size()) {
            text += '\n';
        }
    }
    text += "};\n\n}  // namespace ztime\n";
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_builtin_posixrules OUTPUT.cpp\n");
        return 2;
    }
    const tzif_description zone = posixrules();
    const std::vector<unsigned char> image = ztime::testing::build_tzif(zone);
    if (const char* fault = check(zone, image)) {
        std::fprintf(stderr, "make_builtin_posixrules: %s\n", fault);
        return 1;
    }
    // Written only once complete, so a failed run leaves no partial source.
    const std::string text = source_text(image);
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}

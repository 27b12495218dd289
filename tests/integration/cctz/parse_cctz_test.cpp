// The parser beside cctz's parse, used as a black box: generated texts in
// every form both read (local times under New York, offsets with and
// without a colon, month names, the month first, the twelve-hour clock),
// valid and near-valid (a digit too many, month 13,
// day 31 in April, 29 February of a common year, a leap second, hour 24,
// offsets at +-24:00, white space, trailing text, a character short), each
// answer or refusal compared. cctz knows instants outside 1970..2106: there
// ztime refuses. Where the two read a form differently by design, a table
// says how, so that a change on either side shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "helpers/system_zones.h"
#include "ztime/parse.h"
#include "ztime/ztime.h"

#if ZTIME_TEST_CCTZ
#include <cctz/time_zone.h>
#endif

namespace {

#if ZTIME_TEST_CCTZ

const std::string ZONE_FILE = std::string(ZTIME_SOURCE_DIR) + "/zoneinfo/America/New_York";

struct both_zones {
    ztime::zone ours;
    cctz::time_zone theirs;
};

bool load_new_york(both_zones* zones) {
    return zones->ours.load_file(ZONE_FILE.c_str()) &&
           cctz::load_time_zone(ZONE_FILE, &zones->theirs);
}

// cctz's answer: the instant, or nothing.
bool cctz_parse(const both_zones& zones, const std::string& format, const std::string& text,
                std::int64_t* instant) {
    cctz::time_point<cctz::seconds> point;
    if (!cctz::parse(format, text, zones.theirs, &point)) return false;
    *instant = point.time_since_epoch().count();
    return true;
}

// The fields of a text before a form writes them, any of them broken.
struct fields {
    int year, month, mday, hour, minute, second;
    int offset_minutes;
    std::string before, after;  // white space or trailing text around it
};

const char* const MONTHS[] = {"Jan", "FEB", "mar", "Apr", "May", "jun",
                              "Jul", "Aug", "Sep", "oct", "Nov", "Dec"};

std::string offset_text(int minutes, bool colon) {
    char text[16];
    const int magnitude = minutes < 0 ? -minutes : minutes;
    std::snprintf(text, sizeof text, colon ? "%c%02d:%02d" : "%c%02d%02d", minutes < 0 ? '-' : '+',
                  magnitude / 60, magnitude % 60);
    return text;
}

struct form {
    const char* format;
    std::string (*write)(const fields& f);
};

std::string printed(const char* pattern, const fields& f) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, f.year, f.month, f.mday, f.hour, f.minute, f.second);
    return text;
}

const form FORMS[] = {
    {"%Y-%m-%d %H:%M:%S", [](const fields& f) { return printed("%04d-%02d-%02d %02d:%02d:%02d", f); }},
    {"%Y-%m-%dT%H:%M:%S%Ez",
     [](const fields& f) {
         return printed("%04d-%02d-%02dT%02d:%02d:%02d", f) +
                (f.offset_minutes == 0 ? std::string("Z") : offset_text(f.offset_minutes, true));
     }},
    {"%Y-%m-%d %H:%M:%S %z",
     [](const fields& f) {
         return printed("%04d-%02d-%02d %02d:%02d:%02d ", f) + offset_text(f.offset_minutes, false);
     }},
    {"%d %b %Y %H:%M",
     [](const fields& f) {
         char text[64];
         const char* month = f.month >= 1 && f.month <= 12 ? MONTHS[f.month - 1] : "Xyz";
         std::snprintf(text, sizeof text, "%02d %s %04d %02d:%02d", f.mday, month, f.year, f.hour,
                       f.minute);
         return std::string(text);
     }},
    {"%m/%d/%Y %T",
     [](const fields& f) {
         char text[64];
         std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", f.month, f.mday, f.year,
                       f.hour, f.minute, f.second);
         return std::string(text);
     }},
    {"%I:%M:%S %p %Y-%m-%d",
     [](const fields& f) {
         char text[64];
         const int twelve = f.hour % 12 == 0 ? 12 : f.hour % 12;
         std::snprintf(text, sizeof text, "%02d:%02d:%02d %s %04d-%02d-%02d",
                       f.hour > 23 ? f.hour : twelve, f.minute, f.second, f.hour < 12 ? "AM" : "pm",
                       f.year, f.month, f.mday);
         return std::string(text);
     }},
};

// A valid reading, then one of the near misses, or none.
fields generated(std::mt19937& random, int miss) {
    std::uniform_int_distribution<int> year(1971, 2105), month(1, 12), day(1, 28), hour(0, 23),
        minute(0, 59), offset(-1439, 1439);
    fields f{year(random), month(random), day(random), hour(random), minute(random),
             minute(random), offset(random), "", ""};
    switch (miss) {
        case 1: f.month = 13; break;
        case 2: f.month = 4, f.mday = 31; break;
        case 3: f.year = 2023, f.month = 2, f.mday = 29; break;
        case 4: f.second = 60; break;
        case 5: f.hour = 24; break;
        case 6: f.minute = 60; break;
        case 7: f.offset_minutes = 24 * 60; break;
        case 8: f.offset_minutes = -24 * 60; break;
        case 9: f.before = "  ", f.after = "\t"; break;
        case 10: f.after = "x"; break;
        case 11: f.year = 1969, f.month = 12, f.mday = 31; break;
        case 12: f.year = 2106, f.month = 2, f.mday = 7; break;
        case 13: f.mday = 0; break;
        case 14: f.year = 2000, f.month = 2, f.mday = 29; break;
        default: break;
    }
    return f;
}

TEST(ParseBesideCctz, EveryAnswerAndRefusalAgrees) {
    both_zones zones;
    ASSERT_TRUE(load_new_york(&zones));
    std::mt19937 random(20240331);
    int compared = 0;
    int accepted = 0;
    for (const form& f : FORMS) {
        SCOPED_TRACE(f.format);
        for (int i = 0; i < 1500; ++i) {
            const int miss = i % 20;  // 0 and 15-19: valid; the rest near misses
            const fields written = generated(random, miss < 15 ? miss : 0);
            std::string text = written.before + f.write(written) + written.after;
            if (miss == 16) text += "7";                     // a digit too many
            if (miss == 17) text.pop_back();                 // a character short
            if (miss == 18) text.insert(text.size() / 2, " ");  // white space inside
            std::int64_t theirs = 0;
            const bool cctz_accepts = cctz_parse(zones, f.format, text, &theirs);
            const ztime::text_reading ours = ztime::parse_time(zones.ours, f.format, text);
            const bool in_range = cctz_accepts && theirs >= 0 && theirs <= 4294967295;
            ASSERT_EQ(bool(ours), in_range)
                << "'" << text << "': cctz " << (cctz_accepts ? std::to_string(theirs) : "refuses")
                << ", ztime " << (ours ? std::to_string(ours.instant)
                                       : ztime::parse_reason_text(ours.reason));
            if (ours) {
                ASSERT_EQ(std::int64_t(ours.instant), theirs) << "'" << text << "'";
                ++accepted;
            }
            ++compared;
        }
    }
    // Both outcomes were reached, in numbers.
    EXPECT_GT(accepted, compared / 3);
    EXPECT_LT(accepted, compared * 9 / 10);
}

TEST(ParseBesideCctz, TheFormsReadDifferentlyByDesign) {
    both_zones zones;
    ASSERT_TRUE(load_new_york(&zones));
    struct row {
        const char* why;
        const char* format;
        const char* text;
        bool cctz_accepts;
        std::int64_t cctz_instant;
        bool ztime_accepts;
        std::int64_t ztime_instant;
    };
    const row rows[] = {
        {"RFC 3339 allows a lower-case z", "%FT%T%Ez", "2024-03-31T00:00:00z", false, 0, true, 1711843200},
        {"ztime's %z takes +hh:mm too", "%FT%T%z", "2024-03-31T00:00:00+01:00", false, 0, true, 1711839600},
        {"cctz's %Ez takes the offset's seconds", "%FT%T%Ez", "2024-03-31T00:00:00+01:00:00", true, 1711839600, false, 0},
        {"cctz reads %j and drops it", "%Y %j", "2024 366", true, 1704085200, true, 1735621200},
        {"cctz's %y keeps its own century beside %C", "%C%y", "2105", true, 1104555600, true, 4260229200},
        {"ztime's %Z takes the zone's offset for the name", "%F %T %Z", "2024-07-01 12:00:00 EST", true, 1719849600, true, 1719853200},
        {"cctz's %Y reads a sign and more digits", "%Y-%m-%d", "-2024-03-31", true, -126030711838, false, 0},
        {"cctz's %Y reads every digit, so the basic form has none for %m", "%Y%m%d%H%M%S",
         "20240331020000", false, 0, true, 1711864800},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.why);
        std::int64_t theirs = 0;
        EXPECT_EQ(cctz_parse(zones, r.format, r.text, &theirs), r.cctz_accepts);
        if (r.cctz_accepts) {
            EXPECT_EQ(theirs, r.cctz_instant);
        }
        const ztime::text_reading ours = ztime::parse_time(zones.ours, r.format, r.text);
        EXPECT_EQ(bool(ours), r.ztime_accepts);
        if (r.ztime_accepts) {
            EXPECT_EQ(std::int64_t(ours.instant), r.ztime_instant);
        }
    }
}

#else

TEST(ParseBesideCctz, EveryAnswerAndRefusalAgrees) {
    GTEST_SKIP() << "cctz is not installed (Debian: libcctz-dev)";
}

#endif

}  // namespace

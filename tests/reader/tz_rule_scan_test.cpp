// The TZ-string scanners and the rule dates: each grammar element at its
// bounds, and rule_instant against the host's own calendar.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "helpers/exact_text.h"
#include "reader/tz_rule.h"

namespace {

using ztime::rule_date;
using ztime::testing::exact_copy;

// ---- Scanners ------------------------------------------------------------------

TEST(TzScanners, ScanNumber) {
    struct row {
        const char* text;
        int min, max;
        int value;     // -1: refused
        int consumed;
    };
    const row rows[] = {
        {"0", 0, 0, 0, 1},
        {"007x", 0, 7, 7, 3},  // leading zeros
        {"8", 0, 7, -1, 0},
        {"5", 6, 9, -1, 0},    // below min
        {"167", 0, 167, 167, 3},
        {"1a", 0, 9, 1, 1},
        {"", 0, 9, -1, 0},
        {"x1", 0, 9, -1, 0},
        {"-1", 0, 9, -1, 0},
        {"99999999999999999999", 0, 167, -1, 0},  // refused before it overflows
        {"2147483647", 0, INT_MAX, INT_MAX, 10},
        {"2147483648", 0, INT_MAX, -1, 0},
        {"99999999999999999999", 0, INT_MAX, -1, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        auto text = exact_copy(r.text);
        int value = -7;
        const char* end = ztime::scan_number(text.get(), &value, r.min, r.max);
        if (r.value < 0) {
            EXPECT_EQ(end, nullptr);
            continue;
        }
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(value, r.value);
        EXPECT_EQ(end - text.get(), r.consumed);
    }
    int value = 0;
    EXPECT_EQ(ztime::scan_number(nullptr, &value, 0, 9), nullptr);
}

TEST(TzScanners, ScanHmsAndScanOffset) {
    struct row {
        const char* text;
        bool with_sign;  // scan_offset, else scan_hms
        bool accepted;
        int seconds;
        int consumed;
    };
    const row rows[] = {
        {"167", false, true, 601200, 3},
        {"168", false, false, 0, 0},
        {"1:59", false, true, 7140, 4},
        {"1:60", false, false, 0, 0},
        {"1:00:60", false, true, 3660, 7},
        {"1:00:61", false, false, 0, 0},
        {"167:59:60", false, true, 604800, 9},
        {"24:00x", false, true, 86400, 5},
        {"1:2:3:4", false, true, 3723, 5},  // stops at the third ':'
        {"1:", false, false, 0, 0},
        {"1::0", false, false, 0, 0},
        {"1:00:", false, false, 0, 0},
        {":30", false, false, 0, 0},
        {"", false, false, 0, 0},
        {"+1", false, false, 0, 0},  // scan_hms takes no sign
        {"-1", true, true, -3600, 2},
        {"+1", true, true, 3600, 2},
        {"1", true, true, 3600, 1},
        {"-167:59:60", true, true, -604800, 10},
        {"+-1", true, false, 0, 0},
        {"--1", true, false, 0, 0},
        {"-", true, false, 0, 0},
        {"+", true, false, 0, 0},
        {"-x", true, false, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.with_sign ? "offset " : "hms ") + r.text);
        auto text = exact_copy(r.text);
        int seconds = -7;
        const char* end = r.with_sign ? ztime::scan_offset(text.get(), &seconds)
                                      : ztime::scan_hms(text.get(), &seconds);
        if (!r.accepted) {
            EXPECT_EQ(end, nullptr);
            continue;
        }
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(seconds, r.seconds);
        EXPECT_EQ(end - text.get(), r.consumed);
    }
}

TEST(TzScanners, ScanRule) {
    constexpr int J = ztime::RULE_JULIAN_DAY;
    constexpr int N = ztime::RULE_DAY_OF_YEAR;
    constexpr int M = ztime::RULE_MONTH_WEEK_DAY;
    struct row {
        const char* text;
        bool accepted;
        rule_date rule;  // week and month are checked for the M form only
        int consumed;
    };
    const row rows[] = {
        {"J1", true, {J, 1, 0, 0, 7200}, 2},
        {"J365", true, {J, 365, 0, 0, 7200}, 4},
        {"J0", false, {}, 0},
        {"J366", false, {}, 0},
        {"J", false, {}, 0},
        {"0", true, {N, 0, 0, 0, 7200}, 1},
        {"365", true, {N, 365, 0, 0, 7200}, 3},
        {"366", false, {}, 0},
        {"M1.1.0", true, {M, 0, 1, 1, 7200}, 6},
        {"M12.5.6", true, {M, 6, 5, 12, 7200}, 7},
        {"M0.1.0", false, {}, 0},
        {"M13.1.0", false, {}, 0},
        {"M1.0.0", false, {}, 0},
        {"M1.6.0", false, {}, 0},
        {"M1.1.7", false, {}, 0},
        {"M1.1", false, {}, 0},
        {"M1..0", false, {}, 0},
        {"M1,1,0", false, {}, 0},
        {"M1.1.0/0", true, {M, 0, 1, 1, 0}, 8},
        {"M1.1.0/167:59:60", true, {M, 0, 1, 1, 604800}, 16},
        {"M1.1.0/168", false, {}, 0},
        // A signed time, as zone-file footers write it.
        {"M1.1.0/-1", true, {M, 0, 1, 1, -3600}, 9},
        {"M1.1.0/+1", true, {M, 0, 1, 1, 3600}, 9},
        {"M1.1.0/-167:59:60", true, {M, 0, 1, 1, -604800}, 17},
        {"M1.1.0/-168", false, {}, 0},
        {"M1.1.0/-", false, {}, 0},
        {"M1.1.0/", false, {}, 0},
        {"J60/1:30,x", true, {J, 60, 0, 0, 5400}, 8},
        {"59/0:00:01", true, {N, 59, 0, 0, 1}, 10},
        {"K1", false, {}, 0},
        {"m3.2.0", false, {}, 0},
        {"j60", false, {}, 0},
        {"", false, {}, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        auto text = exact_copy(r.text);
        rule_date rule{};
        const char* end = ztime::scan_rule(text.get(), &rule);
        if (!r.accepted) {
            EXPECT_EQ(end, nullptr);
            continue;
        }
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end - text.get(), r.consumed);
        EXPECT_EQ(rule.kind, r.rule.kind);
        EXPECT_EQ(rule.day, r.rule.day);
        EXPECT_EQ(rule.time_of_day, r.rule.time_of_day);
        if (r.rule.kind == M) {
            EXPECT_EQ(rule.week, r.rule.week);
            EXPECT_EQ(rule.month, r.rule.month);
        }
    }
}

// ---- Rule dates -----------------------------------------------------------------

std::int64_t host_timegm(int year, int month, int day) {
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    return std::int64_t(timegm(&date));
}

// Midnight UTC of the day a rule names in year, found with the host's
// calendar rather than by summing month lengths.
std::int64_t host_rule_day(int year, const rule_date& rule) {
    switch (rule.kind) {
        case ztime::RULE_JULIAN_DAY: {
            // Day n of a common year (2001), then the same month and day in year.
            std::tm common{};
            common.tm_year = 2001 - 1900;
            common.tm_mday = rule.day;
            timegm(&common);
            return host_timegm(year, common.tm_mon + 1, common.tm_mday);
        }
        case ztime::RULE_DAY_OF_YEAR:
            return host_timegm(year, 1, rule.day + 1);
        default: {
            std::vector<std::int64_t> matches;
            for (int day = 1; day <= 31; ++day) {
                std::tm date{};
                date.tm_year = year - 1900;
                date.tm_mon = rule.month - 1;
                date.tm_mday = day;
                const std::time_t when = timegm(&date);
                if (date.tm_mon != rule.month - 1) break;  // ran into the next month
                if (date.tm_wday == rule.day) matches.push_back(std::int64_t(when));
            }
            return rule.week == 5 ? matches.back() : matches.at(std::size_t(rule.week - 1));
        }
    }
}

TEST(TzRuleDates, AgreeWithTheHostCalendar) {
    const int years[] = {1970, 1971, 1999, 2000, 2004, 2012, 2013, 2015,
                         2037, 2038, 2099, 2100, 2104, 2105, 2106};
    const char* const rules[] = {
        "J1",     "J59",    "J60",    "J365",   "0",      "58",     "59",
        "60",     "365",    "M1.1.0", "M1.5.6", "M2.1.0", "M2.4.0", "M2.5.0",
        "M2.5.1", "M2.5.6", "M3.2.0", "M3.5.0", "M4.1.0", "M6.3.4", "M9.5.0",
        "M10.5.0", "M11.1.0", "M12.1.3", "M12.5.6",
    };
    struct clock {
        const char* suffix;
        int offset;  // POSIX sense, seconds west
    };
    const clock clocks[] = {{"", 18000}, {"/0", 0}, {"/167:59:60", -50400}, {"/0:00:01", -3600}};
    for (int year : years) {
        const auto year_start = ztime::time_t(host_timegm(year, 1, 1));
        for (const char* text : rules) {
            for (const clock& c : clocks) {
                const std::string full = std::string(text) + c.suffix;
                SCOPED_TRACE(full + " in " + std::to_string(year));
                rule_date rule{};
                ASSERT_NE(ztime::scan_rule(full.c_str(), &rule), nullptr);
                // The instant wraps modulo 2^32 where 2106 runs past the range.
                const auto expected =
                    ztime::time_t(host_rule_day(year, rule) + rule.time_of_day + c.offset);
                EXPECT_EQ(ztime::rule_instant(year_start, year, rule, c.offset), expected);
            }
        }
    }
}

TEST(TzRuleDates, NamedDays) {
    struct row {
        const char* rule;
        int year;
        const char* date;
    };
    const row rows[] = {
        {"J60", 2012, "2012-03-01"},    {"J60", 2013, "2013-03-01"},
        {"59", 2012, "2012-02-29"},     {"59", 2013, "2013-03-01"},
        {"J59", 2012, "2012-02-28"},    {"J59", 2013, "2013-02-28"},
        {"M2.5.0", 2015, "2015-02-22"},  // the fourth Sunday is the last
        {"M3.5.0", 2015, "2015-03-29"},
        {"M2.5.0", 2004, "2004-02-29"},  // a fifth Sunday on the leap day
        {"M2.5.2", 2000, "2000-02-29"},  {"M2.5.0", 2100, "2100-02-28"},
        {"J365", 2000, "2000-12-31"},    {"365", 2000, "2000-12-31"},
        {"M1.1.4", 1970, "1970-01-01"},  {"M1.5.0", 2106, "2106-01-31"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.rule) + " in " + std::to_string(r.year));
        rule_date rule{};
        ASSERT_NE(ztime::scan_rule(r.rule, &rule), nullptr);
        rule.time_of_day = 0;
        const auto year_start = ztime::time_t(host_timegm(r.year, 1, 1));
        const std::time_t when = ztime::rule_instant(year_start, r.year, rule, 0);
        std::tm utc{};
        ASSERT_NE(gmtime_r(&when, &utc), nullptr);
        char text[16];
        std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
        EXPECT_STREQ(text, r.date);
    }
}

}  // namespace

// Week numbers: %G %g %V (ISO 8601) and %U %W against counts made here in
// another way, by walking the calendar one day at a time.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "format/format.h"
#include "format_cases.h"

namespace {

struct calendar_day {
    int year, month, mday;  // month 1-12
    ztime::tm record;       // midday of the day, with consistent wday and yday
    int sundays_so_far;     // Sundays of the year up to this day, the day included
    int mondays_so_far;
};

// Every day from 1900-01-01 (a Monday) to 2400-12-31, counted forward.
const std::vector<calendar_day>& calendar() {
    static const std::vector<calendar_day> days = [] {
        std::vector<calendar_day> all;
        int wday = 1;
        for (int year = 1900; year <= 2400; ++year) {
            const bool leap = year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
            const int lengths[12] = {31, leap ? 29 : 28, 31, 30, 31, 30,
                                     31, 31,             30, 31, 30, 31};
            int yday = 0, sundays = 0, mondays = 0;
            for (int month = 1; month <= 12; ++month) {
                for (int mday = 1; mday <= lengths[month - 1]; ++mday, ++yday) {
                    if (wday == 0) ++sundays;
                    if (wday == 1) ++mondays;
                    ztime::tm record = ztime::testing::reference_record();
                    record.tm_year = year - 1900;
                    record.tm_mon = month - 1;
                    record.tm_mday = mday;
                    record.tm_hour = 12;
                    record.tm_wday = wday;
                    record.tm_yday = yday;
                    all.push_back({year, month, mday, record, sundays, mondays});
                    wday = (wday + 1) % 7;
                }
            }
        }
        return all;
    }();
    return days;
}

std::size_t index_of(int year, int month, int mday) {
    const auto& days = calendar();
    for (std::size_t i = 0; i < days.size(); ++i) {
        if (days[i].year == year && days[i].month == month && days[i].mday == mday) return i;
    }
    ADD_FAILURE() << "no day " << year << "-" << month << "-" << mday;
    return 0;
}

// An ISO week belongs to the year of its Thursday, and is numbered by the
// Thursdays of that year up to it.
struct iso_date {
    int year;
    int week;
};

iso_date iso_by_thursday(std::size_t day_index) {
    const calendar_day& day = calendar()[day_index];
    const int from_monday = (day.record.tm_wday + 6) % 7;
    const calendar_day& thursday = calendar()[day_index - std::size_t(from_monday) + 3];
    return {thursday.year, thursday.record.tm_yday / 7 + 1};
}

std::string two_digits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::string formatted(const char* format, const ztime::tm& record) {
    char text[ztime::testing::STANDARD_SIZE];
    const std::size_t length = ztime::strftime(text, sizeof text, format, &record);
    return std::string(text, length);
}

std::string expected_weeks(std::size_t day_index) {
    const calendar_day& day = calendar()[day_index];
    const iso_date iso = iso_by_thursday(day_index);
    return std::to_string(iso.year) + " " + two_digits(iso.year % 100) + " " +
           two_digits(iso.week) + " " + two_digits(day.sundays_so_far) + " " +
           two_digits(day.mondays_so_far);
}

// The walk itself agrees with the reference record.
TEST(Weeks, CalendarWalkMatchesTheReferenceDay) {
    const calendar_day& day = calendar()[index_of(2013, 2, 2)];
    EXPECT_EQ(day.record.tm_wday, 6);
    EXPECT_EQ(day.record.tm_yday, 32);
}

TEST(Weeks, EveryDayOfTheYearsAroundTheIrregularWeeks) {
    const int years[] = {2004, 2005, 2006, 2010, 2011, 2012, 2013, 2014,
                         2015, 2016, 2017, 2020, 2021};
    for (int year : years) {
        SCOPED_TRACE(year);
        for (std::size_t i = index_of(year, 1, 1); i < calendar().size(); ++i) {
            const calendar_day& day = calendar()[i];
            if (day.year != year) break;
            ASSERT_EQ(formatted("%G %g %V %U %W", day.record), expected_weeks(i))
                << day.year << "-" << day.month << "-" << day.mday;
        }
    }
}

// Five centuries take in the years divisible by 100 that are not leap
// years, where a Saturday January 1st asks for the year before's length.
TEST(Weeks, EveryDayFrom1901To2399) {
    for (std::size_t i = index_of(1901, 1, 1); i < calendar().size(); ++i) {
        const calendar_day& day = calendar()[i];
        if (day.year == 2400) break;
        const iso_date iso = iso_by_thursday(i);
        const ztime::iso_week computed = ztime::iso_week_of(&day.record);
        ASSERT_EQ(computed.year, iso.year) << day.year << "-" << day.month << "-" << day.mday;
        ASSERT_EQ(computed.week, iso.week) << day.year << "-" << day.month << "-" << day.mday;
        ASSERT_EQ(ztime::week_based_year(&day.record), iso.year);
        ASSERT_EQ(formatted("%G %g %V %U %W", day.record), expected_weeks(i))
            << day.year << "-" << day.month << "-" << day.mday;
    }
}

// The days named as the hard ones, spelled out.
TEST(Weeks, NamedDays) {
    struct row {
        const char* name;
        int year, month, mday;
        const char* format;
        const char* expected;
    };
    const row rows[] = {
        {"2014-12-28, Sunday", 2014, 12, 28, "%G %V", "2014 52"},
        {"2014-12-29, Monday", 2014, 12, 29, "%G %V", "2015 01"},
        {"2017-12-31, Sunday", 2017, 12, 31, "%G %V", "2017 52"},
        {"2015-12-31, Thursday", 2015, 12, 31, "%G %V", "2015 53"},
        {"2016-01-01, Friday", 2016, 1, 1, "%G %V %g", "2015 53 15"},
        {"2016-01-03, Sunday", 2016, 1, 3, "%G %V", "2015 53"},
        {"2016-01-04, Monday", 2016, 1, 4, "%G %V", "2016 01"},
        {"2011-01-01, Saturday after a common year", 2011, 1, 1, "%G %V", "2010 52"},
        {"2005-01-01, Saturday after a leap year", 2005, 1, 1, "%G %V", "2004 53"},
        {"2012-01-01, Sunday", 2012, 1, 1, "%G %V", "2011 52"},
        {"2013-02-02", 2013, 2, 2, "%G %V", "2013 05"},
        {"2016-01-03 from Sunday and Monday", 2016, 1, 3, "%U %W", "01 00"},
        {"2014-12-28 from Sunday and Monday", 2014, 12, 28, "%U %W", "52 51"},
        {"2101-01-01, Saturday after the common year 2100", 2101, 1, 1, "%G %V", "2100 52"},
        {"week fill flags", 2016, 1, 4, "%-V|%_V|%_g|%-U", "1| 1|16|1"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const calendar_day& day = calendar()[index_of(r.year, r.month, r.mday)];
        ztime::testing::expect_format(r.format, day.record, r.expected);
    }
}

}  // namespace

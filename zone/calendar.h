// Days <-> proleptic Gregorian dates without loops or a chain of divisions:
// the Euclidean affine functions of Neri and Schneider ("Euclidean affine
// functions and their application to calendar algorithms", 2023). Each
// division below is by a constant, so it compiles to a multiplication.
//
// The work is done in a computational calendar whose years begin on 1 March
// of year 0, so that February, with its leap day, ends the year; the counts
// are shifted by a whole number of 400-year cycles (146097 days, 0 modulo 7)
// so that they stay unsigned.
#ifndef ZTIME_ZONE_CALENDAR_H
#define ZTIME_ZONE_CALENDAR_H

#include <cstdint>

namespace ztime {

extern const int year_lengths[2];
extern const int month_lengths[2][12];
// Days of the year before each month's first, common and leap year.
extern const int days_before_month[2][12];

// 1 when year is a leap year of the proleptic Gregorian calendar, else 0;
// negative years take the same test on the remainder (-4 and -400 leap,
// -100 not).
constexpr int leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 1 : 0;
}

namespace calendar {

constexpr std::int64_t DAYS_PER_400_YEARS = 146097;
// 1970-01-01 counted from 0000-03-01.
constexpr std::int64_t EPOCH_FROM_MARCH_0 = 719468;

// A day count, month 0-11, day of the month, day of the year, weekday (0 Sunday).
struct civil_date {
    std::int64_t year;
    int month;
    int mday;
    int yday;
    int wday;
};

// The shift of the 32-bit conversion: 3670 cycles, so that every day within
// SMALL_DAYS_LIMIT of 1970 gives a count below 2^30, whose 4n + 3 fits 32 bits.
constexpr std::uint32_t SMALL_SHIFT_CYCLES = 3670;
constexpr std::int64_t SMALL_SHIFT_DAYS =
    DAYS_PER_400_YEARS * SMALL_SHIFT_CYCLES + EPOCH_FROM_MARCH_0;
constexpr std::int64_t SMALL_DAYS_LIMIT = 536000000;  // about 1.47 million years

// The date of day_of_year (from 1 March, 0-365) of the computational year
// that begins on 1 March of march_year; is_leap: whether march_year is.
inline civil_date date_from_march_day(std::int64_t march_year, std::uint32_t day_of_year,
                                      std::uint32_t is_leap, std::uint32_t wday) {
    // The month (3-14) and its day, from one product.
    std::uint32_t n3 = 2141 * day_of_year + 197913;
    std::uint32_t month = n3 >> 16;
    std::uint32_t mday = (n3 & 0xffff) / 2141 + 1;
    bool january_or_february = day_of_year >= 306;

    civil_date date;
    date.year = march_year + january_or_february;
    date.month = int(january_or_february ? month - 13 : month - 1);
    date.mday = int(mday);
    date.yday = int(january_or_february ? day_of_year - 306 : day_of_year + 59 + is_leap);
    date.wday = int(wday);
    return date;
}

// The date of a day counted from 1970-01-01, for |days| < SMALL_DAYS_LIMIT.
inline civil_date civil_from_small_days(std::int64_t days) {
    std::uint32_t n = std::uint32_t(days + SMALL_SHIFT_DAYS);
    // The century and the day within it.
    std::uint32_t n1 = 4 * n + 3;
    std::uint32_t century = n1 / 146097;
    std::uint32_t day_of_century = n1 % 146097 / 4;
    // The year within the century and the day within that year, from one
    // 64-bit product: its high half is the year, its low half the fraction.
    std::uint32_t n2 = 4 * day_of_century + 3;
    std::uint64_t p2 = std::uint64_t(2939745) * n2;
    std::uint32_t year_of_century = std::uint32_t(p2 >> 32);
    std::uint32_t day_of_year = std::uint32_t(p2) / 2939745 / 4;
    // Within a century every fourth year is leap; the century year is leap
    // when its century is a multiple of four.
    std::uint32_t leap_test = year_of_century != 0 ? year_of_century : century;
    std::uint32_t is_leap = (leap_test & 3) == 0;
    std::int64_t march_year = std::int64_t(100 * century + year_of_century) -
                              std::int64_t(400) * SMALL_SHIFT_CYCLES;
    // 0000-03-01 was a Wednesday.
    return date_from_march_day(march_year, day_of_year, is_leap, (n + 3) % 7);
}

// From 1968-03-01 to 2100-02-28 every fourth year is leap: there the
// century step is not needed, and the year and the day within it come from
// one product. 1968-03-01 counted from 1970-01-01, and the days of the run.
constexpr std::int64_t FOUR_YEAR_RUN_START = -671;
constexpr std::uint32_t FOUR_YEAR_RUN_DAYS = 48212;

// The date of day number day_of_run of the run, below FOUR_YEAR_RUN_DAYS.
inline civil_date civil_from_run_days(std::uint32_t day_of_run) {
    std::uint32_t n2 = 4 * day_of_run + 3;
    std::uint64_t p2 = std::uint64_t(2939745) * n2;
    std::uint32_t year_of_run = std::uint32_t(p2 >> 32);
    std::uint32_t day_of_year = std::uint32_t(p2) / 2939745 / 4;
    // A year of the run is leap when it is 1968 plus a multiple of four.
    std::uint32_t is_leap = (year_of_run & 3) == 0;
    // 1968-03-01 was a Friday.
    return date_from_march_day(1968 + std::int64_t(year_of_run), day_of_year, is_leap,
                               (day_of_run + 5) % 7);
}

// The date of any day counted from 1970-01-01: whole 400-year cycles are
// taken off first, which changes neither the weekday nor the day of the year.
inline civil_date civil_from_days(std::int64_t days) {
    std::uint64_t day_of_run = std::uint64_t(days - FOUR_YEAR_RUN_START);
    if (day_of_run < FOUR_YEAR_RUN_DAYS) return civil_from_run_days(std::uint32_t(day_of_run));
    if (days > -SMALL_DAYS_LIMIT && days < SMALL_DAYS_LIMIT) return civil_from_small_days(days);
    std::int64_t cycles = days / DAYS_PER_400_YEARS;
    if (days % DAYS_PER_400_YEARS < 0) --cycles;
    civil_date date = civil_from_small_days(days - cycles * DAYS_PER_400_YEARS);
    date.year += 400 * cycles;
    return date;
}

// The shift of the day count: 5368710 cycles bring every int year to 0 or later.
constexpr std::int64_t YEAR_SHIFT_CYCLES = 5368710;

// Days from 0000-03-01 to a date, shifted by YEAR_SHIFT_CYCLES cycles, for
// any int year, month 0-11 and day of the month 1-31.
inline std::uint64_t shifted_days_from_civil(std::int64_t year, int month, int mday) {
    std::uint64_t y = std::uint64_t(year + 400 * YEAR_SHIFT_CYCLES);
    std::uint32_t m = std::uint32_t(month) + 1;
    bool january_or_february = m <= 2;
    y -= january_or_february;
    m += january_or_february ? 12 : 0;
    std::uint64_t century = y / 100;
    std::uint64_t year_days = 1461 * y / 4 - century + century / 4;
    std::uint32_t month_days = (979 * m - 2919) / 32;
    return year_days + month_days + std::uint32_t(mday - 1);
}

// Days from 1970-01-01 to a date, as shifted_days_from_civil takes it.
inline std::int64_t days_from_civil(std::int64_t year, int month, int mday) {
    return std::int64_t(shifted_days_from_civil(year, month, mday)) -
           (DAYS_PER_400_YEARS * YEAR_SHIFT_CYCLES + EPOCH_FROM_MARCH_0);
}

// The weekday of a date, 0 Sunday, as shifted_days_from_civil takes it.
inline int weekday_of_civil(std::int64_t year, int month, int mday) {
    return int((shifted_days_from_civil(year, month, mday) + 3) % 7);
}

}  // namespace calendar
}  // namespace ztime

#endif  // ZTIME_ZONE_CALENDAR_H

// Broken-down times as the tests read and compare them.
#ifndef ZTIME_TESTS_SUPPORT_READINGS_H
#define ZTIME_TESTS_SUPPORT_READINGS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ztime/ztime.h"

namespace ztime::testing {

// "2013-07-02 12:00:00", the year in full, fields as they are.
std::string reading_of(const ztime::tm& record);

// All eleven fields, the abbreviation compared by address; the message
// names every field that differs.
::testing::AssertionResult same_record(const ztime::tm& expected, const ztime::tm& actual);

// A record whose every field holds a value no conversion writes, so that a
// field left unwritten shows.
ztime::tm poisoned_record();

// A poisoned record with the given reading, the year in full (tm_year is
// year - 1900, which must fit an int).
ztime::tm record_reading(std::int64_t year, int mon, int mday, int hour, int min, int sec);

}  // namespace ztime::testing

#endif  // ZTIME_TESTS_SUPPORT_READINGS_H

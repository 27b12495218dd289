// What the formatter tests share: the reference record, a buffer whose
// unwritten bytes are recognisable, and the checks every format case goes
// through (alone, between plain text, and at every room up to its length).
#ifndef ZTIME_TESTS_FORMAT_FORMAT_CASES_H
#define ZTIME_TESTS_FORMAT_FORMAT_CASES_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "ztime/ztime.h"

namespace ztime::testing {

// Saturday 2013-02-02 15:04:05, day 32 of the year, standard time, five
// hours west of UTC, with an abbreviation in mixed case so that every case
// mapping shows.
inline ztime::tm reference_record() {
    ztime::tm record{};
    record.tm_sec = 5;
    record.tm_min = 4;
    record.tm_hour = 15;
    record.tm_mday = 2;
    record.tm_mon = 1;
    record.tm_year = 113;
    record.tm_wday = 6;
    record.tm_yday = 32;
    record.tm_isdst = 0;
    record.tm_zone_name = "Est";
    record.tm_utc_offset = -18000;
    return record;
}

// The room the self-check gives the formatter.
constexpr std::size_t STANDARD_SIZE = 80;

// Bytes the formatter never produces in these tests, so a byte still
// holding it was not written.
constexpr char UNWRITTEN = '\xA5';

// Guard bytes past the size the formatter is told, which must stay unwritten.
constexpr std::size_t GUARD = 8;

struct formatted {
    std::size_t result;
    std::string buffer;  // the size bytes the formatter was given, then the guard
};

inline formatted run_strftime(const std::string& format, const ztime::tm& record,
                              std::size_t size) {
    std::vector<char> buffer(size + GUARD, UNWRITTEN);
    std::size_t result = ztime::strftime(buffer.data(), size, format.c_str(), &record);
    return {result, std::string(buffer.begin(), buffer.end())};
}

inline std::string unwritten(std::size_t count) { return std::string(count, UNWRITTEN); }

// The buffer as a successful call leaves it: the text, its terminator, and
// nothing written after it.
inline std::string terminated(const std::string& text, std::size_t size) {
    return text + '\0' + unwritten(size - text.size() - 1 + GUARD);
}

// A failure leaves what was written before it, unterminated.
inline std::string unterminated(const std::string& written, std::size_t size) {
    return written + unwritten(size - written.size() + GUARD);
}

// A buffer as a failure message shows it: escapes for unprintable bytes,
// and the unwritten bytes at the end counted rather than shown.
inline std::string visible(const std::string& bytes) {
    std::size_t end = bytes.size();
    while (end > 0 && bytes[end - 1] == UNWRITTEN) --end;
    std::string shown;
    for (std::size_t i = 0; i < end; ++i) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            shown += char(byte);
        } else {
            static const char digits[] = "0123456789abcdef";
            shown += "\\x";
            shown += digits[byte >> 4];
            shown += digits[byte & 15];
        }
    }
    const std::size_t unwritten_count = bytes.size() - end;
    if (unwritten_count == 0) return "\"" + shown + "\"";
    return "\"" + shown + "\" and " + std::to_string(unwritten_count) + " unwritten";
}

inline ::testing::AssertionResult gives(const std::string& format, const ztime::tm& record,
                                        std::size_t size, const std::string& expected) {
    const formatted out = run_strftime(format, record, size);
    if (out.result == expected.size() && out.buffer == terminated(expected, size)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "\"" << format << "\" at size " << size << ": result " << out.result
           << ", buffer " << visible(out.buffer) << "; expected " << visible(expected);
}

inline ::testing::AssertionResult fails_leaving(const std::string& format,
                                                const ztime::tm& record, std::size_t size,
                                                const std::string& written) {
    const formatted out = run_strftime(format, record, size);
    if (out.result == 0 && out.buffer == unterminated(written, size)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "\"" << format << "\" at size " << size << ": result " << out.result
           << ", buffer " << visible(out.buffer) << "; expected failure leaving "
           << visible(written);
}

// Every size from 0 to the text's length fails with the first `size`
// characters in the buffer; one more byte succeeds.
inline ::testing::AssertionResult fits_exactly(const std::string& format,
                                               const ztime::tm& record,
                                               const std::string& expected) {
    for (std::size_t size = 0; size <= expected.size(); ++size) {
        ::testing::AssertionResult short_room =
            fails_leaving(format, record, size, expected.substr(0, size));
        if (!short_room) return short_room;
    }
    return gives(format, record, expected.size() + 1, expected);
}

// The standard check of a format case: alone, between plain text (which
// shows a conversion that leaves the cursor or the room wrong), and at
// every room around its length.
inline void expect_format(const std::string& format, const ztime::tm& record,
                          const std::string& expected) {
    const std::size_t size = std::max(STANDARD_SIZE, expected.size() + 3);
    EXPECT_TRUE(gives(format, record, size, expected));
    EXPECT_TRUE(gives("<" + format + ">", record, size, "<" + expected + ">"));
    EXPECT_TRUE(fits_exactly(format, record, expected));
    EXPECT_TRUE(fits_exactly("<" + format + ">", record, "<" + expected + ">"));
}

// A record changed in one place from the reference.
using record_change = void (*)(ztime::tm&);

inline ztime::tm changed_record(record_change change) {
    ztime::tm record = reference_record();
    if (change != nullptr) change(record);
    return record;
}

// A row of a format table on a given record.
struct format_case {
    const char* name;
    const char* format;
    const char* expected;
};

template <std::size_t N>
void expect_cases(const format_case (&rows)[N], const ztime::tm& record) {
    for (const format_case& row : rows) {
        SCOPED_TRACE(row.name);
        expect_format(row.format, record, row.expected);
    }
}

// A row on the reference record changed by the row. For a failure,
// `expected` is what stays in the buffer.
struct changed_case {
    const char* name;
    record_change change;
    const char* format;
    const char* expected;
};

template <std::size_t N>
void expect_cases(const changed_case (&rows)[N]) {
    for (const changed_case& row : rows) {
        SCOPED_TRACE(row.name);
        expect_format(row.format, changed_record(row.change), row.expected);
    }
}

}  // namespace ztime::testing

#endif  // ZTIME_TESTS_FORMAT_FORMAT_CASES_H

// The fixed text of a broken-down time: asctime_r's layout and its refusals,
// and which zone and which buffers ctime and ctime_r use.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "helpers/readings.h"
#include "helpers/rule_set.h"
#include "posix/posix_state.h"

namespace {

// wday and mon count from 0 (Sunday, January), so 4, 0, 1 with year 1970 reads "Thu Jan  1". The
// weekday is given separately and need not agree with the date, which lets a row put it out of
// range on its own.
struct text_row {
    const char* name;
    int wday, mon, mday, hour, min, sec;
    std::int64_t year;  // in full
    const char* text;                           // null: refused
};

// The other fields are poisoned: they are no part of the text.
ztime::tm record_of(const text_row& r) {
    ztime::tm record =
        ztime::testing::record_reading(r.year, r.mon, r.mday, r.hour, r.min, r.sec);
    // record_reading is not given a weekday, so it is set here; left out, the text would begin
    // with whatever the poisoned record holds.
    record.tm_wday = r.wday;
    return record;
}

constexpr std::size_t GUARD = 16;
// "Thu Jan  1 00:00:00 1970\n" is 25 characters, and the NUL makes 26.
constexpr std::size_t TEXT_SIZE = 26;
// No expected text contains this character, so a byte that still holds it counts as not written.
constexpr char FILL = '#';

// The 26 bytes asctime_r may write, between guard bytes that it may not.
struct guarded_buffer {
    // Bytes 0 to 15 are the front guard, 16 to 41 the text and 42 to 57 the back guard.
    char bytes[GUARD + TEXT_SIZE + GUARD];
    guarded_buffer() { std::memset(bytes, FILL, sizeof bytes); }
    char* text() { return bytes + GUARD; }
    bool guards_intact() const {
        // One index walks both guards: i = 0 looks at bytes 0 and 42, i = 15 at bytes 15 and 57.
        for (std::size_t i = 0; i < GUARD; ++i) {
            if (bytes[i] != FILL || bytes[GUARD + TEXT_SIZE + i] != FILL) return false;
        }
        return true;
    }
    // Covers the guards as well as the text, so it is the stricter of the two checks and fits
    // calls that must write nothing at all.
    bool untouched() const {
        for (char c : bytes) {
            if (c != FILL) return false;
        }
        return true;
    }
};

TEST(AsctimeR, LayoutEdgesAndRefusals) {
    const text_row rows[] = {
        {"instant 0", 4, 0, 1, 0, 0, 0, 1970, "Thu Jan  1 00:00:00 1970\n"},
        {"two-digit day, one space", 4, 0, 10, 0, 0, 0, 1970, "Thu Jan 10 00:00:00 1970\n"},
        {"one-digit day, two spaces", 5, 0, 9, 5, 0, 0, 1970, "Fri Jan  9 05:00:00 1970\n"},
        {"last instant", 0, 1, 7, 6, 28, 15, 2106, "Sun Feb  7 06:28:15 2106\n"},
        {"every name", 6, 11, 31, 23, 59, 59, 9999, "Sat Dec 31 23:59:59 9999\n"},
        {"year 0", 1, 5, 15, 12, 0, 0, 0, "Mon Jun 15 12:00:00 0\n"},
        {"year before 0", 1, 5, 15, 12, 0, 0, -1, "Mon Jun 15 12:00:00 -1\n"},
        {"second 60", 2, 5, 30, 23, 59, 60, 2015, "Tue Jun 30 23:59:60 2015\n"},
        {"hour 25", 2, 5, 30, 25, 0, 0, 2015, "Tue Jun 30 25:00:00 2015\n"},
        {"three-digit day fills the field", 2, 5, 100, 0, 0, 0, 2015, "Tue Jun100 00:00:00 2015\n"},
        {"negative fields", 2, 5, -9, -1, -5, -9, 2015, "Tue Jun -9 -1:-5:-9 2015\n"},
        {"weekday 7", 7, 0, 1, 0, 0, 0, 1970, "??? Jan  1 00:00:00 1970\n"},
        {"weekday -1", -1, 0, 1, 0, 0, 0, 1970, "??? Jan  1 00:00:00 1970\n"},
        {"weekday INT_MIN", INT_MIN, 0, 1, 0, 0, 0, 1970, "??? Jan  1 00:00:00 1970\n"},
        {"month 12", 4, 12, 1, 0, 0, 0, 1970, "Thu ???  1 00:00:00 1970\n"},
        {"month -1", 4, -1, 1, 0, 0, 0, 1970, "Thu ???  1 00:00:00 1970\n"},
        {"month INT_MAX", 4, INT_MAX, 1, 0, 0, 0, 1970, "Thu ???  1 00:00:00 1970\n"},
        // One character more than 26 bytes hold with the NUL.
        {"year 10000", 6, 0, 1, 0, 0, 0, 10000, nullptr},
        {"four-digit day", 4, 0, 1000, 0, 0, 0, 1970, nullptr},
        {"three-digit negative day", 4, 0, -100, 0, 0, 0, 1970, nullptr},
        {"three-digit hour", 4, 0, 1, 100, 0, 0, 1970, nullptr},
        {"negative two-digit minute", 4, 0, 1, 0, -10, 0, 1970, nullptr},
        {"three-digit second", 4, 0, 1, 0, 0, 100, 1970, nullptr},
        {"year -1000", 4, 0, 1, 0, 0, 0, -1000, nullptr},
        // Fields at their widest.
        {"every field INT_MIN", INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN,
         INT_MIN + 1900, nullptr},
        {"every field INT_MAX", INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX,
         std::int64_t(INT_MAX) + 1900, nullptr},
    };
    for (const text_row& r : rows) {
        SCOPED_TRACE(r.name);
        ztime::tm record = record_of(r);
        guarded_buffer buffer;
        // Cleared for each row, so that an EOVERFLOW from an earlier refusal cannot pass for this
        // call's result.
        errno = 0;
        const char* result = ztime::asctime_r(&record, buffer.text());
        EXPECT_TRUE(buffer.guards_intact());
        if (r.text == nullptr) {
            EXPECT_EQ(result, nullptr);
            EXPECT_EQ(errno, EOVERFLOW);
            EXPECT_TRUE(buffer.untouched()) << "a refused text writes nothing";
            continue;
        }
        ASSERT_EQ(result, buffer.text());
        EXPECT_STREQ(result, r.text);
        EXPECT_EQ(errno, 0);
        // Counts the NUL. "Mon Jun 15 12:00:00 0\n" has 22 characters, so used is 23 and bytes 23
        // to 25 must still hold FILL; a text of full length leaves the loop nothing to check.
        const std::size_t used = std::strlen(r.text) + 1;
        for (std::size_t i = used; i < TEXT_SIZE; ++i) {
            EXPECT_EQ(buffer.text()[i], FILL) << "byte " << i << " after the NUL";
        }
    }
}

TEST(AsctimeR, NullRecordGivesNull) {
    guarded_buffer buffer;
    EXPECT_EQ(ztime::asctime_r(nullptr, buffer.text()), nullptr);
    EXPECT_TRUE(buffer.untouched());
}

TEST(Asctime, OneStaticBufferThatARefusalLeavesAlone) {
    // record_of reads neither the name nor the text, so both are mere filler in these three rows.
    const ztime::tm epoch = record_of({"", 4, 0, 1, 0, 0, 0, 1970, nullptr});
    const ztime::tm last = record_of({"", 0, 1, 7, 6, 28, 15, 2106, nullptr});
    const ztime::tm too_long = record_of({"", 4, 0, 1, 0, 0, 0, 10000, nullptr});
    char* first = ztime::asctime(&epoch);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "Thu Jan  1 00:00:00 1970\n");
    char* second = ztime::asctime(&last);
    EXPECT_EQ(second, first);
    // Read through the first pointer on purpose: the second call has replaced the text that the
    // earlier caller still holds.
    EXPECT_STREQ(first, "Sun Feb  7 06:28:15 2106\n");
    errno = 0;
    EXPECT_EQ(ztime::asctime(&too_long), nullptr);
    EXPECT_EQ(errno, EOVERFLOW);
    EXPECT_STREQ(first, "Sun Feb  7 06:28:15 2106\n");
}

// ---- ctime and ctime_r ------------------------------------------------------

TEST(CtimeR, ConvertsUnderTheRulesInForce) {
    // With one leap second counted at 78796800, that instant reads 23:59:60 and later ones read a
    // second earlier than without it: 4294967295 gives 06:28:14, where plain UTC gives 06:28:15.
    ztime::testing::install_local_rules(ztime::testing::utc_with_leaps({{78796800, 1}}));
    struct row {
        ztime::time_t instant;
        const char* text;
    };
    const row rows[] = {
        {0, "Thu Jan  1 00:00:00 1970\n"},
        {78796800, "Fri Jun 30 23:59:60 1972\n"},
        {4294967295u, "Sun Feb  7 06:28:14 2106\n"},
    };
    for (const row& r : rows) {
        char buffer[TEXT_SIZE];
        EXPECT_EQ(ztime::ctime_r(&r.instant, buffer), buffer);
        EXPECT_STREQ(buffer, r.text);
    }
    ztime::testing::install_local_rules(ztime::testing::new_york_2013());
    const ztime::time_t summer = 1372780800;
    char buffer[TEXT_SIZE];
    // The instant is 16:00:00 UTC, and daylight time in New York is four hours behind.
    EXPECT_STREQ(ztime::ctime_r(&summer, buffer), "Tue Jul  2 12:00:00 2013\n");
    EXPECT_STREQ(ztime::tzname[1], "EDT") << "the conversion publishes its type's name";
}

TEST(Ctime, SelectsTheZoneFromTzWhileCtimeRKeepsTheOneInForce) {
    const ztime::time_t instant = 1372780800;  // 2013-07-02 16:00:00 UTC
    ASSERT_EQ(ztime::putenv("TZ=:" ZTIME_SOURCE_DIR "/zoneinfo/America/New_York"), 0);
    ztime::tzset();
    // No tzset follows, so TZ now names Los Angeles while New York is still in force. The checks
    // below depend on that gap.
    ASSERT_EQ(ztime::putenv("TZ=:" ZTIME_SOURCE_DIR "/zoneinfo/America/Los_Angeles"), 0);

    char buffer[TEXT_SIZE];
    EXPECT_STREQ(ztime::ctime_r(&instant, buffer), "Tue Jul  2 12:00:00 2013\n")
        << "ctime_r does not look at TZ";
    // 16:00 UTC less seven hours. This call has to stand between the two ctime_r calls, since it
    // is what moves the second from 12:00 to 09:00.
    EXPECT_STREQ(ztime::ctime(&instant), "Tue Jul  2 09:00:00 2013\n");
    EXPECT_STREQ(ztime::ctime_r(&instant, buffer), "Tue Jul  2 09:00:00 2013\n")
        << "ctime selected the new zone for good";
    EXPECT_STREQ(ztime::tzname[1], "PDT");
}

TEST(Ctime, SharesAsctimesBufferAndLocaltimesRecord) {
    ztime::testing::install_local_rules(ztime::testing::new_york_2013());
    // 06:59:59 UTC, the last second of standard time before New York's change in March; the second
    // instant falls in November, so the month alone tells whose reading the shared record holds.
    const ztime::time_t first = 1362898799;
    const ztime::time_t second = 1383458400;

    char* text = ztime::ctime(&first);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Sun Mar 10 01:59:59 2013\n");
    const ztime::tm* first_record = &ztime::localtime_result;
    EXPECT_EQ(first_record->tm_hour, 1) << "ctime goes through localtime's record";

    const ztime::tm* second_record = ztime::localtime(&second);
    EXPECT_EQ(second_record, first_record);
    EXPECT_EQ(second_record->tm_mon, 10) << "localtime overwrote the record ctime used";
    EXPECT_STREQ(text, "Sun Mar 10 01:59:59 2013\n") << "but not the text";

    const ztime::tm epoch = record_of({"", 4, 0, 1, 0, 0, 0, 1970, nullptr});
    // Comes last because it overwrites the text that the check above needs intact.
    EXPECT_EQ(ztime::asctime(&epoch), text) << "asctime and ctime share one buffer";
    EXPECT_STREQ(text, "Thu Jan  1 00:00:00 1970\n");
}

}  // namespace

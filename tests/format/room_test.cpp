// Room and failure: what the buffer holds when the text does not fit or a
// conversion fails, the arguments strftime refuses, and the output pieces
// (emit_text, emit_number, expand_format) with the room set by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "format_cases.h"
#include "posix/posix_state.h"

namespace {

using ztime::testing::changed_case;
using ztime::testing::changed_record;
using ztime::testing::fails_leaving;
using ztime::testing::fits_exactly;
using ztime::testing::gives;
using ztime::testing::reference_record;
using ztime::testing::run_strftime;
using ztime::testing::STANDARD_SIZE;
using ztime::testing::UNWRITTEN;
using ztime::testing::unwritten;

// 24 characters: 24 bytes hold them but not the terminator.
TEST(Room, DateAndTimeAtTheBoundary) {
    const ztime::tm record = reference_record();
    const std::string text = "Sat Feb  2 15:04:05 2013";
    ASSERT_EQ(text.size(), 24u);

    const auto short_room = run_strftime("%c", record, 24);
    EXPECT_EQ(short_room.result, 0u);
    EXPECT_EQ(short_room.buffer.substr(0, 24), text);
    EXPECT_EQ(short_room.buffer[24], UNWRITTEN) << "written past the room";

    const auto enough = run_strftime("%c", record, 25);
    EXPECT_EQ(enough.result, 24u);
    EXPECT_EQ(enough.buffer.substr(0, 25), text + '\0');
    EXPECT_EQ(enough.buffer[25], UNWRITTEN);
}

// Each size from 0 to the length fails with exactly the first `size`
// characters written; one more byte succeeds. The shortage meets plain
// text, names, numbers, composites and the end of an expansion in turn.
TEST(Room, EverySizeUpToTheLength) {
    ztime::tm long_zone = reference_record();
    const std::string long_name(60, 'L');
    long_zone.tm_zone_name = long_name.c_str();
    struct row {
        const char* name;
        const ztime::tm* record;
        const char* format;
        std::string expected;
    };
    const ztime::tm record = reference_record();
    const row rows[] = {
        {"self-check format", &record, "%Y-%m-%d %H:%M:%S %Z", "2013-02-02 15:04:05 Est"},
        {"composite between text", &record, "x%cy", "xSat Feb  2 15:04:05 2013y"},
        {"composites back to back", &record, "%D%T%r", "02/02/1315:04:0503:04:05 PM"},
        {"upper-case composite", &record, "%^c", "SAT FEB  2 15:04:05 2013"},
        {"names and numbers", &record, "%A, %d %B %Y", "Saturday, 02 February 2013"},
        {"offset and zone", &record, "%z%#Z%z", "-0500est-0500"},
        {"long zone name", &long_zone, "[%^Z]", "[" + long_name + "]"},
        {"plain text only", &record, "plain text", "plain text"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(fits_exactly(r.format, *r.record, r.expected));
    }
}

// A failing conversion ends the call with 0; what came before stays in the
// buffer, unterminated, and nothing after it is written.
TEST(Room, FailuresLeaveWhatCameBefore) {
    const changed_case rows[] = {
        {"weekday 7", [](ztime::tm& r) { r.tm_wday = 7; }, "%a", ""},
        {"weekday -1", [](ztime::tm& r) { r.tm_wday = -1; }, "%a", ""},
        {"weekday name 7", [](ztime::tm& r) { r.tm_wday = 7; }, "%A", ""},
        {"weekday name -1", [](ztime::tm& r) { r.tm_wday = -1; }, "%A", ""},
        {"month 12", [](ztime::tm& r) { r.tm_mon = 12; }, "%b", ""},
        {"month -1", [](ztime::tm& r) { r.tm_mon = -1; }, "%b", ""},
        {"month name 12", [](ztime::tm& r) { r.tm_mon = 12; }, "%B", ""},
        {"month h -1", [](ztime::tm& r) { r.tm_mon = -1; }, "%h", ""},
        {"text before the month", [](ztime::tm& r) { r.tm_mon = 12; }, "%d %b", "02 "},
        {"text after is not reached", [](ztime::tm& r) { r.tm_wday = 9; }, "ab%acd", "ab"},
        {"inside a composite", [](ztime::tm& r) { r.tm_mon = 12; }, "<%c>", "<Sat "},
        {"first thing in a composite", [](ztime::tm& r) { r.tm_wday = -1; }, "<%c>", "<"},
        {"null zone name", [](ztime::tm& r) { r.tm_zone_name = nullptr; }, "%Z", ""},
        {"null zone name after text", [](ztime::tm& r) { r.tm_zone_name = nullptr; }, "ab%Z",
         "ab"},
        {"null zone name under #", [](ztime::tm& r) { r.tm_zone_name = nullptr; }, "%#Z", ""},
    };
    for (const changed_case& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(
            fails_leaving(row.format, changed_record(row.change), STANDARD_SIZE, row.expected));
    }
}

// Out-of-range fields fail only the conversions that index a table.
TEST(Room, OutOfRangeFieldsFailOnlyTheNames) {
    ztime::tm record = reference_record();
    record.tm_wday = 7;
    record.tm_mon = 12;
    EXPECT_TRUE(gives("%d %m %u %w", record, STANDARD_SIZE, "02 13 7 7"));
}

TEST(Room, RefusedArguments) {
    const ztime::tm record = reference_record();
    std::vector<char> buffer(16, UNWRITTEN);
    // Null buffer, format or record: 0, and nothing is written.
    EXPECT_EQ(ztime::strftime(nullptr, 16, "%Y", &record), 0u);
    EXPECT_EQ(ztime::strftime(nullptr, 0, "%Y", &record), 0u);
    EXPECT_EQ(ztime::strftime(buffer.data(), 16, nullptr, &record), 0u);
    EXPECT_EQ(ztime::strftime(buffer.data(), 16, "%Y", nullptr), 0u);
    EXPECT_EQ(ztime::strftime(buffer.data(), 16, "plain", nullptr), 0u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), unwritten(16));
    // Size 0: 0, nothing written, whatever the format.
    EXPECT_EQ(ztime::strftime(buffer.data(), 0, "%c", &record), 0u);
    EXPECT_EQ(ztime::strftime(buffer.data(), 0, "", &record), 0u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), unwritten(16));
}

// ---- The output pieces, with the room set by hand ---------------------------

// Points the output state at a fresh buffer of `room` bytes and its guard.
struct output_state {
    std::vector<char> bytes;
    explicit output_state(std::size_t room) : bytes(room + ztime::testing::GUARD, UNWRITTEN) {
        ztime::out_cursor = bytes.data();
        ztime::out_room = room;
    }
    std::string written() const {
        return std::string(bytes.data(), std::size_t(ztime::out_cursor - bytes.data()));
    }
    bool rest_unwritten() const {
        for (const char* p = ztime::out_cursor; p != bytes.data() + bytes.size(); ++p) {
            if (*p != UNWRITTEN) return false;
        }
        return true;
    }
};

// A text fails when it leaves no byte for the terminator, also on its last
// character; an empty text succeeds while any room is left.
TEST(OutputPieces, EmitTextAndTheRoom) {
    struct row {
        const char* name;
        const char* text;
        int upper_case;
        std::size_t room;
        int result;
        const char* written;
        std::size_t room_after;
    };
    const row rows[] = {
        {"fits with a byte to spare", "abc", 0, 4, 1, "abc", 1},
        {"fits only without terminator", "abc", 0, 3, 0, "abc", 0},
        {"too long", "abc", 0, 2, 0, "ab", 0},
        {"no room", "abc", 0, 0, 0, "", 0},
        {"empty with room", "", 0, 1, 1, "", 1},
        {"empty without room", "", 0, 0, 0, "", 0},
        {"upper case", "aB1z", 1, 8, 1, "AB1Z", 4},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        output_state out(r.room);
        EXPECT_EQ(ztime::emit_text(r.text, r.upper_case), r.result);
        EXPECT_EQ(out.written(), r.written);
        EXPECT_EQ(ztime::out_room, r.room_after);
        EXPECT_TRUE(out.rest_unwritten());
    }
}

TEST(OutputPieces, EmitNumber) {
    struct row {
        const char* name;
        std::int64_t value;
        int width;
        char fill;
        const char* expected;
    };
    const row rows[] = {
        {"zero", 0, 1, '0', "0"},
        {"zero filled", 7, 2, '0', "07"},
        {"space filled", 7, 2, ' ', " 7"},
        {"no fill", 7, 2, '\0', "7"},
        {"no width", 7, 0, '0', "7"},
        {"wider than the width", 12345, 2, '0', "12345"},
        {"four wide", 5, 4, '0', "0005"},
        {"largest instant", 4294967295, 0, '\0', "4294967295"},
        {"negative, zero fill after the sign", -5, 3, '0', "-05"},
        {"negative, space fill before the sign", -5, 3, ' ', " -5"},
        {"negative, sign takes the width", -5, 2, '0', "-5"},
        {"negative, no fill", -5, 4, '\0', "-5"},
        {"most negative", INT64_MIN, 4, '0', "-9223372036854775808"},
        {"most positive", INT64_MAX, 4, ' ', "9223372036854775807"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        output_state out(ztime::testing::STANDARD_SIZE);
        EXPECT_EQ(ztime::emit_number(r.value, r.width, r.fill), 1);
        EXPECT_EQ(out.written(), r.expected);
        EXPECT_TRUE(out.rest_unwritten());
    }
    // The room rule is emit_text's.
    output_state out(2);
    EXPECT_EQ(ztime::emit_number(42, 2, '0'), 0);
    EXPECT_EQ(out.written(), "42");
}

// expand_format works at the cursor and returns the room left, 0 when none
// is left for the terminator even though nothing failed.
TEST(OutputPieces, ExpandFormatContinuesAtTheCursor) {
    const ztime::tm record = reference_record();
    output_state out(12);
    ASSERT_EQ(ztime::emit_text("ab", 0), 1);
    EXPECT_EQ(ztime::expand_format("%d%b", &record, 0), 12u - 7u);
    EXPECT_EQ(ztime::expand_format("%a", &record, 1), 12u - 10u);
    EXPECT_EQ(out.written(), "ab02FebSAT");
    EXPECT_EQ(ztime::expand_format("xy", &record, 0), 0u) << "no room for the terminator";
    EXPECT_EQ(out.written(), "ab02FebSATxy");
    EXPECT_TRUE(out.rest_unwritten());
}

}  // namespace

// The built-in "posixrules" image, decoded here by hand so that it is
// checked apart from the engine's own reader.
#include <gtest/gtest.h>

#include <stdlib.h>  // setenv, unsetenv

#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "reader/builtin_posixrules.h"
#include "support/tzif_writer.h"

namespace {

// ---- A minimal version-1 decoder --------------------------------------------

std::int32_t be32(const unsigned char* p) {
    // Each byte is widened to unsigned before its shift, because a first byte of 0x80 or more
    // shifted by 24 would not fit a signed int. The final cast brings the sign back: FF FF B9 B0
    // reads as -18000.
    return static_cast<std::int32_t>(std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                                     std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]});
}

// The fields stand in the order of the header's count words, since header_counts fills them by
// position; moving one would silently swap two counts.
struct counts {
    std::int32_t isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt;
};

// Reads bytes 20 to 43, so the caller must hold at least 44 bytes.
counts header_counts(const unsigned char* image) {
    return {be32(image + 20), be32(image + 24), be32(image + 28),
            be32(image + 32), be32(image + 36), be32(image + 40)};
}

// A transition with the type it leads to spelled out, so that files whose
// types are numbered differently compare equal.
struct transition {
    std::int32_t time;
    // Index into the type table of the image it was read from, so it means nothing in another
    // file.
    int type;
    std::int32_t utc_offset;
    int is_dst;
    std::string abbrev;
    int is_std;
    int is_ut;
};

// The type index is left out on purpose: two files may number the same type differently, while its
// offset, flags and abbreviation must still agree.
bool operator==(const transition& a, const transition& b) {
    return a.time == b.time && a.utc_offset == b.utc_offset && a.is_dst == b.is_dst &&
           a.abbrev == b.abbrev && a.is_std == b.is_std && a.is_ut == b.is_ut;
}

// Lets SCOPED_TRACE and failed vector comparisons show a transition in readable form instead of
// raw bytes.
std::ostream& operator<<(std::ostream& out, const transition& t) {
    return out << t.time << " " << t.abbrev << " " << t.utc_offset << " dst " << t.is_dst
               << " std " << t.is_std << " ut " << t.is_ut;
}

// The version-1 data block of image; empty when it does not hold the bytes
// its counts ask for.
std::vector<transition> v1_transitions(const unsigned char* image, std::size_t length) {
    if (length < 44) {
        return {};
    }
    const counts c = header_counts(image);
    const std::size_t times = 44;
    // The blocks follow one another without padding: 4 bytes a time, 1 a type index, 6 a type, 8 a
    // leap record. For the built-in image the offsets are 984 for indices, 1219 for types, 1243
    // for designations, 1259 and 1263 for the two indicator blocks, and the end is 1267.
    const std::size_t type_indices = times + 4 * std::size_t(c.timecnt);
    const std::size_t types = type_indices + std::size_t(c.timecnt);
    const std::size_t designations = types + 6 * std::size_t(c.typecnt);
    const std::size_t is_std = designations + std::size_t(c.charcnt) + 8 * std::size_t(c.leapcnt);
    const std::size_t is_ut = is_std + std::size_t(c.isstdcnt);
    // Bytes after the block are accepted, because files of later versions continue with a second
    // header and 64-bit data.
    if (is_ut + std::size_t(c.isutcnt) > length) {
        return {};
    }
    std::vector<transition> result;
    for (std::int32_t i = 0; i < c.timecnt; ++i) {
        const int type = image[type_indices + i];
        if (type >= c.typecnt) {
            return {};
        }
        const unsigned char* record = image + types + 6 * type;
        // Keeps the room left for the abbreviation, charcnt minus this index, from wrapping round
        // to a huge length in strnlen below.
        if (record[5] > c.charcnt) {
            return {};
        }
        const char* abbrev = reinterpret_cast<const char*>(image + designations + record[5]);
        // A type record is a 4-byte offset, a daylight flag and a designation index. Indicator
        // blocks may be absent, with a count of zero; their flags then read as 0 and no byte is
        // fetched.
        result.push_back({be32(image + times + 4 * i), type, be32(record), record[4],
                          std::string(abbrev, strnlen(abbrev, std::size_t(c.charcnt) - record[5])),
                          c.isstdcnt ? image[is_std + type] : 0,
                          c.isutcnt ? image[is_ut + type] : 0});
    }
    return result;
}

const unsigned char* const builtin = ztime::builtin_posixrules;

// ---- Header and types ---------------------------------------------------------

TEST(BuiltinPosixrules, HeaderIsVersionOneWithItsCounts) {
    EXPECT_EQ(sizeof ztime::builtin_posixrules, 1267u);
    EXPECT_EQ(std::memcmp(builtin, "TZif", 4), 0);
    for (int i = 4; i < 20; ++i) {
        EXPECT_EQ(builtin[i], 0) << "version and reserved bytes are NUL, byte " << i;
    }
    const counts c = header_counts(builtin);
    EXPECT_EQ(c.isutcnt, 4);
    EXPECT_EQ(c.isstdcnt, 4);
    EXPECT_EQ(c.leapcnt, 0);
    EXPECT_EQ(c.timecnt, 235);
    EXPECT_EQ(c.typecnt, 4);
    EXPECT_EQ(c.charcnt, 16);
    // The data block ends exactly at the end of the builtin: nothing follows.
    EXPECT_EQ(44 + 5 * c.timecnt + 6 * c.typecnt + c.charcnt + 8 * c.leapcnt + c.isstdcnt +
                  c.isutcnt,
              1267);
}

TEST(BuiltinPosixrules, TypesAndDesignationsInOrderOfFirstUse) {
    struct row {
        std::int32_t utc_offset;
        int is_dst;
        int abbrev_index;
        int is_std;
        int is_ut;
    };
    const row rows[] = {
        {-14400, 1, 0, 0, 0},   // EDT
        {-18000, 0, 4, 0, 0},   // EST
        {-14400, 1, 8, 0, 0},   // EWT
        {-14400, 1, 12, 1, 1},  // EPT, begun at a UTC time
    };
    const counts c = header_counts(builtin);
    // Walks the blocks without v1_transitions, which reports only types some transition uses. No
    // leap records are skipped, as this image has none.
    const unsigned char* types = builtin + 44 + 5 * c.timecnt;
    const unsigned char* designations = types + 6 * c.typecnt;
    const unsigned char* is_std = designations + c.charcnt;
    const unsigned char* is_ut = is_std + c.isstdcnt;
    for (int type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(be32(types + 6 * type), rows[type].utc_offset);
        EXPECT_EQ(types[6 * type + 4], rows[type].is_dst);
        EXPECT_EQ(types[6 * type + 5], rows[type].abbrev_index);
        EXPECT_EQ(is_std[type], rows[type].is_std);
        EXPECT_EQ(is_ut[type], rows[type].is_ut);
    }
    // The explicit length of 16 keeps the embedded NULs in both strings; without it the literal
    // would end after the first EDT.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(designations), 16),
              std::string("EDT\0EST\0EWT\0EPT\0", 16));
}

// ---- Transitions ----------------------------------------------------------------

TEST(BuiltinPosixrules, TellingTransitions) {
    struct row {
        int index;
        std::int32_t time;
        const char* utc;
        const char* abbrev;
    };
    // Indices 98 and 99 lie on either side of 1970, where times turn from negative to positive.
    // Indices 48 to 50 cover the war and peace time names, and 0 and 234 are the two ends of the
    // table.
    const row rows[] = {
        {0, -1633280400, "1918-03-31 07:00:00", "EDT"},
        {1, -1615140000, "1918-10-27 06:00:00", "EST"},
        {48, -880218000, "1942-02-09 07:00:00", "EWT"},
        {49, -769395600, "1945-08-14 23:00:00", "EPT"},
        {50, -765396000, "1945-09-30 06:00:00", "EST"},
        {98, -5767200, "1969-10-26 06:00:00", "EST"},
        {99, 9961200, "1970-04-26 07:00:00", "EDT"},
        {107, 126687600, "1974-01-06 07:00:00", "EDT"},
        {173, 1173596400, "2007-03-11 07:00:00", "EDT"},
        {174, 1194156000, "2007-11-04 06:00:00", "EST"},
        {234, 2140668000, "2037-11-01 06:00:00", "EST"},
    };
    const std::vector<transition> transitions =
        v1_transitions(builtin, ztime::BUILTIN_POSIXRULES_SIZE);
    // Stops here if decoding failed, since the rows index up to 234.
    ASSERT_EQ(transitions.size(), 235u);
    for (const row& r : rows) {
        SCOPED_TRACE(r.utc);
        const transition& t = transitions[std::size_t(r.index)];
        EXPECT_EQ(t.time, r.time);
        EXPECT_EQ(t.abbrev, r.abbrev);
        // The instant and its UTC text agree by the host's calendar.
        const std::time_t host_time = t.time;
        std::tm utc{};
        ASSERT_NE(gmtime_r(&host_time, &utc), nullptr);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
        EXPECT_STREQ(text, r.utc);
    }
}

TEST(BuiltinPosixrules, EveryChangeAtTwoInTheMorningLocalTime) {
    const std::vector<transition> transitions =
        v1_transitions(builtin, ztime::BUILTIN_POSIXRULES_SIZE);
    ASSERT_EQ(transitions.size(), 235u);
    int before_1970 = 0;
    int to_type[4] = {};
    // Standard time is in force before the first transition, so that change is judged on the EST
    // clock.
    std::int32_t offset_before = -18000;
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        const transition& t = transitions[i];
        SCOPED_TRACE(t);
        if (i > 0) {
            EXPECT_LT(transitions[i - 1].time, t.time);
        }
        before_1970 += t.time < 0;
        ++to_type[t.type];
        // The remainder of a negative time is negative, hence the second step. For -1633280400 it
        // is -61200, which becomes 25200, or 07:00 UTC; with the offset of -18000 that gives 7200,
        // two in the morning.
        const std::int64_t utc_second_of_day = ((std::int64_t{t.time} % 86400) + 86400) % 86400;
        // The one change not made at two local time: it falls at 23:00 UTC, which is 19:00 on the
        // EWT clock.
        if (t.abbrev == "EPT") {
            EXPECT_EQ(utc_second_of_day, 23 * 3600);
        } else {
            EXPECT_EQ((utc_second_of_day + offset_before + 86400) % 86400, 2 * 3600);
        }
        // Updated only after the check, because a change is timed by the clock it ends, not the
        // one it starts.
        offset_before = t.utc_offset;
    }
    // Agrees with index 99 being the first transition after 1970; the four totals by type below
    // add up to 235.
    EXPECT_EQ(before_1970, 99);
    EXPECT_EQ(to_type[0], 116);
    EXPECT_EQ(to_type[1], 117);
    EXPECT_EQ(to_type[2], 1);
    EXPECT_EQ(to_type[3], 1);
}

// The host's compiled America/New_York holds the same rules in its
// version-1 block, after one earlier change from local mean time (at the
// first 32-bit instant) and its type.
TEST(BuiltinPosixrules, MatchesTheHostNewYorkFile) {
    const char* const path = "/usr/share/zoneinfo/America/New_York";
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        GTEST_SKIP() << path << " is not installed";
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<unsigned char> host_image((std::istreambuf_iterator<char>(file)),
                                                std::istreambuf_iterator<char>());
    std::vector<transition> expected;
    for (const transition& t : v1_transitions(host_image.data(), host_image.size())) {
        if (t.time >= -1640995200) {  // 1918-01-01 00:00:00 UTC
            expected.push_back(t);
        }
    }
    // Some systems install zone files whose version-1 block is empty and keep the data in the
    // 64-bit block, which this decoder does not read.
    if (expected.empty()) {
        GTEST_SKIP() << path << " has no version-1 data";
    }
    EXPECT_EQ(v1_transitions(builtin, ztime::BUILTIN_POSIXRULES_SIZE), expected);
}

// The host C library reads the builtin as a zone file of its own: an
// independent decoder for the encoding.
TEST(BuiltinPosixrules, HostLibraryReadsTheImage) {
    struct row {
        std::int64_t instant;
        const char* local;
    };
    // Instants one second apart pin each jump: 01:59:59 is followed by 03:00:00 in March. The two
    // November 2013 rows are an hour apart yet both read 01:00:00, so only the zone name separates
    // them.
    const row rows[] = {
        {0, "1969-12-31 19:00:00 EST"},
        {1362898799, "2013-03-10 01:59:59 EST"},
        {1362898800, "2013-03-10 03:00:00 EDT"},
        {1383454800, "2013-11-03 01:00:00 EDT"},
        {1383458400, "2013-11-03 01:00:00 EST"},
        {-769395601, "1945-08-14 18:59:59 EWT"},
        {-769395600, "1945-08-14 19:00:00 EPT"},
        {2140667999, "2037-11-01 01:59:59 EDT"},
        {2140668000, "2037-11-01 01:00:00 EST"},
    };
    ztime::testing::scoped_zone_dir zones;
    const std::string path = zones.write(
        "posixrules",
        std::vector<unsigned char>(builtin, builtin + ztime::BUILTIN_POSIXRULES_SIZE));
    // The leading colon makes the host library take the rest as a file path rather than a POSIX
    // rule string.
    ASSERT_EQ(setenv("TZ", (":" + path).c_str(), 1), 0);
    tzset();
    for (const row& r : rows) {
        SCOPED_TRACE(r.local);
        const std::time_t host_time = static_cast<std::time_t>(r.instant);
        std::tm local{};
        ASSERT_NE(localtime_r(&host_time, &local), nullptr);
        char text[40];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %Z", &local);
        EXPECT_STREQ(text, r.local);
    }
    // The variable is removed before tzset runs, so that the host library drops this image and
    // later tests in the process do not inherit it.
    unsetenv("TZ");
    tzset();
}

}  // namespace

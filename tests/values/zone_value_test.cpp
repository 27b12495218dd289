// Zone values: each reads exactly as the POSIX face does under the same TZ
// value, says why a load failed, is a self-contained copyable value, and
// leaves every process-wide object alone.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "helpers/readings.h"
#include "platform/environment.h"
#include "posix/posix_state.h"
#include "support/tzif_writer.h"

namespace {

using ztime::testing::scoped_zone_dir;
using ztime::testing::tzif_description;

const std::string BUNDLED_ZONES = std::string(ZTIME_SOURCE_DIR) + "/zoneinfo";

// ASSERT_EQ returns from this helper alone. After a failed putenv the calling test goes on, with
// start_new_run skipped.
void use_zone_directory(const std::string& directory) {
    ASSERT_EQ(ztime::putenv(("TZDIR=" + directory).c_str()), 0);
    ztime::start_new_run();
}

// A file that cannot be opened gives an empty vector, not an error, so a caller that needs the
// bytes checks for empty first. The stream-buffer iterator hands over raw bytes, white space
// included.
std::vector<unsigned char> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Every transition of the zone and the second before it, and seeded
// instants over the whole range.
std::vector<ztime::time_t> instants_of(const ztime::zone& zone) {
    std::vector<ztime::time_t> instants = {0, 1, 2147483647u, 4294967295u};
    for (int k = 0; k < zone.transition_count(); ++k) {
        ztime::time_t t = zone.transition_time(k);
        instants.push_back(t);
        // Instant 0 has no second before it: 0 - 1 would wrap to 4294967295, which is in the list
        // already.
        if (t > 0) instants.push_back(t - 1);
    }
    // The fixed seed draws the same 500 instants on each call, so a failure comes back on the next
    // run.
    std::mt19937 random(20130310);
    for (int i = 0; i < 500; ++i) instants.push_back(ztime::time_t(random()));
    return instants;
}

::testing::AssertionResult same_reading(const ztime::tm& expected, const ztime::tm& actual) {
    ztime::tm same_name = actual;
    // The names live in different rule sets: compared by text.
    if (std::strcmp(expected.tm_zone_name, actual.tm_zone_name) != 0) {
        return ::testing::AssertionFailure()
               << "abbreviation " << actual.tm_zone_name << ", expected " << expected.tm_zone_name;
    }
    // The pointer is taken over only once the texts agree, so that a mere difference of address
    // does not count in the comparison of the whole records.
    same_name.tm_zone_name = expected.tm_zone_name;
    return ztime::testing::same_record(expected, same_name);
}

// The process-wide objects a zone value must never write.
struct process_snapshot {
    // These are the pointers, not copies of the text: equality asks whether tzname still points at
    // the same strings.
    char* names[2];
    ztime::tm localtime_result;
    std::vector<unsigned char> local_rules;

    static process_snapshot take() {
        process_snapshot snapshot{{ztime::tzname[0], ztime::tzname[1]},
                                  ztime::localtime_result,
                                  {}};
        // The rule set is copied as raw bytes, padding included. That suits comparing one object
        // with itself at two moments, where any changed byte means a write.
        const auto* bytes = reinterpret_cast<const unsigned char*>(&ztime::local_rules);
        snapshot.local_rules.assign(bytes, bytes + sizeof ztime::local_rules);
        return snapshot;
    }
    bool operator==(const process_snapshot& other) const {
        return names[0] == other.names[0] && names[1] == other.names[1] &&
               std::memcmp(&localtime_result, &other.localtime_result,
                           sizeof localtime_result) == 0 &&
               local_rules == other.local_rules;
    }
};

TEST(ZoneValue, ReadsAndSearchesExactlyAsThePosixFace) {
    use_zone_directory(BUNDLED_ZONES);
    const char* const values[] = {
        ":America/New_York",
        "America/Los_Angeles",
        "EST5EDT,M3.2.0,M11.1.0",
        "EST5EDT",  // its dates from the built-in "posixrules"
        "AEST-10AEDT,M10.1.0,M4.1.0/3",
        "<+0330>-3:30",
        "<A!b\x7f>5",  // an abbreviation the selection cleans
        "JST-9",
        "",
        ":No/Such_Zone",
    };
    for (const char* value : values) {
        SCOPED_TRACE(value);
        ztime::zone zone;
        // The result is ignored on purpose: ":No/Such_Zone" cannot load, and the zone left behind
        // must then read as the POSIX face does under the same bad value.
        zone.load(value);
        ASSERT_EQ(ztime::putenv((std::string("TZ=") + value).c_str()), 0);
        ztime::tzset();

        for (ztime::time_t instant : instants_of(zone)) {
            process_snapshot before = process_snapshot::take();
            // Both sides start from a record filled the same way, so a field that only one of them
            // writes shows up as a difference. This also holds when both conversions fail and the
            // records are compared all the same.
            ztime::tm from_value = ztime::testing::poisoned_record();
            ztime::tm* converted = zone.to_local(instant, &from_value);
            ASSERT_TRUE(process_snapshot::take() == before);
            ztime::tm from_posix = ztime::testing::poisoned_record();
            ASSERT_EQ(converted != nullptr, ztime::localtime_r(&instant, &from_posix) != nullptr);
            ASSERT_TRUE(same_reading(from_posix, from_value)) << instant;

            // The flag selects how a reading is searched: -1 leaves the choice to the search, 0
            // asks for standard time and 1 for daylight time. In a gap or a repeated hour the
            // three can give different instants.
            for (int is_dst : {-1, 0, 1}) {
                ztime::tm wanted_value = from_posix;
                wanted_value.tm_isdst = is_dst;
                // In New York, 1362898799 reads 01:59:59 EST; 30 minutes more make 02:29:59, a
                // time the clocks skipped that day. The minutes may pass 59 here, which leaves the
                // carry to the search as well.
                wanted_value.tm_min += 30;  // also lands inside gaps and repeated hours
                // Each search gets a record of its own because it normalises the fields in place;
                // the two rewritten records are compared below, not just the instants.
                ztime::tm wanted_posix = wanted_value;
                // The snapshot is taken anew because mktime in the round before may itself write
                // process-wide state. Only to_instant runs between this snapshot and the next.
                before = process_snapshot::take();
                ztime::time_t found = zone.to_instant(&wanted_value);
                ASSERT_TRUE(process_snapshot::take() == before);
                ASSERT_EQ(found, ztime::mktime(&wanted_posix)) << instant << " dst " << is_dst;
                ASSERT_TRUE(same_reading(wanted_posix, wanted_value)) << instant;
            }
        }
    }
}

TEST(ZoneValue, FormatsWithSecondsUnderItsOwnZone) {
    use_zone_directory(BUNDLED_ZONES);
    // The process zone differs from the formatted one, so a format that consulted the process zone
    // would print another number for %s.
    ASSERT_EQ(ztime::putenv("TZ=JST-9"), 0);
    ztime::tzset();
    ztime::zone new_york;
    ASSERT_EQ(new_york.load(":America/New_York").status, ztime::zone_status::ok);
    ztime::tm reading;
    // 1362898800 is 07:00 UTC, the first second of daylight time in New York: four hours back
    // gives 03:00 EDT.
    ASSERT_NE(new_york.to_local(1362898800, &reading), nullptr);

    const char format[] = "[%Y-%m-%d %H:%M:%S %Z %z %s]";
    const char expected[] = "[2013-03-10 03:00:00 EDT -0400 1362898800]";
    // The expected text has 42 characters, 43 bytes with its terminator. Sizes 0 to 42 are
    // therefore too short, 43 fits exactly and 44 leaves a byte over; buffer[size] stays well
    // inside the 64 bytes.
    for (std::size_t size = 0; size <= sizeof expected + 1; ++size) {
        SCOPED_TRACE(size);
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        std::size_t written = new_york.format(buffer, size, format, &reading);
        if (size >= sizeof expected) {
            ASSERT_EQ(written, sizeof expected - 1);
            ASSERT_STREQ(buffer, expected);
        } else {
            ASSERT_EQ(written, 0u);
            // A text that does not fit returns 0 but leaves its first size characters without a
            // terminator, so the buffer is compared by length and must not be read as a C string.
            ASSERT_EQ(std::string(buffer, size), std::string(expected, size));
        }
        // The first byte past the room given must keep its fill, whether the text fitted or was
        // cut.
        ASSERT_EQ(buffer[size], '#');
    }
    // The POSIX strftime takes %s from the local zone, JST here, which has
    // no daylight time for the reading's flag.
    char posix[64];
    EXPECT_EQ(ztime::strftime(posix, sizeof posix, "%s", &reading), 0u);
    ztime::tm standard = reading;
    standard.tm_isdst = 0;
    ASSERT_GT(ztime::strftime(posix, sizeof posix, "%s", &standard), 0u);
    // 03:00 read as JST is 18:00 UTC on the day before, 13 hours earlier than the New York
    // instant: 1362898800 - 46800 = 1362852000.
    EXPECT_STREQ(posix, "1362852000");
}

TEST(ZoneValue, ALoadSaysWhyItFailedAndLeavesUtc) {
    scoped_zone_dir zones;
    tzif_description no_types;
    // With no types the header's type count is 0. That field starts at byte 36 of a TZif file,
    // which is the position the ":Broken" row expects.
    no_types.types = {};
    zones.write("Broken", ztime::testing::build_tzif(no_types));
    use_zone_directory(zones.path());

    using ztime::zone_status;
    struct row {
        const char* value;
        zone_status status;
        // The outcome of the file attempt alone. It stays not_found when the value is then tried
        // as a TZ string and status reports that second refusal.
        zone_status file_status;
        // Counted from 0, in characters of a TZ string or bytes of a file. The text adds one for
        // characters only: "EST5EDT,M3.2.0" ends at position 14 and is reported as character 15,
        // while byte 36 stays 36.
        std::int32_t position;
        const char* text;
    };
    // The leading colon decides how far a load goes: ":No/Such_Zone" stops at the missing file,
    // while the same name without it is also read as a TZ string and refused there.
    const row rows[] = {
        {":No/Such_Zone", zone_status::not_found, zone_status::not_found, 0,
         "zone file not found (@/No/Such_Zone)"},
        {"No/Such_Zone", zone_status::tz_string_refused, zone_status::not_found, 12,
         "zone file not found; as a TZ string, refused at character 13: the text ends after the "
         "standard name; an offset must follow it"},
        {"EST5EDT,M3.2.0", zone_status::tz_string_refused, zone_status::not_found, 14,
         "zone file not found; as a TZ string, refused at character 15: the start date is not "
         "followed by ',' and an end date"},
        {":Broken", zone_status::file_refused, zone_status::file_refused, 36,
         "zone file refused at byte 36: the type count (typecnt) must lie within 1..256 (@/Broken)"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.value);
        // '@' in the expected text stands for the zone directory.
        std::string expected = r.text;
        if (std::size_t at = expected.find('@'); at != std::string::npos) {
            expected.replace(at, 1, zones.path());
        }
        ztime::zone zone;
        // The zone holds JST first, so the reading at the end shows that a failed load replaces
        // the old rules instead of keeping them.
        ASSERT_EQ(zone.load("JST-9").status, zone_status::ok);
        ztime::zone_result result = zone.load(r.value);
        EXPECT_EQ(result.status, r.status);
        EXPECT_EQ(result.file_status, r.file_status);
        EXPECT_EQ(result.position, r.position);
        char text[260];
        std::size_t length = ztime::describe(result, text, sizeof text);
        EXPECT_EQ(std::string(text), expected);
        EXPECT_EQ(length, expected.size());
        // Cut as snprintf cuts, the whole length still counted.
        char short_text[8];
        // Eight bytes hold seven characters and the terminator, here "zone fi".
        EXPECT_EQ(ztime::describe(result, short_text, sizeof short_text), length);
        EXPECT_EQ(std::string(short_text), expected.substr(0, 7));
        // A null buffer of size 0 only measures, so a caller can learn the length before
        // allocating.
        EXPECT_EQ(ztime::describe(result, nullptr, 0), length);

        // UTC as tzset falls back to it (no "GMT" file here: built in).
        ztime::tm reading;
        ASSERT_NE(zone.to_local(1362898800, &reading), nullptr);
        EXPECT_EQ(ztime::testing::reading_of(reading), "2013-03-10 07:00:00");
        // A failed load names its time GMT, whereas a zone that was never loaded says UTC.
        EXPECT_STREQ(reading.tm_zone_name, "GMT");
    }
}

TEST(ZoneValue, LoadsEachKindOfSource) {
    use_zone_directory(BUNDLED_ZONES);
    const std::string path = BUNDLED_ZONES + "/America/New_York";
    std::vector<unsigned char> image = file_bytes(path);
    ASSERT_FALSE(image.empty());

    ztime::zone by_name, by_path, from_bytes, from_string;
    EXPECT_EQ(by_name.load_file("America/New_York").status, ztime::zone_status::ok);
    EXPECT_EQ(by_path.load_file(path.c_str()).status, ztime::zone_status::ok);
    EXPECT_EQ(from_bytes.load_image(image.data(), image.size()).status, ztime::zone_status::ok);
    EXPECT_EQ(from_string.load_tz_string("EST5EDT,M3.2.0,M11.1.0").status,
              ztime::zone_status::ok);
    for (const ztime::zone* zone : {&by_path, &from_bytes}) {
        ASSERT_EQ(zone->transition_count(), by_name.transition_count());
        for (ztime::time_t instant : instants_of(by_name)) {
            ztime::tm expected, actual;
            by_name.to_local(instant, &expected);
            zone->to_local(instant, &actual);
            ASSERT_TRUE(same_reading(expected, actual)) << instant;
        }
    }
    ztime::tm summer;
    // 2 July 2013, 16:00 UTC, is noon in New York and far from either change of the rule.
    from_string.to_local(1372780800, &summer);
    EXPECT_STREQ(summer.tm_zone_name, "EDT");

    // A file-only load never reads the value as a TZ string, and a string
    // load never opens a file.
    ztime::zone zone;
    // Each value would be good for the other loader: "JST-9" is a valid TZ string, and
    // "America/New_York" names a file in the directory in use.
    EXPECT_EQ(zone.load_file("JST-9").status, ztime::zone_status::not_found);
    EXPECT_EQ(zone.load_tz_string("America/New_York").status,
              ztime::zone_status::tz_string_refused);

    // Only the magic is set and the remaining bytes are zero, so the header is complete but its
    // type count, at byte 36, is 0.
    const unsigned char junk[50] = {'T', 'Z', 'i', 'f'};
    ztime::zone_result refused = zone.load_image(junk, sizeof junk);
    EXPECT_EQ(refused.status, ztime::zone_status::image_refused);
    EXPECT_EQ(refused.position, 36);
    EXPECT_EQ(zone.load_image(nullptr, 100).status, ztime::zone_status::image_refused);
}

TEST(ZoneValue, IsASelfContainedCopyableValue) {
    use_zone_directory(BUNDLED_ZONES);
    static_assert(sizeof(ztime::zone) == ztime::ZONE_SIZE, "the size callers allocate");

    ztime::zone utc;
    ztime::tm reading;
    ASSERT_NE(utc.to_local(0, &reading), nullptr);
    EXPECT_EQ(ztime::testing::reading_of(reading), "1970-01-01 00:00:00");
    EXPECT_STREQ(reading.tm_zone_name, "UTC");
    EXPECT_EQ(utc.type_count(), 1);
    EXPECT_EQ(utc.transition_count(), 0);

    ztime::zone original;
    ASSERT_EQ(original.load(":America/New_York").status, ztime::zone_status::ok);
    ztime::zone copy = original;
    // The original is reloaded after the copy was made. If the copy shared storage with it, the
    // summer reading below would come out as JST.
    ASSERT_EQ(original.load("JST-9").status, ztime::zone_status::ok);
    ASSERT_NE(copy.to_local(1372780800, &reading), nullptr);
    EXPECT_STREQ(reading.tm_zone_name, "EDT");
    const char* first = reinterpret_cast<const char*>(&copy);
    // The abbreviation points into the zone value itself, so a reading's name is good only while
    // that zone lives and is not loaded again.
    EXPECT_TRUE(reading.tm_zone_name >= first && reading.tm_zone_name < first + sizeof copy);

    // The view, indices outside the counts included.
    ztime::zone_type edt = copy.type(copy.transition_type(1));
    EXPECT_EQ(edt.utc_offset, -14400);
    EXPECT_EQ(edt.is_dst, 1);
    EXPECT_STREQ(edt.abbrev, "EDT");
    // An index below 0 or at the count gives a neutral answer instead of reading past the tables.
    // Since 0 is also a possible transition time, a caller must go by transition_count, not by the
    // value returned.
    EXPECT_STREQ(copy.type(-1).abbrev, "");
    EXPECT_STREQ(copy.type(copy.type_count()).abbrev, "");
    EXPECT_EQ(copy.transition_type(copy.transition_count()), -1);
    EXPECT_EQ(copy.transition_time(-1), 0u);
    EXPECT_EQ(copy.leap(0).correction, 0);
}

TEST(ZoneValue, NullArgumentsFailWithEinval) {
    ztime::zone zone;
    // errno is cleared before each call, as an EINVAL left by the call before would otherwise
    // satisfy the check.
    errno = 0;
    EXPECT_EQ(zone.to_local(0, nullptr), nullptr);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    // The failure value is also the last instant of the range, so errno is what tells a failure
    // from a result.
    EXPECT_EQ(zone.to_instant(nullptr), 4294967295u);
    EXPECT_EQ(errno, EINVAL);
    ztime::tm reading;
    zone.to_local(0, &reading);
    // Seven marks and a terminator: a failed format that wrote even an empty string would change
    // what is compared at the end.
    char buffer[8] = "#######";
    errno = 0;
    EXPECT_EQ(zone.format(nullptr, 8, "%Y", &reading), 0u);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(zone.format(buffer, sizeof buffer, nullptr, &reading), 0u);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(zone.format(buffer, sizeof buffer, "%Y", nullptr), 0u);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_STREQ(buffer, "#######");
    EXPECT_EQ(zone.load_tz_string(nullptr).status, ztime::zone_status::tz_string_refused);
}

}  // namespace

// What TZ strings keep of "posixrules": its leap records, read once and
// read again only when the file changed, with the answers of a load that
// reads the file every time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "reader/kept_posixrules.h"
#include "reader/tz_rule.h"
#include "reader/zone_file.h"
#include "support/tzif_writer.h"

namespace {

using ztime::zone_rules;
using ztime::testing::build_tzif;
using ztime::testing::scoped_zone_dir;
using ztime::testing::tzif_description;

// Counts the calls of counted_load. It lives outside the fixture because the loader is a plain
// function with no room for a test's own state; loads_of sets it back to 0 before each parse.
int file_loads = 0;

// Stands in for the context's loader and passes its arguments on unchanged. The count rises before
// the read, so an attempt that finds no file counts too, as the "removed" step below expects.
ztime::zone_load_result counted_load(ztime::load_context& context, const char* name,
                                     zone_rules* rules, int want_footer) {
    ++file_loads;
    return ztime::read_zone_file(context, name, rules, want_footer);
}

// Does nothing with an event: that a listener is set at all is what sends the load back to the
// file.
void ignore_event(const ztime::zone_event&) {}

// The leap count tells the tests which file the records came from. Records lie 31536000 seconds
// apart and record k has correction k, so a count of 2 gives 78796800 with 1 and 110332800 with 2.
tzif_description posixrules_with_leaps(int count) {
    tzif_description zone;
    zone.types = {{-18000, 0, "EST"}, {-14400, 1, "EDT"}};
    zone.transitions = {{9961200, 1}, {25682400, 0}};
    for (int k = 1; k <= count; ++k) zone.leaps.push_back({78796800 + 31536000 * (k - 1), k});
    return zone;
}

// What a conversion can see of a rule set.
void expect_same_zone(const zone_rules& kept, const zone_rules& read) {
    // The counts are asserted before anything is indexed by them; a mismatch leaves this helper
    // only, and the calling test goes on.
    ASSERT_EQ(kept.leap_count, read.leap_count);
    for (int k = 0; k < read.leap_count; ++k) {
        EXPECT_EQ(kept.leaps[k].leap_time, read.leaps[k].leap_time) << k;
        EXPECT_EQ(kept.leaps[k].correction, read.leaps[k].correction) << k;
    }
    ASSERT_EQ(kept.transition_count, read.transition_count);
    // Only the entries in use are compared. Both rule sets are filled again by each loads_of call,
    // so what lies past the count may be left from an earlier parse.
    EXPECT_EQ(std::memcmp(kept.transition_times, read.transition_times,
                          sizeof read.transition_times[0] * std::size_t(read.transition_count)),
              0);
    EXPECT_EQ(std::memcmp(kept.transition_types, read.transition_types,
                          std::size_t(read.transition_count)),
              0);
    ASSERT_EQ(kept.type_count, read.type_count);
    EXPECT_EQ(std::memcmp(kept.types, read.types, sizeof read.types[0] * std::size_t(read.type_count)),
              0);
    ASSERT_EQ(kept.abbrev_length, read.abbrev_length);
    EXPECT_EQ(std::memcmp(kept.abbrevs, read.abbrevs, std::size_t(read.abbrev_length)), 0);
    EXPECT_EQ(kept.default_type, read.default_type);
    EXPECT_EQ(kept.start_moved, read.start_moved);
}

class KeptPosixrules : public ::testing::Test {
protected:
    void SetUp() override { point_at(zones.path()); }

    // Leaves the kept record alone, so that a test can see whether a record made from one
    // directory is wrongly used for another.
    void point_at(const std::string& path) {
        std::snprintf(directory.text, sizeof directory.text, "%s", path.c_str());
        directory.length = path.size();
    }

    // The file loads that parsing text took, through the kept record; the
    // record built is compared with the one a load without it builds.
    int loads_of(const char* text, bool with_listener = false) {
        // Only this context has the counting loader and the kept record; the plain one below has
        // neither. They can share the buffers because the two parses run one after the other.
        ztime::load_context context = ztime::make_load_context(&directory, &buffers);
        context.load_file = counted_load;
        context.kept = &kept;
        if (with_listener) context.events = ignore_event;
        file_loads = 0;
        EXPECT_EQ(ztime::parse_tz_string(context, text, kept_rules.get(), 0).reason,
                  ztime::tz_reason::accepted);
        const int loads = file_loads;

        ztime::load_context plain = ztime::make_load_context(&directory, &buffers);
        // The reference for the comparison: a stale record would pass a test for 0 loads, but its
        // leap records would differ from these.
        EXPECT_EQ(ztime::parse_tz_string(plain, text, read_rules.get(), 0).reason,
                  ztime::tz_reason::accepted);
        expect_same_zone(*kept_rules, *read_rules);
        return loads;
    }

    scoped_zone_dir zones;
    ztime::zone_directory_text directory{};
    ztime::kept_posixrules kept;
    // Must be declared before the buffers, which are taken from it: members are initialized in the
    // order of their declaration.
    std::unique_ptr<ztime::load_storage> storage = std::make_unique<ztime::load_storage>();
    const ztime::load_buffers buffers = storage->buffers();
    std::unique_ptr<zone_rules> kept_rules = std::make_unique<zone_rules>();
    std::unique_ptr<zone_rules> read_rules = std::make_unique<zone_rules>();
};

// None of these needs the file's transitions: each has no daylight part or brings its own rules.
// "EST5EDT" is left out for that reason.
const char* const RULED_STRINGS[] = {"UTC0", "JST-9", "EST5EDT,M3.2.0,M11.1.0",
                                     "<+0530>-5:30"};

TEST_F(KeptPosixrules, ReadsTheFileOnceWhileItIsUnchanged) {
    zones.write("posixrules", build_tzif(posixrules_with_leaps(2)));
    EXPECT_EQ(loads_of("UTC0"), 1);
    for (int round = 0; round < 3; ++round) {
        for (const char* text : RULED_STRINGS) {
            SCOPED_TRACE(text);
            EXPECT_EQ(loads_of(text), 0);
            EXPECT_EQ(kept_rules->leap_count, 2);
        }
    }
}

TEST_F(KeptPosixrules, ReadsAReplacedOrRemovedFileAgain) {
    struct step {
        const char* name;
        int leaps;  // -1: no file, the built-in rules stand in
    };
    // Each change is seen at the next load, and read once.
    const step steps[] = {
        {"written", 2}, {"rewritten in place", 3}, {"removed", -1}, {"written again", 1},
        {"same size, new leaps", 1},
    };
    // The steps build on each other: each one changes what the step before left on disk, and the
    // same kept record runs through all of them.
    for (const step& s : steps) {
        SCOPED_TRACE(s.name);
        const std::string path = zones.path() + "/posixrules";
        if (s.leaps < 0) {
            ASSERT_EQ(std::remove(path.c_str()), 0);
        } else {
            tzif_description zone = posixrules_with_leaps(s.leaps);
            // Only the correction's value differs from the step before, so the file's length
            // cannot give the change away.
            if (std::string(s.name) == "same size, new leaps") zone.leaps[0].correction = 7;
            zones.write("posixrules", build_tzif(zone));
        }
        EXPECT_EQ(loads_of("JST-9"), 1);
        // Holds after the removal too: that there is no file is remembered like a file's contents,
        // and not looked up by a second load.
        EXPECT_EQ(loads_of("UTC0"), 0);
        EXPECT_EQ(kept_rules->leap_count, s.leaps < 0 ? 0 : s.leaps);
    }
    EXPECT_EQ(kept_rules->leaps[0].correction, 7);
}

TEST_F(KeptPosixrules, AnotherDirectoryIsReadAgain) {
    zones.write("posixrules", build_tzif(posixrules_with_leaps(2)));
    scoped_zone_dir other;
    other.write("posixrules", build_tzif(posixrules_with_leaps(4)));
    EXPECT_EQ(loads_of("UTC0"), 1);
    point_at(other.path());
    EXPECT_EQ(loads_of("UTC0"), 1);
    EXPECT_EQ(kept_rules->leap_count, 4);
    // Going back costs a read again, since the record made for the second directory has replaced
    // the first one's.
    point_at(zones.path());
    EXPECT_EQ(loads_of("UTC0"), 1);
    EXPECT_EQ(kept_rules->leap_count, 2);
}

// A daylight part without rules takes the file's transitions, which are not
// kept; a load that reports its steps shows the file's.
TEST_F(KeptPosixrules, RulelessStringsAndListenedLoadsReadTheFile) {
    zones.write("posixrules", build_tzif(posixrules_with_leaps(2)));
    EXPECT_EQ(loads_of("UTC0"), 1);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(loads_of("EST5EDT"), 1);
        EXPECT_EQ(loads_of("UTC0", true), 1);
    }
    // Neither the ruleless strings nor the listened loads spoil the record: it still answers
    // without a read.
    EXPECT_EQ(loads_of("UTC0"), 0);
}

}  // namespace

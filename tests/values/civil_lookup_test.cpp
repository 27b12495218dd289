// A zone value's civil lookup, its choices and its transitions: a gap, a
// fold and a zone whose winter time is flagged as daylight saving; fields
// carried by calendar arithmetic; the reader's entry at instant 0 and
// entries that change nothing are no transitions; hostile fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>
#include <string>

#include "helpers/system_zones.h"
#include "support/tzif_writer.h"
#include "ztime/ztime.h"

namespace {

using ztime::civil_choice;
using ztime::civil_kind;

ztime::tm fields(int year, int month, int day, int hour, int minute, int second = 0) {
    ztime::tm reading{};
    reading.tm_year = year - 1900;
    reading.tm_mon = month - 1;
    reading.tm_mday = day;
    reading.tm_hour = hour;
    reading.tm_min = minute;
    reading.tm_sec = second;
    return reading;
}

bool load_system_zone(ztime::zone& zone, const char* name) {
    return zone.load_file(name, ztime::testing::SYSTEM_ZONEINFO).status == ztime::zone_status::ok;
}

constexpr std::int64_t GAP_TRANS = 1711846800;   // 2024-03-31 01:00 UTC
constexpr std::int64_t FOLD_TRANS = 1729990800;  // 2024-10-27 01:00 UTC
constexpr std::int64_t HALF_HOUR = 1800;

TEST(CivilLookup, AGapAFoldAndTheChoices) {
    ztime::zone paris;
    if (!load_system_zone(paris, "Europe/Paris")) GTEST_SKIP() << "no system zone files";
    ztime::zone dublin;
    ASSERT_TRUE(load_system_zone(dublin, "Europe/Dublin"));

    struct row {
        const char* what;
        const ztime::zone& zone;
        ztime::tm reading;
        civil_kind kind;
        std::int64_t pre, trans, post;
        int offset_before, offset_after;
    };
    const row rows[] = {
        // 02:30 never happened: pre (under CET) is 03:30 CEST, post (under
        // CEST) 01:30 CET.
        {"Paris gap", paris, fields(2024, 3, 31, 2, 30), civil_kind::skipped, GAP_TRANS + HALF_HOUR,
         GAP_TRANS, GAP_TRANS - HALF_HOUR, 3600, 7200},
        {"Paris fold", paris, fields(2024, 10, 27, 2, 30), civil_kind::repeated,
         FOLD_TRANS - HALF_HOUR, FOLD_TRANS, FOLD_TRANS + HALF_HOUR, 7200, 3600},
        // Dublin's winter time is flagged as daylight saving: the fold is
        // the same by the offsets, whatever the flags say.
        {"Dublin fold", dublin, fields(2024, 10, 27, 1, 30), civil_kind::repeated,
         FOLD_TRANS - HALF_HOUR, FOLD_TRANS, FOLD_TRANS + HALF_HOUR, 3600, 0},
        {"Paris unique", paris, fields(2024, 7, 1, 12, 0), civil_kind::unique, 1719828000,
         1719828000, 1719828000, 7200, 7200},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        ztime::civil_lookup found = r.zone.lookup(r.reading);
        EXPECT_EQ(found.kind, r.kind);
        EXPECT_EQ(found.pre, r.pre);
        EXPECT_EQ(found.trans, r.trans);
        EXPECT_EQ(found.post, r.post);
        EXPECT_EQ(found.before.utc_offset, r.offset_before);
        EXPECT_EQ(found.after.utc_offset, r.offset_after);

        const bool gap = r.kind == civil_kind::skipped;
        const std::int64_t earlier = gap ? r.post : r.pre;
        const std::int64_t later = gap ? r.pre : r.post;
        EXPECT_EQ(r.zone.choose_instant(r.reading, civil_choice::compatible),
                  ztime::time_t(gap ? later : earlier));
        EXPECT_EQ(r.zone.choose_instant(r.reading, civil_choice::earlier), ztime::time_t(earlier));
        EXPECT_EQ(r.zone.choose_instant(r.reading, civil_choice::later), ztime::time_t(later));
        EXPECT_EQ(r.zone.choose_instant(r.reading, civil_choice::reject).has_value(),
                  r.kind == civil_kind::unique);
    }
    // The abbreviations on either side live in the zone value.
    ztime::civil_lookup gap = paris.lookup(fields(2024, 3, 31, 2, 30));
    EXPECT_STREQ(gap.before.abbrev, "CET");
    EXPECT_STREQ(gap.after.abbrev, "CEST");
    EXPECT_EQ(gap.before.is_dst, 0);
    EXPECT_EQ(gap.after.is_dst, 1);
}

TEST(CivilLookup, FieldsAreCarriedByCalendarArithmetic) {
    ztime::zone paris;
    if (!load_system_zone(paris, "Europe/Paris")) GTEST_SKIP() << "no system zone files";
    struct row {
        const char* what;
        ztime::tm given;
        ztime::tm same_as;
    };
    const row rows[] = {
        // 00:00 plus 10,800 seconds is 03:00, after the gap, not in it.
        {"seconds into hours", fields(2024, 3, 31, 0, 0, 10800), fields(2024, 3, 31, 3, 0)},
        {"minute 90", fields(2024, 3, 31, 1, 90), fields(2024, 3, 31, 2, 30)},
        {"month 12", fields(2023, 13, 1, 0, 0), fields(2024, 1, 1, 0, 0)},
        {"day 0", fields(2024, 4, 0, 12, 0), fields(2024, 3, 31, 12, 0)},
        {"negative hours", fields(2024, 11, 1, -120, 0), fields(2024, 10, 27, 0, 0)},
        {"negative seconds", fields(2024, 10, 27, 3, 0, -1800), fields(2024, 10, 27, 2, 30)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        ztime::civil_lookup given = paris.lookup(r.given);
        ztime::civil_lookup same = paris.lookup(r.same_as);
        EXPECT_EQ(given.kind, same.kind);
        EXPECT_EQ(given.pre, same.pre);
        EXPECT_EQ(given.post, same.post);
    }
    // mktime adds seconds outside 0..59 after its search; the lookup does not.
    ztime::tm record = fields(2024, 3, 31, 0, 0, 10800);
    record.tm_isdst = -1;
    EXPECT_EQ(paris.lookup(record).kind, civil_kind::unique);
    EXPECT_EQ(paris.choose_instant(record, civil_choice::reject), ztime::time_t(1711846800));
}

TEST(CivilLookup, HostileFieldsGiveAnAnswerOutsideTheRange) {
    ztime::zone paris;
    if (!load_system_zone(paris, "Europe/Paris")) GTEST_SKIP() << "no system zone files";
    auto every_field = [](int value) {
        ztime::tm reading{};
        reading.tm_year = reading.tm_mon = reading.tm_mday = value;
        reading.tm_hour = reading.tm_min = reading.tm_sec = value;
        return reading;
    };
    const ztime::tm rows[] = {
        every_field(INT_MAX),
        every_field(INT_MIN),
        fields(1969, 12, 31, 23, 59, 59),
        fields(2106, 2, 7, 7, 28, 16),
    };
    for (const ztime::tm& reading : rows) {
        SCOPED_TRACE(reading.tm_year);
        for (civil_choice choice : {civil_choice::compatible, civil_choice::earlier,
                                    civil_choice::later, civil_choice::reject}) {
            EXPECT_FALSE(paris.choose_instant(reading, choice).has_value());
        }
    }
    // The last second of the range reads back.
    ztime::zone utc;
    EXPECT_EQ(utc.choose_instant(fields(2106, 2, 7, 6, 28, 15), civil_choice::reject),
              ztime::FAILURE_INSTANT);
    EXPECT_EQ(utc.choose_instant(fields(1970, 1, 1, 0, 0, 0), civil_choice::reject),
              ztime::time_t(0));
}

// A version-2 file with a transition before 1970, which the reader moves
// to instant 0, an entry that changes nothing, and one real change; and
// the same as a version-1 file whose first entry really is at instant 0.
std::vector<unsigned char> moved_start_zone(char version) {
    ztime::testing::tzif_description zone;
    zone.version = version;
    zone.types = {{-1000, 0, "LMT"}, {3600, 0, "ONE"}, {3600, 0, "ONE"}, {7200, 1, "TWO"}};
    zone.transitions = {{version == '\0' ? 0 : -100000, 1}, {1000000, 2}, {2000000, 3}};
    return ztime::testing::build_tzif(zone);
}

TEST(Transitions, NoneAtTheMovedStartNorWhereNothingChanges) {
    ztime::zone moved;
    ASSERT_EQ(moved.load_image(moved_start_zone('2').data(), moved_start_zone('2').size()).status,
              ztime::zone_status::ok);
    ASSERT_EQ(moved.transition_count(), 3);
    ASSERT_EQ(moved.transition_time(0), 0u);

    std::optional<ztime::zone_transition> next = moved.next_transition(0);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->instant, 2000000u);  // the entry at 1000000 changes nothing
    EXPECT_EQ(next->before.utc_offset, 3600);
    EXPECT_EQ(next->after.utc_offset, 7200);
    EXPECT_STREQ(next->after.abbrev, "TWO");
    EXPECT_FALSE(moved.previous_transition(2000000));
    EXPECT_FALSE(moved.previous_transition(1500000));
    ASSERT_TRUE(moved.previous_transition(2000001));
    EXPECT_EQ(moved.previous_transition(2000001)->instant, 2000000u);
    EXPECT_FALSE(moved.next_transition(2000000));
    // The moved type stands before the range too: a reading from before
    // 1970 is unique under it, not in a gap from local mean time.
    ztime::civil_lookup start = moved.lookup(fields(1970, 1, 1, 0, 30));
    EXPECT_EQ(start.kind, civil_kind::unique);
    EXPECT_EQ(start.pre, -1800);
    EXPECT_FALSE(moved.choose_instant(fields(1970, 1, 1, 0, 30), civil_choice::compatible));

    // A version-1 file's entry at instant 0 is a change from the type
    // before it.
    ztime::zone at_zero;
    std::vector<unsigned char> image = moved_start_zone('\0');
    ASSERT_EQ(at_zero.load_image(image.data(), image.size()).status, ztime::zone_status::ok);
    std::optional<ztime::zone_transition> first = at_zero.previous_transition(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->instant, 0u);
    EXPECT_EQ(first->after.utc_offset, 3600);
}

TEST(Transitions, EveryChangeOfEverySystemZoneFoundFromBothSides) {
    std::vector<std::string> files = ztime::testing::system_zone_files();
    if (files.empty()) GTEST_SKIP() << "no system zone files";
    for (const std::string& path : files) {
        ztime::zone zone;
        ASSERT_EQ(zone.load_file(path.c_str()).status, ztime::zone_status::ok) << path;
        // The changes in the zone's own view: entries whose type reads
        // differently from the one in force before.
        std::vector<int> changes;
        for (int k = 0; k < zone.transition_count(); ++k) {
            ztime::zone_type before =
                zone.type(k == 0 ? zone.default_type() : zone.transition_type(k - 1));
            ztime::zone_type after = zone.type(zone.transition_type(k));
            if (zone.transition_time(k) == 0) continue;  // the moved start, in every such file
            if (before.utc_offset != after.utc_offset || before.is_dst != after.is_dst ||
                std::string(before.abbrev) != after.abbrev) {
                changes.push_back(k);
            }
        }
        std::optional<ztime::zone_transition> walk = zone.next_transition(0);
        for (int k : changes) {
            const ztime::time_t when = zone.transition_time(k);
            ASSERT_TRUE(walk) << path << " " << when;
            ASSERT_EQ(walk->instant, when) << path;
            EXPECT_EQ(walk->after.utc_offset, zone.type(zone.transition_type(k)).utc_offset);
            std::optional<ztime::zone_transition> back = zone.previous_transition(when + 1);
            ASSERT_TRUE(back) << path;
            EXPECT_EQ(back->instant, when) << path;
            walk = zone.next_transition(when);
        }
        EXPECT_FALSE(walk) << path;
        if (!changes.empty()) {
            EXPECT_FALSE(zone.previous_transition(zone.transition_time(changes.front()))) << path;
        }
    }
}

}  // namespace

namespace {

// With leap seconds the answers read as to_local reads them: every instant
// whose reading is no inserted second is among the answers of its reading.
TEST(CivilLookup, LeapSecondZonesAnswerWithTheirOwnReadings) {
    ztime::zone zone;
    if (!load_system_zone(zone, "right/Europe/Paris")) GTEST_SKIP() << "no right/ zones";
    ASSERT_GT(zone.leap_count(), 0);
    std::vector<ztime::time_t> instants;
    for (int k = 0; k < zone.leap_count(); ++k) {
        for (int d = -3; d <= 3; ++d) instants.push_back(zone.leap(k).leap_time + ztime::time_t(d));
    }
    for (int k = 0; k < zone.transition_count(); ++k) {
        for (int d : {-3601, -1, 0, 1, 3600}) {
            instants.push_back(zone.transition_time(k) + ztime::time_t(d));
        }
    }
    for (ztime::time_t instant = 100000; instant < 4200000000u; instant += 7654321) {
        instants.push_back(instant);
    }
    for (ztime::time_t instant : instants) {
        ztime::tm reading = zone.to_local(instant);
        if (reading.tm_sec == 60) continue;
        ztime::civil_lookup found = zone.lookup(reading);
        EXPECT_TRUE(found.pre == instant || found.post == instant)
            << instant << " kind " << int(found.kind) << " pre " << found.pre << " post "
            << found.post;
    }
}

}  // namespace

namespace {

// A zone from a TZ string answers as the zone file whose rules it spells,
// over the years the file follows them: every half hour of the days around
// each change.
TEST(CivilLookup, ATzStringAnswersAsTheFileItSpells) {
    struct row {
        const char* file;
        const char* tz_string;
        int first_year;
    };
    const row rows[] = {
        {"America/New_York", "EST5EDT,M3.2.0,M11.1.0", 2008},
        {"Europe/Paris", "CET-1CEST,M3.5.0,M10.5.0/3", 1997},
        {"Australia/Sydney", "AEST-10AEDT,M10.1.0,M4.1.0/3", 2009},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.tz_string);
        ztime::zone file;
        if (!load_system_zone(file, r.file)) GTEST_SKIP() << "no system zone files";
        ztime::zone rules;
        ASSERT_EQ(rules.load_tz_string(r.tz_string).status, ztime::zone_status::ok);
        const ztime::time_t start = ztime::time_t(
            (std::int64_t(r.first_year) - 1970) * 31556952 + 86400 * 7);
        int compared = 0;
        for (std::optional<ztime::zone_transition> change = rules.next_transition(start); change;
             change = rules.next_transition(change->instant)) {
            std::optional<ztime::zone_transition> same = file.next_transition(change->instant - 1);
            ASSERT_TRUE(same);
            ASSERT_EQ(same->instant, change->instant);
            ztime::tm day = rules.to_local(change->instant);
            for (int minutes = -24 * 60; minutes <= 24 * 60; minutes += 30) {
                ztime::tm reading = day;
                reading.tm_min += minutes;
                ztime::civil_lookup a = rules.lookup(reading);
                ztime::civil_lookup b = file.lookup(reading);
                ASSERT_EQ(int(a.kind), int(b.kind));
                ASSERT_EQ(a.pre, b.pre);
                ASSERT_EQ(a.trans, b.trans);
                ASSERT_EQ(a.post, b.post);
                ++compared;
            }
        }
        EXPECT_GT(compared, 1000);
    }
}

TEST(CivilLookup, AChoiceOutsideTheEnumerationChoosesNothing) {
    ztime::zone zone;
    ASSERT_EQ(zone.load_tz_string("CET-1CEST,M3.5.0,M10.5.0/3").status, ztime::zone_status::ok);
    for (int bad : {-1, 4, 99}) {
        EXPECT_FALSE(zone.choose_instant(fields(2024, 7, 1, 12, 0), civil_choice(bad))) << bad;
    }
}

}  // namespace

namespace {

// Random zones, their transitions hours or minutes apart and their offsets
// anywhere within a day either way: the lookup's answers are exactly the
// instants whose own local reading is the one looked up, found here by
// asking to_local about the instant each type's offset would give.
TEST(CivilLookup, RandomZonesAnswerWithTheInstantsThatReadSo) {
    std::mt19937 random(20250330);
    int not_unique = 0;
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        ztime::testing::tzif_description description;
        const int type_count = 1 + int(random() % 5);
        for (int t = 0; t < type_count; ++t) {
            const std::int32_t offset = std::int32_t(random() % 100000) - 50000;
            description.types.push_back(
                {offset / 60 * 60, int(random() % 2), "T" + std::to_string(t)});
        }
        std::int64_t when = 1000000000 + std::int64_t(random() % 1000000);
        for (int k = 0; k < 40; ++k) {
            when += trial % 2 == 0 ? 600 + random() % 7200 : 3600 + random() % 200000;
            description.transitions.push_back({when, int(random() % unsigned(type_count))});
        }
        std::vector<unsigned char> image = ztime::testing::build_tzif(description);
        ztime::zone zone;
        ASSERT_EQ(zone.load_image(image.data(), image.size()).status, ztime::zone_status::ok);

        for (int r = 0; r < 300; ++r) {
            const ztime::time_t near = ztime::time_t(1000000000 + random() % 9000000);
            const int shift = int(random() % 7200) - 3600;
            ztime::tm reading = zone.to_local(near);
            // The reading as a count of local seconds, before the shift
            // is carried into its fields by the lookup.
            const std::int64_t local = std::int64_t(near) + reading.tm_utc_offset + shift;
            reading.tm_sec += shift;
            ztime::civil_lookup found = zone.lookup(reading);
            // The oracle: every type's offset proposes an instant; those whose
            // reading matches are the answers.
            std::vector<std::int64_t> answers;
            for (int t = 0; t < zone.type_count(); ++t) {
                const std::int64_t candidate = local - zone.type(t).utc_offset;
                ztime::tm back = zone.to_local(ztime::time_t(candidate));
                if (back.tm_utc_offset + candidate == local &&
                    std::find(answers.begin(), answers.end(), candidate) == answers.end()) {
                    answers.push_back(candidate);
                }
            }
            std::sort(answers.begin(), answers.end());
            if (answers.size() > 2) continue;  // three answers: a fold within a fold
            switch (answers.size()) {
                case 0:
                    ASSERT_EQ(found.kind, civil_kind::skipped);
                    ASSERT_GT(found.pre, found.trans);
                    ASSERT_LE(found.post, found.trans);
                    ASSERT_EQ(zone.to_local(ztime::time_t(found.trans)).tm_utc_offset,
                              found.after.utc_offset);
                    ASSERT_EQ(zone.to_local(ztime::time_t(found.trans - 1)).tm_utc_offset,
                              found.before.utc_offset);
                    ++not_unique;
                    break;
                case 1:
                    ASSERT_EQ(found.kind, civil_kind::unique);
                    ASSERT_EQ(found.pre, answers[0]);
                    break;
                case 2:
                    ASSERT_EQ(found.kind, civil_kind::repeated);
                    ASSERT_EQ(found.pre, answers[0]);
                    ASSERT_EQ(found.post, answers[1]);
                    ASSERT_GT(found.trans, found.pre);
                    ASSERT_LE(found.trans, found.post);
                    ++not_unique;
                    break;
            }
        }
    }
    EXPECT_GT(not_unique, 1000);
}

}  // namespace

// Every system zone's civil lookups and transitions beside cctz's: the kind,
// the three instants and the offsets on either side, at every transition
// plus and minus an hour and at random readings (some with fields out of
// range), and the transitions from every transition and random instants.
// cctz reads the same zone files; it knows the times before 1970 and after
// 2106 that ztime does not, so the readings stay a few days inside the range.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "helpers/system_zones.h"
#include "ztime/ztime.h"

#if ZTIME_TEST_CCTZ
#include <cctz/civil_time.h>
#include <cctz/time_zone.h>
#endif

namespace {

#if ZTIME_TEST_CCTZ

using seconds_point = cctz::time_point<cctz::seconds>;

constexpr std::int64_t RANGE_MARGIN = 4 * 86400;
constexpr std::int64_t FIRST_CHECKED = RANGE_MARGIN;
constexpr std::int64_t LAST_CHECKED = 4294967295 - RANGE_MARGIN;

std::int64_t seconds_of(const seconds_point& point) { return point.time_since_epoch().count(); }

seconds_point point_of(std::int64_t seconds) { return seconds_point(cctz::seconds(seconds)); }

// The zones cctz reads as ztime does: right/ counts leap seconds in its
// readings, which the civil lookup leaves out.
std::vector<std::string> compared_zones() {
    std::vector<std::string> names;
    const std::string prefix = std::string(ztime::testing::SYSTEM_ZONEINFO) + "/";
    for (const std::string& path : ztime::testing::system_zone_files()) {
        std::string name = path.substr(prefix.size());
        if (name.rfind("right/", 0) == 0) continue;
        names.push_back(name);
    }
    return names;
}

// The zone from the system's directory by both; a zone cctz cannot read
// is left out, one ztime cannot read fails.
bool load_both(const std::string& name, ztime::zone& ours, cctz::time_zone& theirs) {
    if (!cctz::load_time_zone(name, &theirs)) return false;
    ztime::zone_result loaded = ours.load_file(name.c_str(), ztime::testing::SYSTEM_ZONEINFO);
    EXPECT_EQ(loaded.status, ztime::zone_status::ok) << name;
    return loaded.status == ztime::zone_status::ok;
}

ztime::tm reading_of(const cctz::civil_second& civil) {
    ztime::tm reading{};
    reading.tm_year = int(civil.year() - 1900);
    reading.tm_mon = civil.month() - 1;
    reading.tm_mday = civil.day();
    reading.tm_hour = civil.hour();
    reading.tm_min = civil.minute();
    reading.tm_sec = civil.second();
    return reading;
}

int offset_at(const cctz::time_zone& zone, std::int64_t seconds) {
    return zone.lookup(point_of(seconds)).offset;
}

struct comparison {
    const std::string& name;
    const ztime::zone& ours;
    const cctz::time_zone& theirs;
    int mismatches = 0;
    int compared = 0;
    int not_unique = 0;

    // One reading, given by its fields (out of range or not).
    void reading(int year, int month, int day, int hour, int minute, int second) {
        cctz::civil_second civil(year, month, day, hour, minute, second);
        ztime::tm fields{};
        fields.tm_year = year - 1900;
        fields.tm_mon = month - 1;
        fields.tm_mday = day;
        fields.tm_hour = hour;
        fields.tm_min = minute;
        fields.tm_sec = second;
        compare(civil, fields);
    }

    void compare(const cctz::civil_second& civil, const ztime::tm& fields) {
        cctz::time_zone::civil_lookup expected = theirs.lookup(civil);
        if (seconds_of(expected.pre) < FIRST_CHECKED || seconds_of(expected.post) > LAST_CHECKED ||
            seconds_of(expected.post) < FIRST_CHECKED || seconds_of(expected.pre) > LAST_CHECKED) {
            return;
        }
        ztime::civil_lookup actual = ours.lookup(fields);
        ++compared;
        if (actual.kind != ztime::civil_kind::unique) ++not_unique;
        bool same =
            int(actual.kind) == int(expected.kind) && actual.pre == seconds_of(expected.pre) &&
            actual.trans == seconds_of(expected.trans) && actual.post == seconds_of(expected.post);
        // The offsets on either side, when there are two sides.
        if (same && actual.kind != ztime::civil_kind::unique) {
            same = actual.before.utc_offset == offset_at(theirs, seconds_of(expected.trans) - 1) &&
                   actual.after.utc_offset == offset_at(theirs, seconds_of(expected.trans));
        }
        if (!same && ++mismatches <= 5) {
            ADD_FAILURE() << name << " "
                          << cctz::format("%Y-%m-%d %H:%M:%S",
                                          cctz::convert(civil, cctz::utc_time_zone()),
                                          cctz::utc_time_zone())
                          << ": kind " << int(actual.kind) << " pre " << actual.pre << " trans "
                          << actual.trans << " post " << actual.post << ", cctz kind "
                          << int(expected.kind) << " pre " << seconds_of(expected.pre) << " trans "
                          << seconds_of(expected.trans) << " post " << seconds_of(expected.post);
        }
    }

    // The local readings around an instant: an hour either side under each
    // offset in force near it, and the minute on each side of the change.
    void around(std::int64_t instant) {
        for (std::int64_t side : {-1, 0}) {
            cctz::civil_second at = cctz::convert(point_of(instant + side), theirs);
            for (int shift : {-3600, -1800, -60, -1, 0, 1, 60, 1800, 3600}) {
                cctz::civil_second civil = at + shift;
                compare(civil, reading_of(civil));
            }
        }
    }
};

TEST(CivilLookupBesideCctz, EveryZoneAtEveryTransitionAndRandomReadings) {
    std::vector<std::string> names = compared_zones();
    if (names.empty()) GTEST_SKIP() << "no system zone files";
    std::mt19937 random(20240331);
    long compared = 0;
    long not_unique = 0;
    for (const std::string& name : names) {
        cctz::time_zone theirs;
        ztime::zone ours;
        if (!load_both(name, ours, theirs)) continue;
        comparison check{name, ours, theirs};
        for (int k = 0; k < ours.transition_count(); ++k) {
            check.around(ours.transition_time(k));
        }
        std::uniform_int_distribution<int> year(1971, 2105);
        for (int i = 0; i < 300; ++i) {
            // Fields inside their ranges, then some outside them.
            int wide = i % 3 == 0 ? 1 : 0;
            check.reading(year(random), int(random() % (wide ? 40 : 12)) + 1 - wide * 10,
                          int(random() % (wide ? 90 : 28)) + 1 - wide * 20,
                          int(random() % (wide ? 60 : 24)) - wide * 10,
                          int(random() % (wide ? 200 : 60)) - wide * 50,
                          int(random() % (wide ? 20000 : 60)) - wide * 5000);
        }
        if (check.mismatches > 0)
            ADD_FAILURE() << name << ": " << check.mismatches << " lookups differ";
        compared += check.compared;
        not_unique += check.not_unique;
    }
    // Enough of every kind was compared for the walk to mean something.
    EXPECT_GT(compared, 100000);
    EXPECT_GT(not_unique, 10000);
}

TEST(CivilLookupBesideCctz, TransitionsFromEveryTransitionAndRandomInstants) {
    std::vector<std::string> names = compared_zones();
    if (names.empty()) GTEST_SKIP() << "no system zone files";
    std::mt19937 random(20241027);
    for (const std::string& name : names) {
        cctz::time_zone theirs;
        ztime::zone ours;
        if (!load_both(name, ours, theirs)) continue;
        std::vector<ztime::time_t> starts;
        for (int k = 0; k < ours.transition_count(); ++k) {
            starts.push_back(ours.transition_time(k));
            starts.push_back(ours.transition_time(k) + 1);
        }
        for (int i = 0; i < 100; ++i) starts.push_back(ztime::time_t(random()));
        int mismatches = 0;
        for (ztime::time_t start : starts) {
            if (start < FIRST_CHECKED || start > LAST_CHECKED) continue;
            for (int forward : {1, 0}) {
                cctz::time_zone::civil_transition expected;
                bool has = forward ? theirs.next_transition(point_of(start), &expected)
                                   : theirs.prev_transition(point_of(start), &expected);
                std::int64_t when = has ? seconds_of(theirs.lookup(expected.to).trans) : 0;
                std::optional<ztime::zone_transition> actual =
                    forward ? ours.next_transition(start) : ours.previous_transition(start);
                // Past the range's ends only ztime's absence is checked.
                if (has && (when < FIRST_CHECKED || when > LAST_CHECKED)) {
                    if (actual &&
                        (actual->instant < FIRST_CHECKED || actual->instant > LAST_CHECKED)) {
                        continue;
                    }
                    if (!actual) continue;
                    has = false;
                }
                bool same = has == actual.has_value() &&
                            (!has || (std::int64_t(actual->instant) == when &&
                                      actual->before.utc_offset == offset_at(theirs, when - 1) &&
                                      actual->after.utc_offset == offset_at(theirs, when)));
                if (!same && ++mismatches <= 5) {
                    ADD_FAILURE() << name << " from " << start << (forward ? " next" : " previous")
                                  << ": " << (actual ? std::to_string(actual->instant) : "none")
                                  << ", cctz " << (has ? std::to_string(when) : "none");
                }
            }
        }
    }
}

#else

TEST(CivilLookupBesideCctz, EveryZoneAtEveryTransitionAndRandomReadings) {
    GTEST_SKIP() << "cctz is not installed (Debian: libcctz-dev)";
}

TEST(CivilLookupBesideCctz, TransitionsFromEveryTransitionAndRandomInstants) {
    GTEST_SKIP() << "cctz is not installed (Debian: libcctz-dev)";
}

#endif

}  // namespace

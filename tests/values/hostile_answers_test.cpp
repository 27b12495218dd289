// The civil lookup and the transitions against to_local on zone files the
// reader takes but no tzdata holds: times out of order, crowded types,
// leap records of any size, extreme footers (support/hostile_zones.h).
// On each: the transitions walked from the start and walked back from the
// end are one list, each a change of what to_local reads, and none is
// missed; the lookup of every instant's reading names that instant, and its
// kind and other instants agree with to_local. 400 drawn files by default;
// set ZTIME_HOSTILE_ZONES for more.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/hostile_zones.h"
#include "support/tzif_writer.h"
#include "ztime/ztime.h"

namespace {

using ztime::civil_kind;
using ztime::time_t;

constexpr time_t LAST = 4294967295u;

bool same_type(const ztime::zone_type& a, const ztime::zone_type& b) {
    return a.utc_offset == b.utc_offset && a.is_dst == b.is_dst &&
           std::strcmp(a.abbrev, b.abbrev) == 0;
}

// What to_local shows of the type in force.
bool reads_as(const ztime::tm& reading, const ztime::zone_type& type) {
    return reading.tm_utc_offset == type.utc_offset && reading.tm_isdst == type.is_dst &&
           std::strcmp(reading.tm_zone_name, type.abbrev) == 0;
}

bool same_fields(const ztime::tm& a, const ztime::tm& b) {
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
           a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

std::string describe(const ztime::tm& r) {
    std::ostringstream text;
    text << r.tm_year + 1900 << "-" << r.tm_mon + 1 << "-" << r.tm_mday << " " << r.tm_hour << ":"
         << r.tm_min << ":" << r.tm_sec << " " << r.tm_zone_name;
    return text.str();
}

// The transitions walked forward from 0 (with one at instant 0 itself, which
// only previous_transition can name) and walked back from the end (with one
// at the last instant, which only next_transition can name).
std::vector<ztime::zone_transition> walked_forward(const ztime::zone& zone) {
    std::vector<ztime::zone_transition> list;
    std::optional<ztime::zone_transition> at_start = zone.previous_transition(1);
    if (at_start && at_start->instant == 0) list.push_back(*at_start);
    for (std::optional<ztime::zone_transition> next = zone.next_transition(0); next;
         next = zone.next_transition(next->instant)) {
        list.push_back(*next);
        if (next->instant == LAST || list.size() > 5000) break;
    }
    return list;
}

std::vector<ztime::zone_transition> walked_back(const ztime::zone& zone) {
    std::vector<ztime::zone_transition> list;
    std::optional<ztime::zone_transition> at_end = zone.next_transition(LAST - 1);
    if (at_end && at_end->instant == LAST) list.push_back(*at_end);
    for (std::optional<ztime::zone_transition> back = zone.previous_transition(LAST); back;
         back = zone.previous_transition(back->instant)) {
        list.insert(list.begin(), *back);
        if (back->instant == 0 || list.size() > 5000) break;
    }
    return list;
}

// Faults found on one zone, the first few described.
struct findings {
    long count = 0;
    std::string first;
    void add(const std::string& what) {
        if (count++ < 3) first += what + "\n";
    }
};

// The instants worth asking about: the ends of the range, each side of
// every transition and leap record, and some drawn at random.
std::vector<time_t> instants_to_ask(const ztime::zone& zone, std::mt19937_64& random) {
    std::vector<time_t> instants = {0, 1, 2, LAST - 1, LAST};
    const auto around = [&](time_t t) {
        for (int d = -2; d <= 1; ++d) instants.push_back(time_t(t + time_t(d)));
    };
    const int count = zone.transition_count();
    for (int k = 0; k < 60 && count > 0; ++k) around(zone.transition_time(int(random() % unsigned(count))));
    for (int k = 0; k < zone.leap_count(); ++k) around(zone.leap(k).leap_time);
    for (int k = 0; k < 40; ++k) instants.push_back(time_t(random()));
    return instants;
}

void check_zone(const ztime::zone& zone, std::uint64_t seed, findings* found) {
    std::mt19937_64 random(seed);
    // One list from either side, each entry a change of what to_local reads.
    const std::vector<ztime::zone_transition> forward = walked_forward(zone);
    const std::vector<ztime::zone_transition> back = walked_back(zone);
    if (forward.size() != back.size()) {
        found->add("forward " + std::to_string(forward.size()) + " transitions, back " +
                   std::to_string(back.size()));
    }
    for (std::size_t k = 0; k < forward.size() && k < back.size(); ++k) {
        if (forward[k].instant != back[k].instant || !same_type(forward[k].before, back[k].before) ||
            !same_type(forward[k].after, back[k].after)) {
            found->add("transition " + std::to_string(k) + " differs: " +
                       std::to_string(forward[k].instant) + " / " + std::to_string(back[k].instant));
            break;
        }
    }
    for (std::size_t k = 0; k < forward.size(); ++k) {
        const ztime::zone_transition& change = forward[k];
        if (k > 0 && forward[k - 1].instant >= change.instant) found->add("transitions out of order");
        if (!reads_as(zone.to_local(change.instant), change.after)) {
            found->add("after-side of " + std::to_string(change.instant) + " is not what to_local reads");
        }
        if (change.instant > 0 && !reads_as(zone.to_local(change.instant - 1), change.before)) {
            found->add("before-side of " + std::to_string(change.instant) + " is not what to_local reads");
        }
        if (same_type(change.before, change.after)) {
            found->add("transition " + std::to_string(change.instant) + " changes nothing");
        }
    }
    for (time_t t : instants_to_ask(zone, random)) {
        const ztime::tm reading = zone.to_local(t);
        // None missed: a change of type at t is the transition before t + 1.
        if (t > 0 && t < LAST) {
            const ztime::tm before = zone.to_local(t - 1);
            const bool changes = before.tm_utc_offset != reading.tm_utc_offset ||
                                 before.tm_isdst != reading.tm_isdst ||
                                 std::strcmp(before.tm_zone_name, reading.tm_zone_name) != 0;
            std::optional<ztime::zone_transition> last = zone.previous_transition(t + 1);
            if (changes != (last && last->instant == t)) {
                found->add("the change at " + std::to_string(t) + (changes ? " is missed" : " is made up"));
            }
        }
        // The lookup of t's reading names t, and what it names reads so.
        const ztime::civil_lookup answer = zone.lookup(reading);
        const std::int64_t instant = t;
        const std::string where = " at " + std::to_string(t) + " (" + describe(reading) + ")";
        switch (answer.kind) {
            case civil_kind::unique:
                if (answer.pre != instant || answer.post != instant || answer.trans != instant) {
                    found->add("unique, but " + std::to_string(answer.pre) + where);
                }
                if (!reads_as(reading, answer.before)) found->add("unique's type" + where);
                break;
            case civil_kind::repeated:
                if (!(answer.pre < answer.trans && answer.trans <= answer.post)) {
                    found->add("repeated out of order" + where);
                }
                if (instant < answer.pre || instant > answer.post) {
                    found->add("repeated without it" + where);
                }
                for (std::int64_t other : {answer.pre, answer.post}) {
                    if (other >= 0 && other <= std::int64_t(LAST) &&
                        !same_fields(zone.to_local(time_t(other)), reading)) {
                        found->add("repeated names " + std::to_string(other) + where);
                    }
                }
                if (answer.pre >= 0 && answer.pre <= std::int64_t(LAST) &&
                    !reads_as(zone.to_local(time_t(answer.pre)), answer.before)) {
                    found->add("repeated's type before" + where);
                }
                if (answer.post >= 0 && answer.post <= std::int64_t(LAST) &&
                    !reads_as(zone.to_local(time_t(answer.post)), answer.after)) {
                    found->add("repeated's type after" + where);
                }
                break;
            case civil_kind::skipped:
                found->add("skipped" + where);
                break;
        }
        // A reading a second past t's that no instant has: a skipped
        // answer names the jump, and its instants do not read it.
        ztime::tm later = reading;
        later.tm_sec += 1;
        const ztime::civil_lookup next = zone.lookup(later);
        if (next.kind == civil_kind::skipped) {
            // (post meets trans only where an inserted second showing a
            // second of its own lies between the two sides.)
            if (!(next.post <= next.trans && next.trans <= next.pre && next.post < next.pre)) {
                found->add("skipped out of order" + where);
            }
            for (std::int64_t other : {next.pre, next.post}) {
                if (other >= 0 && other <= std::int64_t(LAST) && same_fields(zone.to_local(time_t(other)), later)) {
                    found->add("skipped, but " + std::to_string(other) + " reads it" + where);
                }
            }
        }
    }
}

long drawn_zone_count() {
    const char* setting = std::getenv("ZTIME_HOSTILE_ZONES");
    return setting != nullptr ? std::atol(setting) : 400;
}

TEST(HostileAnswers, TransitionsAndLookupsAgreeWithToLocalOnDrawnFiles) {
    auto zone = std::make_unique<ztime::zone>();
    const long wanted = drawn_zone_count();
    long loaded = 0;
    long out_of_order = 0;
    long with_leaps = 0;
    long faulty = 0;
    for (long k = 0; k < wanted; ++k) {
        const std::uint64_t seed = 0x5eed0000u + std::uint64_t(k);
        const ztime::testing::tzif_description description =
            ztime::testing::random_hostile_zone(seed, k % 5 == 0 ? 256 : 12);
        const std::vector<unsigned char> image = ztime::testing::build_tzif(description);
        if (zone->load_image(image.data(), image.size()).status != ztime::zone_status::ok) continue;
        ++loaded;
        bool ascending = true;
        for (int t = 1; t < zone->transition_count(); ++t) {
            ascending &= zone->transition_time(t - 1) <= zone->transition_time(t);
        }
        out_of_order += !ascending;
        with_leaps += zone->leap_count() > 0;
        findings found;
        check_zone(*zone, seed, &found);
        if (found.count > 0 && ++faulty <= 5) {
            ADD_FAILURE() << "drawn zone " << k << " (" << zone->type_count() << " types, "
                          << zone->transition_count() << " transitions, " << zone->leap_count()
                          << " leap records): " << found.count << " faults\n" << found.first;
        }
    }
    std::printf("%ld of %ld drawn zones loaded, %ld out of order, %ld with leap records\n", loaded,
                wanted, out_of_order, with_leaps);
    EXPECT_EQ(faulty, 0);
    // The draws reach what they are for.
    EXPECT_GT(loaded, wanted / 2);
    EXPECT_GT(out_of_order, loaded / 4);
    EXPECT_GT(with_leaps, loaded / 4);
}

TEST(HostileAnswers, TheAttacksClassesAgreeWithToLocal) {
    auto zone = std::make_unique<ztime::zone>();
    for (const ztime::testing::hostile_zone& hostile : ztime::testing::hostile_zones()) {
        SCOPED_TRACE(hostile.name);
        std::vector<unsigned char> image = ztime::testing::build_tzif(hostile.zone);
        if (hostile.slim) image = ztime::testing::slim_form(image);
        ASSERT_EQ(zone->load_image(image.data(), image.size()).status, ztime::zone_status::ok);
        findings found;
        check_zone(*zone, 29, &found);
        EXPECT_EQ(found.count, 0) << found.first;
    }
}

}  // namespace

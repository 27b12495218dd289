// The names the POSIX face hands out keep their text for the life of the
// process: while one thread flips TZ, others compare every name they were
// given (at once and again at the end) under ThreadSanitizer; a name met in
// two zones is kept once; a pool filled by made-up names gives "   " past
// its end and changes nothing it gave before.
#include <gtest/gtest.h>

#include <sys/wait.h>  // waitpid
#include <unistd.h>    // fork

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/environment.h"
#include "posix/kept_names.h"
#include "posix/posix_state.h"

namespace {

constexpr char FILE_ZONE[] = ":America/New_York";
constexpr char STRING_ZONE[] = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr char OTHER_STRING_ZONE[] = "<+0545>-5:45<+0645>,J100,J200";

void use_bundled_zones() {
    const std::string bundled = std::string(ZTIME_SOURCE_DIR) + "/zoneinfo";
    ASSERT_EQ(ztime::putenv(("TZDIR=" + bundled).c_str()), 0);
}

void set_tz(const char* value) { ASSERT_EQ(ztime::putenv((std::string("TZ=") + value).c_str()), 0); }

// Every abbreviation a zone's types name.
std::set<std::string> names_of(const char* value) {
    ztime::zone zone;
    EXPECT_TRUE(zone.load(value, std::string(ZTIME_SOURCE_DIR) + "/zoneinfo")) << value;
    std::set<std::string> names;
    for (int t = 0; t < zone.type_count(); ++t) names.insert(zone.type(t).abbrev);
    return names;
}

TEST(KeptNames, NamesKeepTheirTextWhileAnotherThreadFlipsTz) {
    use_bundled_zones();
    std::set<std::string> valid = names_of(FILE_ZONE);
    for (const char* value : {STRING_ZONE, OTHER_STRING_ZONE}) {
        const std::set<std::string> more = names_of(value);
        valid.insert(more.begin(), more.end());
    }
    set_tz(FILE_ZONE);
    ztime::tzset();

    constexpr int READERS = 6;
    constexpr int FLIPS = 300;
    constexpr long MIN_NAMES_SEEN = 1000;
    std::atomic<bool> flipping{true};
    std::atomic<long> wrong{0};
    std::atomic<long> changed{0};
    std::atomic<long> names_seen{0};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        const char* zones[] = {STRING_ZONE, FILE_ZONE, OTHER_STRING_ZONE};
        // At least FLIPS selections, and on until the readers have been given
        // enough names to judge, however slowly they run (a sanitizer, two
        // busy cores).
        for (int round = 0; round < FLIPS || names_seen.load() < 2 * MIN_NAMES_SEEN; ++round) {
            set_tz(zones[round % 3]);
            // Half the selections through tzset, half through the readers'
            // own localtime and mktime.
            if (round % 2 == 0) ztime::tzset();
            std::this_thread::yield();
        }
        flipping = false;
    });
    for (int r = 0; r < READERS; ++r) {
        threads.emplace_back([&, r] {
            // A name given, with the text it had then.
            std::vector<std::pair<const char*, std::string>> given;
            // where: which call gave it (1 localtime_r, 2 localtime, 3
            // mktime, 4 tzname).
            const auto check = [&](const char* name, int where) {
                ++names_seen;
                if (name == nullptr || valid.count(name) == 0) {
                    if (++wrong <= 3) ADD_FAILURE() << "name " << (name ? name : "(null)") << " from " << where;
                    return;
                }
                if (given.size() < 4000) given.emplace_back(name, name);
            };
            for (ztime::time_t instant = ztime::time_t(r) * 7919u; flipping.load();
                 instant += 86400u * 7 + 3607u) {
                ztime::tm local{};
                if (ztime::localtime_r(&instant, &local) != nullptr) check(local.tm_zone_name, 1);
                // localtime's static result is every thread's: one reader
                // alone takes it (and selects when TZ changed).
                if (r == 0) {
                    const ztime::tm* shared = ztime::localtime(&instant);
                    if (shared != nullptr) check(shared->tm_zone_name, 2);
                }
                ztime::tm asked = local;
                asked.tm_isdst = -1;
                if (ztime::mktime(&asked) != ztime::FAILURE_INSTANT) check(asked.tm_zone_name, 3);
                check(__atomic_load_n(&ztime::tzname[instant % 2], __ATOMIC_ACQUIRE), 4);
                // Names given a while ago still read as they did.
                for (std::size_t k = 0; k < given.size(); k += 97) {
                    if (given[k].second != given[k].first) ++changed;
                }
            }
            for (const auto& name : given) {
                if (name.second != name.first) ++changed;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0) << "of " << names_seen.load();
    EXPECT_EQ(changed.load(), 0);
    EXPECT_GE(names_seen.load(), 2 * MIN_NAMES_SEEN);
}

TEST(KeptNames, ANameMetInTwoZonesIsKeptOnce) {
    use_bundled_zones();
    set_tz("EST5EDT,M3.2.0,M11.1.0");
    ztime::tzset();
    const char* first = ztime::tzname[0];
    set_tz(FILE_ZONE);
    ztime::tzset();
    EXPECT_STREQ(ztime::tzname[0], "EST");
    EXPECT_EQ(ztime::tzname[0], first);
    ztime::time_t winter = 1357016400;
    ztime::tm local{};
    ASSERT_NE(ztime::localtime_r(&winter, &local), nullptr);
    EXPECT_EQ(local.tm_zone_name, first);
}

// Made-up names fill the pool; the names handed out before keep their
// text, and a new name past the end reads as tzname's placeholder.
void fill_the_pool() {
    use_bundled_zones();
    set_tz(FILE_ZONE);
    ztime::tzset();
    const ztime::time_t summer = 1372780800;
    ztime::tm before{};
    ASSERT_NE(ztime::localtime_r(&summer, &before), nullptr);
    ASSERT_STREQ(before.tm_zone_name, "EDT");
    const char* kept_daylight = before.tm_zone_name;

    // Names of seven bytes with the NUL: the pool's 4096 bytes end within
    // 600 of them.
    int past_end_at = -1;
    for (int k = 0; k < 700 && past_end_at < 0; ++k) {
        char value[32];
        std::snprintf(value, sizeof value, "<N%05d>3", k);
        set_tz(value);
        ztime::tzset();
        ztime::tm local{};
        ASSERT_NE(ztime::localtime_r(&summer, &local), nullptr);
        EXPECT_EQ(local.tm_utc_offset, -10800) << value;
        char expected[8];
        std::snprintf(expected, sizeof expected, "N%05d", k);
        if (std::strcmp(local.tm_zone_name, expected) != 0) {
            EXPECT_STREQ(local.tm_zone_name, "   ") << value;
            EXPECT_STREQ(ztime::tzname[0], "   ");
            past_end_at = k;
        }
    }
    EXPECT_GT(past_end_at, 500);
    EXPECT_LT(past_end_at, 600);
    EXPECT_STREQ(kept_daylight, "EDT");
    // A name kept before the end is still given, and the same text.
    set_tz(FILE_ZONE);
    ztime::tzset();
    ztime::tm again{};
    ASSERT_NE(ztime::localtime_r(&summer, &again), nullptr);
    EXPECT_EQ(again.tm_zone_name, kept_daylight);
}

// In a process of its own, forked (no program is run again, so it works
// under an emulator too): a full pool would give every later test of the
// same process "   " for names it never met.
TEST(KeptNames, APoolFilledByMadeUpNamesGivesThePlaceholderPastItsEnd) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        fill_the_pool();
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child's failures are printed above";
}

}  // namespace

// The POSIX face on many threads: with TZ fixed, every reentrant function
// reads on eight threads as on one; with a thread flipping TZ between a
// zone file and a TZ string, every conversion on seven others reads as one
// of the two zones; and the first conversions of a fresh process race
// (the UTC rules' first load, the first selection). Built under
// ThreadSanitizer by `scripts/run-tests tsan`, which also shows that none
// of it is a data race.
#include <gtest/gtest.h>

#include <stdlib.h>  // setenv
#include <unistd.h>  // readlink

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/environment.h"
#include "posix/posix_state.h"

namespace {

constexpr int THREAD_COUNT = 8;
constexpr char FILE_ZONE[] = ":America/New_York";
constexpr char STRING_ZONE[] = "CET-1CEST,M3.5.0,M10.5.0/3";

void use_bundled_zones() {
    const std::string bundled = std::string(ZTIME_SOURCE_DIR) + "/zoneinfo";
    ASSERT_EQ(ztime::putenv(("TZDIR=" + bundled).c_str()), 0);
}

void set_tz(const char* value) { ASSERT_EQ(ztime::putenv((std::string("TZ=") + value).c_str()), 0); }

// Transitions of both zones and instants at random over the whole range.
std::vector<ztime::time_t> sample_instants(std::size_t count) {
    std::vector<ztime::time_t> instants;
    ztime::zone zone;
    zone.load(FILE_ZONE);
    for (int k = 0; k < zone.transition_count() && instants.size() < count / 4; k += 3) {
        instants.push_back(zone.transition_time(k));
        instants.push_back(zone.transition_time(k) - 1);
    }
    std::mt19937 random(20261225);
    while (instants.size() < count) instants.push_back(random());
    return instants;
}

// Everything but the name (kept_names_test compares those); the offset and
// flag tell the type.
std::string fields_of(const ztime::tm* record) {
    if (record == nullptr) return "null";
    char text[96];
    std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d w%d y%d dst%d off%d", record->tm_year,
                  record->tm_mon, record->tm_mday, record->tm_hour, record->tm_min,
                  record->tm_sec, record->tm_wday, record->tm_yday, record->tm_isdst,
                  record->tm_utc_offset);
    return text;
}

// What the reentrant functions give for one instant under the zone in
// force, TZ unchanged.
struct fixed_zone_reading {
    std::string local;      // localtime_r, formatted by strftime with %s and %Z
    std::string utc;        // gmtime_r, likewise
    std::string line;       // ctime_r
    std::string asc;        // asctime_r of the local reading
    ztime::time_t found[3];  // mktime of the reading half an hour on, each flag
    std::string rewritten[3];
};

fixed_zone_reading read_fixed(ztime::time_t instant) {
    fixed_zone_reading result{};
    ztime::tm local{};
    ztime::tm utc{};
    char text[128];
    char line[26];
    const char* format = "%Y-%m-%d %H:%M:%S %Z %z %j %s %-d %c";
    if (ztime::localtime_r(&instant, &local) != nullptr &&
        ztime::strftime(text, sizeof text, format, &local) != 0) {
        result.local = text;
    }
    if (ztime::gmtime_r(&instant, &utc) != nullptr &&
        ztime::strftime(text, sizeof text, "%F %T %Z %j %-d", &utc) != 0) {
        result.utc = text;
    }
    result.line = ztime::ctime_r(&instant, line) != nullptr ? line : "null";
    result.asc = ztime::asctime_r(&local, line) != nullptr ? line : "null";
    for (int is_dst = -1; is_dst <= 1; ++is_dst) {
        ztime::tm wanted = local;
        wanted.tm_min += 30;
        wanted.tm_isdst = is_dst;
        result.found[is_dst + 1] = ztime::mktime(&wanted);
        result.rewritten[is_dst + 1] = fields_of(&wanted);
    }
    return result;
}

bool operator==(const fixed_zone_reading& a, const fixed_zone_reading& b) {
    for (int k = 0; k < 3; ++k) {
        if (a.found[k] != b.found[k] || a.rewritten[k] != b.rewritten[k]) return false;
    }
    return a.local == b.local && a.utc == b.utc && a.line == b.line && a.asc == b.asc;
}

// Starts count threads at once on work(thread index) and joins them.
template <typename Work>
void run_together(int count, Work work) {
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < count; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < count) std::this_thread::yield();
            work(t);
        });
    }
    for (std::thread& thread : threads) thread.join();
}

TEST(PosixThreads, EightThreadsReadAsOneWithTzFixed) {
    use_bundled_zones();
    set_tz(FILE_ZONE);
    ztime::tzset();
    const std::vector<ztime::time_t> instants = sample_instants(1500);
    std::vector<fixed_zone_reading> expected;
    for (ztime::time_t instant : instants) expected.push_back(read_fixed(instant));
    const std::string names_before = std::string(ztime::tzname[0]) + "/" + ztime::tzname[1];

    std::atomic<long> differences{0};
    run_together(THREAD_COUNT, [&](int t) {
        const std::size_t count = instants.size();
        for (std::size_t i = 0; i < count; ++i) {
            // From its own starting point, so threads meet on the same instants.
            const std::size_t index = (i + std::size_t(t) * count / THREAD_COUNT) % count;
            if (!(read_fixed(instants[index]) == expected[index])) ++differences;
            // The public tzset with TZ unchanged: it rebuilds nothing.
            if (i % 64 == 0) ztime::tzset();
        }
    });
    EXPECT_EQ(differences.load(), 0);
    EXPECT_EQ(std::string(ztime::tzname[0]) + "/" + ztime::tzname[1], names_before);
}

// Readings of one zone, for instants, and mktime's answers to them.
struct zone_answers {
    std::vector<std::string> local;
    std::vector<std::string> line;
    std::vector<ztime::time_t> found;
    std::vector<std::string> rewritten;
};

// wanted[i] is the reading the mktime threads ask for: the file zone's
// reading of instants[i] half an hour on, tm_isdst -1.
zone_answers answers_under(const char* value, const std::vector<ztime::time_t>& instants,
                           const std::vector<ztime::tm>& wanted) {
    set_tz(value);
    ztime::tzset();
    zone_answers answers;
    for (std::size_t i = 0; i < instants.size(); ++i) {
        ztime::tm local{};
        answers.local.push_back(fields_of(ztime::localtime_r(&instants[i], &local)));
        char line[26];
        answers.line.push_back(ztime::ctime_r(&instants[i], line) != nullptr ? line : "null");
        ztime::tm asked = wanted[i];
        answers.found.push_back(ztime::mktime(&asked));
        answers.rewritten.push_back(fields_of(&asked));
    }
    return answers;
}

TEST(PosixThreads, SevenThreadsConvertWhileOneFlipsTz) {
    use_bundled_zones();
    const std::vector<ztime::time_t> instants = sample_instants(600);
    std::vector<ztime::tm> wanted;
    set_tz(FILE_ZONE);
    ztime::tzset();
    for (ztime::time_t instant : instants) {
        ztime::tm local{};
        ztime::localtime_r(&instant, &local);
        local.tm_min += 30;
        local.tm_isdst = -1;
        wanted.push_back(local);
    }
    const zone_answers from_file = answers_under(FILE_ZONE, instants, wanted);
    const zone_answers from_string = answers_under(STRING_ZONE, instants, wanted);
    ASSERT_NE(from_file.local, from_string.local);

    std::atomic<bool> flipping{true};
    std::atomic<long> conversions{0};
    std::atomic<long> differences{0};
    std::atomic<long> flips{0};
    run_together(THREAD_COUNT, [&](int t) {
        if (t == 0) {
            // Through putenv and the public tzset, and through putenv alone,
            // so that the converters' mktime makes the selection.
            for (int round = 0; round < 400; ++round) {
                set_tz(round % 2 == 0 ? STRING_ZONE : FILE_ZONE);
                if (round % 4 < 2) ztime::tzset();
                ++flips;
                std::this_thread::yield();
            }
            flipping = false;
            return;
        }
        const std::size_t count = instants.size();
        for (std::size_t pass = 0; flipping.load() || pass < 2; ++pass) {
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t index = (i + std::size_t(t) * count / THREAD_COUNT) % count;
                ztime::tm local{};
                const std::string reading = fields_of(ztime::localtime_r(&instants[index], &local));
                char line[26];
                const std::string text = ztime::ctime_r(&instants[index], line) ? line : "null";
                ztime::tm asked = wanted[index];
                const ztime::time_t found = ztime::mktime(&asked);
                const std::string rewritten = fields_of(&asked);
                // Each call on its own reads one zone or the other, whole.
                const bool local_ok =
                    reading == from_file.local[index] || reading == from_string.local[index];
                const bool line_ok =
                    text == from_file.line[index] || text == from_string.line[index];
                const bool found_ok = (found == from_file.found[index] &&
                                       rewritten == from_file.rewritten[index]) ||
                                      (found == from_string.found[index] &&
                                       rewritten == from_string.rewritten[index]);
                if (!local_ok || !line_ok || !found_ok) ++differences;
                ++conversions;
            }
        }
    });
    EXPECT_EQ(differences.load(), 0) << "of " << conversions.load();
    EXPECT_EQ(flips.load(), 400);

    // The last value is the file zone's: once every thread is done, the
    // zone in force, tzname and the readings are its.
    ztime::tm local{};
    EXPECT_EQ(fields_of(ztime::localtime(&instants[0])), from_file.local[0]);
    ztime::tzset();
    EXPECT_EQ(fields_of(ztime::localtime_r(&instants[1], &local)), from_file.local[1]);
    EXPECT_STREQ(ztime::tzname[0], "EST");
    EXPECT_STREQ(ztime::tzname[1], "EDT");
}

int claimed_slots() {
    int claimed = 0;
    for (const ztime::reader_slot& slot : ztime::reader_slots) claimed += slot.claimed.load();
    return claimed;
}

// More threads than slots: those without one convert under the lock, and
// read the same; a thread's slot goes back when it ends, so the next crowd
// finds them all free again.
TEST(PosixThreads, MoreThreadsThanSlotsReadAsOne) {
    use_bundled_zones();
    set_tz(FILE_ZONE);
    ztime::tzset();
    const std::vector<ztime::time_t> instants = sample_instants(40);
    std::vector<fixed_zone_reading> expected;
    for (ztime::time_t instant : instants) expected.push_back(read_fixed(instant));
    const int before = claimed_slots();  // this thread's, when it has converted
    constexpr int CROWD = ztime::READER_SLOTS + 8;
    for (int crowd = 0; crowd < 2; ++crowd) {
        SCOPED_TRACE(crowd);
        std::atomic<long> differences{0};
        std::atomic<int> converted{0};
        std::atomic<int> claimed_meanwhile{-1};
        run_together(CROWD, [&](int t) {
            for (std::size_t i = 0; i < instants.size(); ++i) {
                const std::size_t index = (i + std::size_t(t)) % instants.size();
                if (!(read_fixed(instants[index]) == expected[index])) ++differences;
                if (i == 0) {
                    // Every thread has converted once, and the slots are
                    // counted, before any goes on (and may end).
                    ++converted;
                    while (converted.load() < CROWD) std::this_thread::yield();
                    if (t == 0) claimed_meanwhile = claimed_slots();
                    while (claimed_meanwhile.load() < 0) std::this_thread::yield();
                }
            }
        });
        EXPECT_EQ(differences.load(), 0);
        EXPECT_EQ(claimed_meanwhile.load(), ztime::READER_SLOTS) << "every slot taken";
        EXPECT_EQ(claimed_slots(), before) << "slots given back as their threads ended";
    }
}

// ---- A fresh process ---------------------------------------------------------

constexpr char FRESH_CHILD[] = "ZTIME_TEST_FRESH_CHILD";

// The first calls of the process, made by eight threads at once: the UTC
// rules' lazy load, the first selection (through mktime's internal tzset
// and the public one), the first claims of reader slots. Each thread's
// readings are checked against those of the same calls made afterwards on
// one thread.
void race_first_conversions() {
    ASSERT_EQ(ztime::utc_rules_loaded.load(), 0) << "not a fresh process";
    ASSERT_EQ(ztime::local_source.load(), 0) << "not a fresh process";
    use_bundled_zones();
    set_tz(FILE_ZONE);
    const ztime::time_t instants[] = {1372780800, 1383458399, 1383458400, 4000000000u};
    std::vector<std::string> got(THREAD_COUNT);
    auto work = [&](int t) {
        std::string seen;
        if (t % 2 == 1) ztime::tzset();
        for (ztime::time_t instant : instants) {
            ztime::tm utc{};
            ztime::tm record{};
            record.tm_year = 113;
            record.tm_mday = 1 + t;
            record.tm_hour = 12;
            record.tm_isdst = -1;
            const ztime::time_t found = ztime::mktime(&record);
            ztime::tm local{};
            char line[26];
            seen += fields_of(ztime::gmtime_r(&instant, &utc)) + "|" +
                    fields_of(ztime::localtime_r(&instant, &local)) + "|" +
                    std::to_string(found) + fields_of(&record) + "|" +
                    (ztime::ctime_r(&instant, line) ? line : "null");
        }
        got[std::size_t(t)] = seen;
    };
    run_together(THREAD_COUNT, [&](int t) { work(t); });
    const std::vector<std::string> raced = got;
    for (int t = 0; t < THREAD_COUNT; ++t) work(t);
    for (int t = 0; t < THREAD_COUNT; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(raced[std::size_t(t)], got[std::size_t(t)]);
    }
    EXPECT_STREQ(ztime::tzname[0], "EST");
    EXPECT_STREQ(ztime::tzname[1], "EDT");
}

// Runs in a process of its own: ctest starts one per test, and a run of the
// whole binary starts this test again as a child with only it selected.
TEST(PosixThreadsFreshProcess, FirstConversionsRace) {
    if (std::getenv(FRESH_CHILD) != nullptr ||
        (ztime::local_source.load() == 0 && ztime::utc_rules_loaded.load() == 0)) {
        race_first_conversions();
        return;
    }
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    ASSERT_EQ(::setenv(FRESH_CHILD, "1", 1), 0);
    const std::string command = std::string("'") + self +
                                "' --gtest_filter=PosixThreadsFreshProcess.FirstConversionsRace";
    const int status = std::system(command.c_str());
    ::unsetenv(FRESH_CHILD);
    EXPECT_EQ(status, 0);
}

}  // namespace

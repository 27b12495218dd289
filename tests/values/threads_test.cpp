// Zone values shared by eight threads: every conversion, both ways, and
// every formatted text reads as in a single-threaded run. Built under
// ThreadSanitizer by `scripts/run-tests tsan`, which then also proves that
// nothing is written behind the callers' backs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/environment.h"
#include "zone/local_reading.h"
#include "ztime/ztime.h"

namespace {

constexpr int THREAD_COUNT = 8;
constexpr int INSTANTS_PER_ZONE = 3000;

// What one zone gives for one instant: the reading formatted with every
// field, and the instant found back from the reading under each flag.
struct expectation {
    std::string text;
    ztime::time_t found[3];
};

expectation work(const ztime::zone& zone, ztime::time_t instant) {
    expectation result{};
    ztime::tm reading;
    if (zone.to_local(instant, &reading) == nullptr) return result;
    char text[128];
    zone.format(text, sizeof text, "%Y-%m-%d %H:%M:%S %Z %z wday %w yday %j %s", &reading);
    result.text = text;
    for (int is_dst = -1; is_dst <= 1; ++is_dst) {
        ztime::tm wanted = reading;
        wanted.tm_isdst = is_dst;
        wanted.tm_min += 30;
        result.found[is_dst + 1] = zone.to_instant(&wanted);
    }
    return result;
}

TEST(ZoneValueThreads, EightThreadsReadAsOne) {
    const std::string bundled = std::string(ZTIME_SOURCE_DIR) + "/zoneinfo";
    ASSERT_EQ(ztime::putenv(("TZDIR=" + bundled).c_str()), 0);
    std::ifstream file(bundled + "/America/Los_Angeles", std::ios::binary);
    std::vector<unsigned char> image{std::istreambuf_iterator<char>(file), {}};

    // Loaded before the threads start: a load writes its zone.
    std::vector<ztime::zone> zones(4);
    ASSERT_EQ(zones[0].load(":America/New_York").status, ztime::zone_status::ok);
    ASSERT_EQ(zones[1].load_image(image.data(), image.size()).status, ztime::zone_status::ok);
    ASSERT_EQ(zones[2].load_tz_string("CET-1CEST,M3.5.0,M10.5.0/3").status,
              ztime::zone_status::ok);
    ASSERT_EQ(zones[3].load("AEST-10AEDT,M10.1.0,M4.1.0/3").status, ztime::zone_status::ok);

    std::mt19937 random(20130310);
    std::vector<ztime::time_t> instants;
    for (const ztime::zone& zone : zones) {
        for (int k = 0; k < zone.transition_count(); ++k) instants.push_back(zone.transition_time(k));
    }
    while (instants.size() < std::size_t(INSTANTS_PER_ZONE)) instants.push_back(random());

    std::vector<std::vector<expectation>> expected(zones.size());
    for (std::size_t z = 0; z < zones.size(); ++z) {
        for (ztime::time_t instant : instants) expected[z].push_back(work(zones[z], instant));
    }

    std::atomic<long> differences{0};
    std::atomic<long> checked{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREAD_COUNT; ++t) {
        threads.emplace_back([&, t] {
            // Each thread walks the same work from its own starting point,
            // so threads meet on the same zone at the same time.
            std::size_t count = instants.size();
            for (std::size_t i = 0; i < count; ++i) {
                std::size_t index = (i + std::size_t(t) * count / THREAD_COUNT) % count;
                for (std::size_t z = 0; z < zones.size(); ++z) {
                    expectation got = work(zones[z], instants[index]);
                    const expectation& want = expected[z][index];
                    if (got.text != want.text ||
                        std::memcmp(got.found, want.found, sizeof got.found) != 0) {
                        ++differences;
                    }
                    ++checked;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(differences.load(), 0);
    EXPECT_EQ(checked.load(), long(THREAD_COUNT) * long(instants.size()) * long(zones.size()));
}

}  // namespace

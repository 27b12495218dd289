// zone_cache: each name loaded once and handed out afterwards, its limits
// (capacity, failed loads, a file replaced on disk, long names), and finds
// on many threads at once (under ThreadSanitizer with `run-tests tsan`).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/environment.h"
#include "support/tzif_writer.h"
#include "ztime/ztime.h"

namespace {

using ztime::testing::build_tzif;
using ztime::testing::scoped_zone_dir;
using ztime::testing::tzif_description;

tzif_description fixed_zone(int offset, const char* abbrev) {
    tzif_description zone;
    zone.types = {{offset, 0, abbrev}};
    return zone;
}

int offset_at_noon(const ztime::zone& zone) {
    ztime::tm reading{};
    EXPECT_NE(zone.to_local(1700000000, &reading), nullptr);
    return int(reading.tm_utc_offset);
}

class ZoneCache : public ::testing::Test {
protected:
    void SetUp() override {
        zones.write("Fix/East", build_tzif(fixed_zone(3600, "EAS")));
        zones.write("Fix/West", build_tzif(fixed_zone(-7200, "WES")));
        zones.write("Fix/Far", build_tzif(fixed_zone(36000, "FAR")));
        ASSERT_EQ(ztime::putenv(("TZDIR=" + zones.path()).c_str()), 0);
    }

    scoped_zone_dir zones;
};

TEST_F(ZoneCache, LoadsANameOnceAndHandsItOutAfterwards) {
    auto cache = std::make_unique<ztime::zone_cache<8>>();
    struct row {
        const char* name;
        int offset;
    };
    // The empty name is UTC, as the empty TZ value is.
    const row rows[] = {{"Fix/East", 3600}, {":Fix/West", -7200}, {"JST-9", 32400}, {"", 0}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const ztime::zone* first = cache->find(r.name);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(offset_at_noon(*first), r.offset);
        EXPECT_STREQ(first->name(), r.name);
        EXPECT_EQ(cache->find(r.name), first);
        EXPECT_EQ(cache->find(std::string(r.name)), first);
        EXPECT_EQ(cache->find(std::string_view(r.name)), first);
    }
    EXPECT_FALSE(cache->full());
}

TEST_F(ZoneCache, ItsLimits) {
    auto cache = std::make_unique<ztime::zone_cache<2>>();
    // A failed load is said and not kept: it takes no entry.
    ztime::zone_result result;
    EXPECT_EQ(cache->find("Fix/Missing", &result), nullptr);
    EXPECT_EQ(result.status, ztime::zone_status::tz_string_refused);
    EXPECT_EQ(result.file_status, ztime::zone_status::not_found);
    EXPECT_EQ(cache->find(std::string(ztime::ZONE_NAME_SIZE, 'A'), &result), nullptr);
    EXPECT_EQ(result.status, ztime::zone_status::text_refused);

    const ztime::zone* east = cache->find("Fix/East");
    const ztime::zone* west = cache->find("Fix/West");
    ASSERT_NE(east, nullptr);
    ASSERT_NE(west, nullptr);
    EXPECT_TRUE(cache->full());
    // Full: a new name is not loaded, the kept ones stay.
    result.status = ztime::zone_status::not_found;
    EXPECT_EQ(cache->find("Fix/Far", &result), nullptr);
    EXPECT_EQ(result.status, ztime::zone_status::ok);
    EXPECT_EQ(result.path[0], '\0');
    EXPECT_EQ(cache->find("Fix/East"), east);
    EXPECT_EQ(cache->find("Fix/West"), west);

    // A file replaced on disk is not read again: the kept zone stays.
    zones.write("Fix/East", build_tzif(fixed_zone(7200, "EAT")));
    EXPECT_EQ(cache->find("Fix/East"), east);
    EXPECT_EQ(offset_at_noon(*east), 3600);
}

TEST_F(ZoneCache, FindsOnManyThreads) {
    auto cache = std::make_unique<ztime::zone_cache<8>>();
    const char* const names[] = {"Fix/East", "Fix/West", "Fix/Far", "UTC0", "EST5EDT,M3.2.0,M11.1.0"};
    constexpr int THREADS = 8;
    std::vector<std::vector<const ztime::zone*>> seen(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int k = 0; k < 2000; ++k) {
                const ztime::zone* zone = cache->find(names[(k + t) % 5]);
                if (k < 5) seen[std::size_t(t)].push_back(zone);
                if (zone != nullptr) offset_at_noon(*zone);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Every thread was handed the one kept zone of each name.
    for (int t = 0; t < THREADS; ++t) {
        for (int k = 0; k < 5; ++k) {
            const ztime::zone* kept = cache->find(names[(k + t) % 5]);
            ASSERT_NE(kept, nullptr);
            EXPECT_EQ(seen[std::size_t(t)][std::size_t(k)], kept);
        }
    }
}

}  // namespace

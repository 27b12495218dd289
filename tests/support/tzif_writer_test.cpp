// The fixture writer: what the reader's tests take on trust.
#include "support/tzif_writer.h"

#include <gtest/gtest.h>

#include <stdlib.h>  // setenv, unsetenv

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

using ztime::testing::build_tzif;
using ztime::testing::tzif_description;

std::uint64_t be(const std::vector<unsigned char>& image, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        value = value << 8 | image.at(at + std::size_t(i));
    }
    return value;
}

std::int32_t be32(const std::vector<unsigned char>& image, std::size_t at) {
    return static_cast<std::int32_t>(be(image, at, 4));
}

// A zone with a change before 1901 and one after 2038, which only 64-bit
// times can hold, and a leap record likewise.
tzif_description two_eras() {
    tzif_description zone;
    zone.version = '2';
    zone.types = {{3600, 0, "AAA"}, {7200, 1, "BBB"}};
    zone.transitions = {{-3000000000, 0}, {1000000000, 1}, {4000000000, 0}};
    zone.leaps = {{78796800, 1}, {5000000000, 2}};
    zone.is_std = {0, 0};
    zone.is_ut = {0, 0};
    zone.footer = "CCC-3";
    return zone;
}

// Sections sized from the counts of the header at `header`, as a reader
// following RFC 8536 sizes them.
std::size_t block_end(const std::vector<unsigned char>& image, std::size_t header,
                      std::size_t time_size) {
    const std::size_t isutcnt = std::size_t(be32(image, header + 20));
    const std::size_t isstdcnt = std::size_t(be32(image, header + 24));
    const std::size_t leapcnt = std::size_t(be32(image, header + 28));
    const std::size_t timecnt = std::size_t(be32(image, header + 32));
    const std::size_t typecnt = std::size_t(be32(image, header + 36));
    const std::size_t charcnt = std::size_t(be32(image, header + 40));
    return header + 44 + timecnt * (time_size + 1) + typecnt * 6 + charcnt +
           leapcnt * (time_size + 4) + isstdcnt + isutcnt;
}

TEST(TzifWriter, SecondBlockAndFooterWhereRfc8536PutsThem) {
    const std::vector<unsigned char> image = build_tzif(two_eras());

    // The first block keeps what fits in 32 bits.
    EXPECT_EQ(image[4], '2');
    EXPECT_EQ(be32(image, 32), 1);  // timecnt
    EXPECT_EQ(be32(image, 28), 1);  // leapcnt
    EXPECT_EQ(be32(image, 44), 1000000000);

    const std::size_t second = block_end(image, 0, 4);
    EXPECT_EQ(std::string(image.begin() + long(second), image.begin() + long(second) + 5),
              "TZif2");
    EXPECT_EQ(be32(image, second + 32), 3);
    EXPECT_EQ(be32(image, second + 28), 2);
    const std::size_t times = second + 44;
    EXPECT_EQ(static_cast<std::int64_t>(be(image, times, 8)), -3000000000);
    EXPECT_EQ(static_cast<std::int64_t>(be(image, times + 16, 8)), 4000000000);
    const std::size_t leaps = times + 3 * 9 + 2 * 6 + 8;
    EXPECT_EQ(static_cast<std::int64_t>(be(image, leaps + 12, 8)), 5000000000);
    EXPECT_EQ(be32(image, leaps + 20), 2);

    const std::size_t footer = block_end(image, second, 8);
    EXPECT_EQ(std::string(image.begin() + long(footer), image.end()), "\nCCC-3\n");
}

// The host C library is an independent reader: it takes the 64-bit block
// and applies the footer after the last transition.
TEST(TzifWriter, HostLibraryReadsSecondBlockAndFooter) {
    if (sizeof(std::time_t) < 8) {
        GTEST_SKIP() << "the host's time_t cannot hold instants past 2038";
    }
    tzif_description zone = two_eras();
    zone.leaps.clear();  // the host would count them into local time
    ztime::testing::scoped_zone_dir zones;
    const std::string path = zones.write("Test/Two_Eras", build_tzif(zone));

    struct row {
        std::int64_t instant;
        const char* zone_and_offset;
    };
    const row rows[] = {
        {-2000000000, "AAA +0100"},
        {1000000000, "BBB +0200"},
        {3999999999, "BBB +0200"},  // a version-1 reader sees the footer here
        {4000000001, "CCC +0300"},
    };
    ASSERT_EQ(setenv("TZ", (":" + path).c_str(), 1), 0);
    tzset();
    for (const row& r : rows) {
        SCOPED_TRACE(r.instant);
        const auto host_time = static_cast<std::time_t>(r.instant);
        std::tm local{};
        ASSERT_NE(localtime_r(&host_time, &local), nullptr);
        char text[32];
        std::strftime(text, sizeof text, "%Z %z", &local);
        EXPECT_STREQ(text, r.zone_and_offset);
    }
    unsetenv("TZ");
    tzset();
}

TEST(TzifWriter, DesignationIndices) {
    struct row {
        const char* name;
        std::vector<ztime::testing::tzif_type> types;
        std::optional<std::string> designations;
        std::string text;
        std::vector<int> indices;
    };
    using namespace std::string_literals;
    const row rows[] = {
        {"shared entries", {{0, 0, "EST"}, {0, 1, "EDT"}, {0, 0, "EST"}}, {}, "EST\0EDT\0"s,
         {0, 4, 0}},
        // "EST" inside "CEST" is not an entry of its own.
        {"whole entries only", {{0, 1, "CEST"}, {0, 0, "EST"}}, "CEST\0EST\0"s, "CEST\0EST\0"s,
         {0, 5}},
        {"explicit index past the text", {{0, 0, "EST", 9}}, {}, "EST\0"s, {9}},
        {"empty abbreviation", {{0, 0, ""}}, {}, "\0"s, {0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        tzif_description zone;
        zone.types = r.types;
        zone.designations = r.designations;
        const std::vector<unsigned char> image = build_tzif(zone);
        const std::size_t types = 44;
        const std::size_t text = types + 6 * r.types.size();
        ASSERT_EQ(be32(image, 40), std::int32_t(r.text.size()));
        EXPECT_EQ(std::string(image.begin() + long(text), image.end()), r.text);
        for (std::size_t i = 0; i < r.indices.size(); ++i) {
            EXPECT_EQ(image[types + 6 * i + 5], r.indices[i]) << "type " << i;
        }
    }
}

}  // namespace

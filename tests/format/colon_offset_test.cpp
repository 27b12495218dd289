// %:z: the offset with a colon where a zone value formats (its format and
// batch_format), while the POSIX strftime keeps printing ":z" as it always
// has, alone and between plain text, at every room around its length.
#include <gtest/gtest.h>

#include <string>

#include "format_cases.h"
#include "ztime/ztime.h"

namespace {

using ztime::testing::reference_record;

struct offset_row {
    int offset;
    const char* text;
};

// Seconds of an offset are dropped, as %z drops them.
const offset_row OFFSETS[] = {{-18000, "-05:00"}, {3600, "+01:00"},  {19800, "+05:30"},
                              {0, "+00:00"},      {-2670, "-00:44"}, {-12600, "-03:30"}};

TEST(ColonOffset, TheZoneFacePrintsTheOffsetWithAColon) {
    const ztime::zone zone;
    for (const offset_row& row : OFFSETS) {
        SCOPED_TRACE(row.text);
        ztime::tm record = reference_record();
        record.tm_utc_offset = row.offset;
        char text[64];
        const std::string offset = row.text;
        const std::string cases[][2] = {{"%:z", offset},
                                        {"[%:z]", "[" + offset + "]"},
                                        {"%FT%T%:z|", "2013-02-02T15:04:05" + offset + "|"}};
        for (const auto& c : cases) {
            const char* format = c[0].c_str();
            const std::size_t length = zone.format(text, sizeof text, format, &record);
            EXPECT_EQ(std::string(text), c[1]) << format;
            EXPECT_EQ(length, c[1].size());
            // Room for all but the terminator: nothing.
            EXPECT_EQ(zone.format(text, length, format, &record), 0u);
            EXPECT_EQ(zone.format(text, length + 1, format, &record), length);
        }
    }
    // Only a 'z' after the colon makes the conversion.
    ztime::tm record = reference_record();
    char text[32];
    zone.format(text, sizeof text, "%:|%::z|%:", &record);
    EXPECT_STREQ(text, ":|::z|:");
}

TEST(ColonOffset, ThePosixStrftimeKeepsItsAnswer) {
    ztime::tm record = reference_record();
    char text[64];
    EXPECT_EQ(ztime::strftime(text, sizeof text, "%:z", &record), 2u);
    EXPECT_STREQ(text, ":z");
    ztime::strftime(text, sizeof text, "[%:z|%z|%Ez]", &record);
    EXPECT_STREQ(text, "[:z|-0500|-0500]");
}

TEST(ColonOffset, BatchFormatGivesTheZonesText) {
    ztime::zone paris;
    ASSERT_TRUE(paris.load_tz_string("CET-1CEST,M3.5.0,M10.5.0/3"));
    const ztime::time_t instants[] = {0, 1711846799, 1711846800, 1729990800, 4294967295u};
    const std::size_t count = sizeof instants / sizeof instants[0];
    char slots[count * 40];
    std::size_t lengths[count];
    EXPECT_EQ(ztime::batch_format(paris, "%FT%T%:z", instants, count, slots, 40, lengths), 0u);
    for (std::size_t i = 0; i < count; ++i) {
        const ztime::tm reading = paris.to_local(instants[i]);
        char one[40];
        EXPECT_EQ(lengths[i], paris.format(one, sizeof one, "%FT%T%:z", &reading));
        EXPECT_STREQ(slots + i * 40, one);
    }
    EXPECT_STREQ(slots + 2 * 40, "2024-03-31T03:00:00+02:00");
}

}  // namespace

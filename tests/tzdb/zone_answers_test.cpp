// The embedded table's zones answer as their files do: names kept, the
// reader's moved start known again, the same transitions and civil
// lookups (from its start on, for a table trimmed by year); the names as a
// range; string_view names.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "table_since.h"
#include "values/zone_value.h"
#include "ztime/tzdb.h"

namespace {

TEST(EmbeddedAnswers, EveryZoneHasItsFilesTransitionsAndLookups) {
    static ztime::zone from_file;
    static ztime::zone from_table;
    std::mt19937 random(20251026);
    const ztime::time_t since = ztime::testing::table_since();
    // Held in 64 bits so that the subtraction from 4294967296 below cannot wrap: with searched at
    // 0 the modulus is the full 2^32, and each sum still fits the 32-bit time_t.
    const std::uint64_t searched = ztime::testing::searched_since();
    int compared = 0;
    for (const char* name : ztime::embedded_zone_names()) {
        SCOPED_TRACE(name);
        std::string path = std::string(ZTIME_TZDB_DIR) + "/" + name;
        ASSERT_EQ(from_file.load_file(path.c_str()).status, ztime::zone_status::ok);
        ASSERT_EQ(ztime::load_embedded_zone(from_table, name).status, ztime::zone_status::ok);
        EXPECT_STREQ(from_table.name(), name);
        // A trimmed table moves the type in force at its start to instant 0.
        EXPECT_EQ(ztime::rules_of(from_table).start_moved,
                  since > 0 ? 1 : ztime::rules_of(from_file).start_moved);

        // The search is strictly after the instant given, so passing each found instant back in
        // moves both walks on by one change.
        std::optional<ztime::zone_transition> a = from_file.next_transition(since);
        std::optional<ztime::zone_transition> b = from_table.next_transition(since);
        for (; a && b; a = from_file.next_transition(a->instant),
                       b = from_table.next_transition(b->instant)) {
            ASSERT_EQ(a->instant, b->instant);
            ASSERT_EQ(a->after.utc_offset, b->after.utc_offset);
        }
        // The loop stops as soon as either walk runs out; this catches a table with fewer or more
        // changes than its file.
        ASSERT_EQ(a.has_value(), b.has_value());
        for (int k = 0; k < 50; ++k) {
            ztime::time_t instant =
                ztime::time_t(searched + random() % (std::uint64_t(4294967296) - searched));
            ztime::tm reading = from_file.to_local(instant);
            // A reading taken straight from to_local is one that occurred, so it cannot lie in a
            // gap; moving it by half an hour lets some fall into one. The minutes may reach 89,
            // which the lookup carries into the hour.
            reading.tm_min += 30;
            ztime::civil_lookup x = from_file.lookup(reading);
            ztime::civil_lookup y = from_table.lookup(reading);
            ASSERT_EQ(int(x.kind), int(y.kind));
            ASSERT_EQ(x.pre, y.pre);
            ASSERT_EQ(x.post, y.post);
        }
        ++compared;
    }
    // The range of names and the count used for access by index must describe the same table.
    EXPECT_EQ(compared, ztime::embedded_zone_count());
    EXPECT_EQ(ztime::embedded_zone_names().size(), std::size_t(compared));
}

TEST(EmbeddedAnswers, StringViewNames) {
    if (ztime::embedded_zone_count() == 0) GTEST_SKIP() << "an empty table";
    const std::string name = ztime::embedded_zone_name(0);
    // A view of the first name.size() characters is followed by "/trailing" and not by a
    // terminator, so code that read on to the terminator would look up the longer name and fail.
    const std::string padded = name + "/trailing";
    ztime::zone zone;
    EXPECT_EQ(ztime::embedded_zone_exists(std::string_view(padded.data(), name.size())), 1);
    EXPECT_EQ(ztime::load_embedded_zone(zone, std::string_view(padded.data(), name.size())).status,
              ztime::zone_status::ok);
    EXPECT_EQ(std::string(zone.name()), name);
    EXPECT_EQ(ztime::embedded_zone_exists(std::string_view(padded)), 0);
    EXPECT_EQ(ztime::embedded_zone_exists(std::string(name + '\0', name.size() + 1)), 0);
    // An overlong name is reported as not found, and the zone that held the first name until now
    // becomes UTC: a failed load does not keep the earlier zone.
    EXPECT_EQ(ztime::load_embedded_zone(zone, std::string(400, 'x')).status,
              ztime::zone_status::not_found);
    EXPECT_STREQ(zone.name(), "UTC");
    // A default string_view has a null data pointer and length 0, and must count as a name the
    // table lacks.
    EXPECT_EQ(ztime::embedded_zone_exists(std::string_view()), 0);
}

}  // namespace

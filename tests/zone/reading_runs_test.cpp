// The runs of zone/reading_runs.h against what to_local reads, on drawn
// hostile files (times in any order, leap records of any size, inserted
// seconds in runs): the runs tile the range in order, each instant's run
// has the type the lookup gives and the correction and inserted second
// split_instant takes, and the table finds the same runs as the rule set's
// own lookup.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "support/hostile_zones.h"
#include "support/tzif_writer.h"
#include "values/zone_value.h"
#include "zone/leap_seconds.h"
#include "zone/local_reading.h"
#include "zone/reading_runs.h"

namespace {

using ztime::reading_run;
using ztime::time_t;

bool same_run(const reading_run& a, const reading_run& b) {
    return a.start == b.start && a.end == b.end && a.type_index == b.type_index &&
           a.correction == b.correction && a.hit == b.hit;
}

TEST(ReadingRuns, EveryInstantsRunIsWhatToLocalReads) {
    auto value = std::make_unique<ztime::zone>();
    std::mt19937_64 random(1301);
    long files = 0;
    for (std::uint64_t k = 0; k < 300; ++k) {
        const ztime::testing::tzif_description description =
            ztime::testing::random_hostile_zone(0x1301000u + k, k % 4 == 0 ? 256 : 16);
        const std::vector<unsigned char> image = ztime::testing::build_tzif(description);
        if (value->load_image(image.data(), image.size()).status != ztime::zone_status::ok) continue;
        ++files;
        const ztime::zone_rules& rules = ztime::rules_of(*value);
        const ztime::reading_runs runs(rules);
        auto table_runs = std::make_unique<ztime::reading_runs>(rules);
        const auto table = std::make_unique<ztime::run_table>(*table_runs);
        table_runs->use(table.get());

        // In order from 0 to the end, each where the last one ended.
        std::uint64_t expected_start = 0;
        int count = 0;
        reading_run run = runs.run_at(0);
        for (;;) {
            ASSERT_EQ(run.start, expected_start) << "file " << k;
            ASSERT_LT(run.start, run.end) << "file " << k;
            expected_start = run.end;
            ++count;
            if (!runs.next(&run)) break;
        }
        ASSERT_EQ(expected_start, ztime::SPAN_INSTANT_COUNT) << "file " << k;
        EXPECT_EQ(count, table->count()) << "file " << k;
        EXPECT_LE(count, ztime::RUNS_MAX) << "file " << k;

        std::vector<time_t> instants = {0, 1, 4294967294u, 4294967295u};
        for (int i = 0; i < rules.transition_count; ++i) {
            for (int d = -1; d <= 1; ++d) instants.push_back(time_t(rules.transition_times[i] + time_t(d)));
        }
        for (int i = 0; i < rules.leap_count; ++i) {
            for (int d = -1; d <= 1; ++d) instants.push_back(time_t(rules.leaps[i].leap_time + time_t(d)));
        }
        for (int i = 0; i < 200; ++i) instants.push_back(time_t(random()));
        for (time_t t : instants) {
            const reading_run at = runs.run_at(t);
            ASSERT_TRUE(at.start <= t && t < at.end) << "file " << k << ", instant " << t;
            EXPECT_EQ(at.type_index, ztime::type_index_at(rules, t)) << "file " << k << ", instant " << t;
            const ztime::leap_second_state leap = ztime::find_leap_second(t, rules);
            EXPECT_EQ(at.correction, leap.correction) << "file " << k << ", instant " << t;
            EXPECT_EQ(at.hit, leap.hit) << "file " << k << ", instant " << t;
            EXPECT_TRUE(same_run(table_runs->run_at(t), at)) << "file " << k << ", instant " << t;
        }
    }
    EXPECT_GT(files, 200);
}

}  // namespace

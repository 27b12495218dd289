// A zone file's footer speaks only for instants after the file's last
// transition, wherever that lies: inside the range the footer's rules take
// over from it, and after a last transition past 2106 they govern nothing
// the range holds, so 2010 reads as the file's own data say.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/tzif_writer.h"
#include "values/zone_value.h"
#include "zone/local_reading.h"

namespace {

using ztime::testing::build_tzif;
using ztime::testing::slim_form;
using ztime::testing::tzif_description;

// New York's rules as a slim file writes them: 2007's two changes, then the
// footer; and a transition to EST appended at a time that may lie past the
// range.
tzif_description new_york_ending_at(std::int64_t last_transition) {
    tzif_description zone;
    zone.version = '2';
    zone.types = {{-18000, 0, "EST"}, {-14400, 1, "EDT"}};
    zone.transitions = {{1173596400, 1}, {1194159600, 0}};  // 2007-03-11, 2007-11-04
    if (last_transition > 0) zone.transitions.push_back({last_transition, 0});
    zone.footer = "EST5EDT,M3.2.0,M11.1.0";
    return zone;
}

TEST(FooterRange, TheFooterGovernsOnlyAfterTheLastTransition) {
    struct row {
        const char* name;
        std::int64_t last_transition;  // 0: none after 2007
        ztime::time_t instant;
        const char* reading;
    };
    const row rows[] = {
        {"after 2007's last change, the footer", 0, 1277985600, "EDT"},           // 2010-07-01
        {"last transition in 2040: before it, the file", 2209006800, 1277985600, "EST"},
        {"last transition in 2040: after it, the footer", 2209006800, 2224756800, "EDT"},  // 2040-07-01
        {"last transition in 2110: 2010 is the file's", 4417995600, 1277985600, "EST"},
        {"last transition in 2110: 2105 is the file's", 4417995600, 4275892800, "EST"},  // 2105-07-01
        {"just past the range: 2105 is the file's", 4294967296, 4275892800, "EST"},
        {"at the last instant: after it, nothing to say", 4294967295, 4275892800, "EST"},
    };
    auto value = std::make_unique<ztime::zone>();
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<unsigned char> fat = build_tzif(new_york_ending_at(r.last_transition));
        for (const std::vector<unsigned char>& image : {fat, slim_form(fat)}) {
            ASSERT_EQ(value->load_image(image.data(), image.size()).status, ztime::zone_status::ok);
            ztime::tm reading;
            ASSERT_EQ(ztime::to_local(ztime::rules_of(*value), r.instant, &reading), &reading);
            EXPECT_STREQ(reading.tm_zone_name, r.reading);
        }
    }
}

}  // namespace

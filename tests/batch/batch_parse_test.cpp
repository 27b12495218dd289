// The batch parses against the one-at-a-time readers, text by text: the
// texts the zone writes for instants around every transition, and the same
// texts nudged into near misses (a digit changed, one too many or too few,
// a field out of range, white space moved), under each civil choice.
#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_parse.h"
#include "helpers/batch_inputs.h"
#include "helpers/rule_set.h"
#include "values/zone_value.h"
#include "ztime/parse.h"

namespace {

using ztime::civil_choice;

// Zone files come from the source tree, so the results do not depend on the zones installed on the
// machine.
const std::string ZONES = std::string(ZTIME_SOURCE_DIR) + "/zoneinfo";

// The text, and near misses of it.
void add_with_near_misses(const std::string& text, std::mt19937& random,
                          std::vector<std::string>* texts) {
    // Adds six texts for each one given. text must not be empty, because the range of place ends
    // at size() - 1.
    texts->push_back(text);
    std::uniform_int_distribution<std::size_t> place(0, text.size() - 1);
    std::string changed = text;
    const std::size_t at = place(random);
    // A 9 becomes 0 and any other character its successor, so 3 becomes 4, but '-' becomes '.' and
    // ':' becomes ';'. Separators are damaged as well as digits.
    changed[at] = char(changed[at] == '9' ? '0' : changed[at] + 1);
    texts->push_back(changed);
    // place never gives the full length, so this is always a shorter prefix, and sometimes an
    // empty one.
    texts->push_back(text.substr(0, place(random)));
    std::string longer = text;
    longer.insert(place(random), 1, '1');
    texts->push_back(longer);
    texts->push_back(" " + text + "\t");
    // For a text without spaces this is a plain repeat of the original.
    std::string tab = text;
    for (char& c : tab) {
        if (c == ' ') c = '\t';
    }
    texts->push_back(tab);
}

// name only labels failures in the trace; the parsing uses zone alone.
struct batch_zone {
    const char* name;
    ztime::zone zone;
};

// For each zone, format and civil choice, the whole list goes through one batch call, and each
// result is then compared with parse_time on the same text. The fixed seed repeats the same texts
// on each run with the same library.
TEST(BatchParse, EachTextAsTheOneAtATimeParser) {
    std::mt19937 random(20241027);
    std::vector<batch_zone> zones(5);
    zones[0].name = "America/New_York";
    ASSERT_TRUE(zones[0].zone.load_file("America/New_York", ZONES.c_str()));
    zones[1].name = "Paris";
    // POSIX offsets count west of UTC as positive, so CET-1 is one hour ahead of UTC.
    ASSERT_TRUE(zones[1].zone.load_tz_string("CET-1CEST,M3.5.0,M10.5.0/3"));
    zones[2].name = "Lord Howe's half hour";
    // Daylight time here moves the clock by 30 minutes instead of an hour, so skipped and repeated
    // readings span half an hour.
    ASSERT_TRUE(zones[2].zone.load_tz_string("<+1030>-10:30<+11>-11,M10.1.0,M4.1.0"));
    zones[3].name = "leap seconds";
    // The rules are written straight into the zone. The second leap time is one more than
    // 94694400, the plain count for 1973-01-01, because it includes the first leap second.
    ztime::testing::build_rule_set(ztime::testing::utc_with_leaps({{78796800, 1}, {94694401, 2}}),
                                   &ztime::rules_of(zones[3].zone));
    // This zone is not loaded with anything; it stays as its default constructor made it.
    zones[4].name = "UTC";

    // Fixed-width forms that take the plan, and some that never do.
    const char* const formats[] = {"%Y-%m-%d %H:%M:%S", "%Y-%m-%dT%H:%M:%S%z", "%FT%T%:z",
                                   "%Y%m%d%H%M%S", "%d/%m/%Y %R", "%F %T %Z", "%e %b %Y %T",
                                   "%s", "%Y-%m-%d %H:%M:%S%%",
                                   // A field twice: each one is read and checked.
                                   "%Y-%M-%d %H:%M:%S"};
    for (batch_zone& entry : zones) {
        SCOPED_TRACE(entry.name);
        const std::vector<ztime::time_t> instants =
            ztime::testing::instants_for(entry.zone, random, 200);
        for (const char* format : formats) {
            SCOPED_TRACE(format);
            std::vector<std::string> texts;
            char written[96];
            for (ztime::time_t instant : instants) {
                // Each text is written in the zone that will read it, so the unchanged ones near a
                // transition include local times that occur twice, where the civil choice matters.
                const ztime::tm reading = entry.zone.to_local(instant);
                entry.zone.format(written, sizeof written, format, &reading);
                add_with_near_misses(written, random, &texts);
            }
            texts.push_back("");
            texts.push_back("2024-02-30 00:00:00");
            texts.push_back("2024-12-31 23:59:60");
            texts.push_back("2024-83-31 02:30:00");  // minute 83, then minute 30
            // The views point into the strings of texts, so nothing may be added to texts from
            // here on: a reallocation would leave them dangling.
            std::vector<std::string_view> views(texts.begin(), texts.end());
            for (civil_choice choice : {civil_choice::compatible, civil_choice::earlier,
                                        civil_choice::later, civil_choice::reject}) {
                std::vector<ztime::time_t> found(views.size());
                const std::size_t refused = ztime::batch_parse(entry.zone, format, views.data(),
                                                               views.size(), choice, found.data());
                std::size_t expected_refused = 0;
                for (std::size_t i = 0; i < views.size(); ++i) {
                    const ztime::text_reading one =
                        ztime::parse_time(entry.zone, format, views[i], choice);
                    expected_refused += one ? 0 : 1;
                    ASSERT_EQ(found[i], one ? one.instant : ztime::FAILURE_INSTANT)
                        << "'" << texts[i] << "', choice " << int(choice);
                }
                // The count is checked as well, because the array alone cannot tell a refusal from
                // an instant equal to FAILURE_INSTANT.
                EXPECT_EQ(refused, expected_refused);
            }
        }
    }
}

// Offsets run from -23:59 to +23:59 and instants over all of time_t, so the readings also reach
// both ends of the range. Each text gets a fixed-offset zone of its own.
TEST(BatchParse, Rfc3339AsTheOneAtATimeReader) {
    std::mt19937 random(3339);
    std::vector<std::string> texts;
    std::uniform_int_distribution<ztime::time_t> any;
    std::uniform_int_distribution<int> offset_minutes(-1439, 1439);
    char written[64];
    for (int i = 0; i < 2000; ++i) {
        ztime::zone fixed;
        const int minutes = offset_minutes(random);
        char offset[16];
        // The sign is taken from the total, not from the hours: -30 minutes has 0 hours and must
        // still be written as -00:30.
        std::snprintf(offset, sizeof offset, "%c%02d:%02d", minutes < 0 ? '-' : '+',
                      std::abs(minutes) / 60, std::abs(minutes) % 60);
        ASSERT_TRUE(fixed.load_offset(offset));
        ztime::format_rfc3339(written, sizeof written, fixed, any(random));
        add_with_near_misses(written, random, &texts);
    }
    // Spellings the writer loop is not relied on to produce: a 60th second, lower-case letters, a
    // fraction, an instant one minute before 1970, the last second of 32 unsigned bits, and no
    // text.
    for (const char* text : {"2016-12-31T23:59:60Z", "2024-03-31t02:30:00z", "2024-03-31T02:30:00.5Z",
                             "1970-01-01T00:00:00+00:01", "2106-02-07T06:28:15Z", ""}) {
        texts.push_back(text);
    }
    std::vector<std::string_view> views(texts.begin(), texts.end());
    std::vector<ztime::time_t> found(views.size());
    std::size_t refused = ztime::batch_parse_rfc3339(views.data(), views.size(), found.data());
    std::size_t expected_refused = 0;
    for (std::size_t i = 0; i < views.size(); ++i) {
        const ztime::text_reading one = ztime::parse_rfc3339(views[i]);
        expected_refused += one ? 0 : 1;
        ASSERT_EQ(found[i], one ? one.instant : ztime::FAILURE_INSTANT) << "'" << texts[i] << "'";
    }
    EXPECT_EQ(refused, expected_refused);
    // Both outcomes must occur, or the comparison above would pass even if the two readers refused
    // every text or none.
    EXPECT_GT(refused, 0u);
    EXPECT_LT(refused, views.size());
}

TEST(BatchParse, ThePlanTakesEveryTextOfItsShape) {
    // The fast read exists for these: a text of the plan's exact shape that
    // it turns away would still be answered, by the parser, and only the
    // speed would show it.
    ztime::zone new_york;
    ASSERT_TRUE(new_york.load_file("America/New_York", ZONES.c_str()));
    struct row {
        const char* format;
        bool has_offset;
    };
    const row rows[] = {{"%Y-%m-%d %H:%M:%S", false}, {"%FT%T%z", true}, {"%FT%T%:z", true},
                        {"%Y%m%d%H%M%S", false},      {"%R %d/%m/%Y", false}};
    std::mt19937 random(1234);
    // A day is kept free at each end, so that New York's offset cannot carry a local reading
    // outside the range of instants.
    std::uniform_int_distribution<ztime::time_t> any(86400, 4294967295u - 86400);
    for (const row& r : rows) {
        SCOPED_TRACE(r.format);
        ztime::fixed_plan plan;
        ASSERT_TRUE(ztime::compile_fixed_plan(r.format, &plan));
        for (int i = 0; i < 2000; ++i) {
            const ztime::tm reading = new_york.to_local(any(random));
            char text[64];
            new_york.format(text, sizeof text, r.format, &reading);
            // Calls the fast read directly, because batch_parse would hide a text turned away by
            // handing it to the parser.
            const ztime::fast_read read = ztime::read_fixed(plan, text);
            ASSERT_TRUE(read.taken) << text;
            EXPECT_EQ(read.has_offset, r.has_offset);
        }
    }
    ztime::fixed_plan plan;
    // These must get no plan: one has a month name, the other an offset ahead of another field,
    // while in the rows above the offset comes last.
    EXPECT_FALSE(ztime::compile_fixed_plan("%d %b %Y", &plan));
    EXPECT_FALSE(ztime::compile_fixed_plan("%z%Y", &plan));
}

TEST(BatchParse, RefusesNullArraysAndUnknownChoices) {
    const ztime::zone utc;
    const std::string_view text = "2024-01-01 00:00:00";
    // The 7 is a marker: if it is still there after the refused calls, they wrote nothing through
    // the pointer.
    ztime::time_t instant = 7;
    // errno is cleared before each call that checks it, so an EINVAL left by an earlier call
    // cannot satisfy the check.
    errno = 0;
    // A refused call counts all its texts as refused, hence 3 although there is no array to read.
    EXPECT_EQ(ztime::batch_parse(utc, "%F %T", nullptr, 3, civil_choice::compatible, &instant), 3u);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    // 9 is none of the four choices used above, and the cast is the only way to pass it.
    EXPECT_EQ(ztime::batch_parse(utc, "%F %T", &text, 1, civil_choice(9), &instant), 1u);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(instant, 7u);  // nothing written
    // With a count of 0 null arrays are accepted, as there is nothing to read or write.
    EXPECT_EQ(ztime::batch_parse(utc, "%F %T", nullptr, 0, civil_choice::compatible, nullptr), 0u);
    errno = 0;
    EXPECT_EQ(ztime::batch_parse_rfc3339(&text, 1, nullptr), 1u);
    EXPECT_EQ(errno, EINVAL);
    // The same text with a valid choice and output now succeeds, which shows that the refusals
    // above came from the arguments and not from the text.
    EXPECT_EQ(ztime::batch_parse(utc, "%F %T", &text, 1, civil_choice::compatible, &instant), 0u);
    EXPECT_EQ(instant, 1704067200u);
}

}  // namespace

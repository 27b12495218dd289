// The zone image decoder: what it makes of a valid image, which check
// refuses a broken one, the clean-up for unsigned instants, the default type,
// and where the version-2 footer is found and how it is merged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "helpers/rule_set.h"
#include "posix/posix_state.h"
#include "reader/load_context.h"
#include "reader/zone_file.h"
#include "support/tzif_writer.h"
#include "zone/zone_rules.h"

namespace {

using ztime::footer_outcome;
using ztime::zone_load_result;
using ztime::zone_reason;
using ztime::zone_rules;
using ztime::testing::build_tzif;
using ztime::testing::decode_exact;
using ztime::testing::dirty_rules;
using ztime::testing::layout_tzif;
using ztime::testing::scoped_zone_dir;
using ztime::testing::tzif_description;
using ztime::testing::tzif_layout;
using ztime::testing::tzif_transition;
using ztime::testing::tzif_type;
using namespace std::string_literals;

using image_bytes = std::vector<unsigned char>;

std::string abbrev_of(const zone_rules& rules, int type) {
    // The name runs from the type's index to the next NUL in the text that all types share. An
    // index at the closing NUL therefore gives "", and a missing NUL between two names shows up as
    // one joined name.
    return rules.abbrevs + rules.types[type].abbrev_index;
}

// n transitions a thousand seconds apart, alternating types 0 and 1.
std::vector<tzif_transition> ascending(int n) {
    std::vector<tzif_transition> transitions;
    // Times start at 1000 and not before 1970, so the clean-up for unsigned instants leaves them
    // alone. With n = 1200 the last entry is {1200000, 1}.
    for (int k = 0; k < n; ++k) transitions.push_back({1000 * (k + 1), k % 2});
    return transitions;
}

// Types beyond the first two are standard time named "X"; the indicators
// follow the number of types.
void with_types(tzif_description& zone, std::size_t n) {
    while (zone.types.size() < n) zone.types.push_back({3600, 0, "X"});
    // The loop has already grown the list, so this has an effect when n is below the current
    // count: it then drops types from the end.
    zone.types.resize(n);
    // An indicator section that is absent stays absent, because a count of zero is accepted too.
    // One that is present must have as many entries as there are types, or the decoder refuses the
    // zone for that count. The assign also resets earlier values to 0.
    if (!zone.is_std.empty()) zone.is_std.assign(n, 0);
    if (!zone.is_ut.empty()) zone.is_ut.assign(n, 0);
}

// Designation text of exactly n bytes: the entries with_types names, then
// filler that ends in a NUL, or with terminated false ends without one.
void with_designations(tzif_description& zone, std::size_t n, bool terminated = true) {
    // The s suffix keeps the embedded NULs; taken as a plain C string the text would end after
    // "EST". The names start at 0, 4 and 8 and take 10 bytes in all, so an n below 10 would cut
    // into them.
    std::string text = "EST\0EDT\0X\0"s;
    text.resize(n, 'x');
    // The NUL replaces the last byte and is not added, so the length stays n. For n = 42 the
    // filler is bytes 10 to 40 and the NUL is byte 41.
    if (terminated) text.back() = '\0';
    zone.designations = text;
}

// Version 1, every section present.
tzif_description eastern_zone() {
    // The tests start from this zone and change one thing, so it has to load as it stands. With no
    // designations given, its text takes 8 bytes, "EST\0EDT\0", and the rows on abbreviation
    // indexes count on that: 8 is accepted, 9 is refused.
    tzif_description zone;
    zone.types = {{-18000, 0, "EST"}, {-14400, 1, "EDT"}};
    zone.transitions = {{100000, 1}, {200000, 0}, {300000, 1}};
    zone.leaps = {{78796800, 1}, {94694401, 2}};
    zone.is_std = {1, 0};
    zone.is_ut = {0, 1};
    return zone;
}

// Version 2 with a footer that carries the rules on past 2013.
tzif_description footer_zone() {
    tzif_description zone;
    zone.version = '2';
    zone.types = {{-18000, 0, "EST"}, {-14400, 1, "EDT"}};
    zone.transitions = {{1362898800, 1}, {1383458400, 0}};  // 2013's two changes
    // The file's two transitions already lie on this rule: 02:00 EST on the second Sunday of March
    // is 2013-03-10 07:00 UTC, and 02:00 EDT on the first Sunday of November is 2013-11-03 06:00
    // UTC. The footer's changes thus follow on from March 2014 with no gap or repeat.
    zone.footer = "EST5EDT,M3.2.0,M11.1.0";
    return zone;
}

// ---- Main path --------------------------------------------------------------------

TEST(DecodeZoneImage, SmallZoneDecodesToExactlyItsRecord) {
    tzif_description zone = eastern_zone();
    // The last abbreviation has no NUL in the file: the reader puts one after.
    zone.designations = "EST\0EDT"s;
    // "EST" and its NUL take bytes 0 to 3, so "EDT" begins at 4.
    zone.types[1].abbrev_index = 4;
    zone.leaps[1].correction = -1;  // stored as FF FF FF FF
    const image_bytes image = build_tzif(zone);
    const tzif_layout layout = layout_tzif(zone);
    // A version-1 leap record is a 4-byte time and a 4-byte correction, so the second record
    // starts at 8 and its correction fills bytes 12 to 15. Checking the first and last of these
    // proves that the image holds a negative number, which the decoder must then read as signed.
    ASSERT_EQ(image[layout.v1.leaps + 12], 0xFF);
    ASSERT_EQ(image[layout.v1.leaps + 15], 0xFF);

    auto rules = dirty_rules();
    // The last argument says whether the footer is wanted. With 0 the outcome is not_wanted,
    // whatever the image holds.
    const zone_load_result result = decode_exact(image, rules.get(), 0);
    EXPECT_EQ(result.reason, zone_reason::loaded);
    EXPECT_EQ(result.footer, footer_outcome::not_wanted);
    EXPECT_EQ(result.used_builtin, 0);

    EXPECT_EQ(rules->leap_count, 2);
    EXPECT_EQ(rules->transition_count, 3);
    EXPECT_EQ(rules->type_count, 2);
    // The length counts the 7 bytes in the file and not the NUL put after them. The comparison of
    // 8 bytes further down covers that NUL.
    EXPECT_EQ(rules->abbrev_length, 7);
    const ztime::time_t times[] = {100000, 200000, 300000};
    const int types[] = {1, 0, 1};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(rules->transition_times[k], times[k]) << k;
        EXPECT_EQ(rules->transition_types[k], types[k]) << k;
    }
    EXPECT_EQ(rules->types[0].utc_offset, -18000);
    EXPECT_EQ(rules->types[0].is_dst, 0);
    EXPECT_EQ(rules->types[0].abbrev_index, 0);
    EXPECT_EQ(rules->types[0].is_std, 1);
    EXPECT_EQ(rules->types[0].is_ut, 0);
    EXPECT_EQ(rules->types[1].utc_offset, -14400);
    EXPECT_EQ(rules->types[1].is_dst, 1);
    EXPECT_EQ(rules->types[1].abbrev_index, 4);
    EXPECT_EQ(rules->types[1].is_std, 0);
    EXPECT_EQ(rules->types[1].is_ut, 1);
    EXPECT_EQ(std::string(rules->abbrevs, 8), "EST\0EDT\0"s);
    EXPECT_EQ(rules->leaps[0].leap_time, 78796800u);
    EXPECT_EQ(rules->leaps[0].correction, 1);
    EXPECT_EQ(rules->leaps[1].leap_time, 94694401u);
    EXPECT_EQ(rules->leaps[1].correction, -1);
    // Type 0 is in use, by the second transition, so it is not simply taken as the default. The
    // first transition goes to type 1, which is daylight time, and the nearest standard type below
    // that is type 0.
    EXPECT_EQ(rules->default_type, 0);
}

TEST(DecodeZoneImage, WithoutIndicatorsEveryTypeIsWallAndLocal) {
    tzif_description zone = eastern_zone();
    // With both lists empty the header counts are zero and the image has no indicator bytes, so
    // the zeros expected below must come from the decoder itself.
    zone.is_std.clear();
    zone.is_ut.clear();
    auto rules = dirty_rules();
    ASSERT_EQ(decode_exact(build_tzif(zone), rules.get(), 0).reason, zone_reason::loaded);
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(rules->types[t].is_std, 0) << t;
        EXPECT_EQ(rules->types[t].is_ut, 0) << t;
    }
}

// Every limit reached at once: the record is full and still consistent.
TEST(DecodeZoneImage, ZoneAtEveryLimitFillsTheRecord) {
    tzif_description zone = eastern_zone();
    zone.transitions = ascending(ztime::MAX_TRANSITIONS);
    // 255 is the highest index that 256 types allow and the largest value the one-byte field can
    // hold.
    zone.transitions.back().type = 255;
    with_types(zone, ztime::MAX_TYPES);
    with_designations(zone, ztime::MAX_ABBREV_CHARS);
    zone.leaps.clear();
    // Times and corrections both rise by one per record, which makes the last record, k = 49,
    // carry the correction 50.
    for (int k = 0; k < ztime::MAX_LEAPS; ++k) zone.leaps.push_back({100000000 + k, k + 1});

    auto rules = dirty_rules();
    ASSERT_EQ(decode_exact(build_tzif(zone), rules.get(), 0).reason, zone_reason::loaded);
    // The limits are written here as plain numbers, while the zone is built from the constants. A
    // change to one of the constants therefore fails this test and does not pass unnoticed.
    EXPECT_EQ(rules->transition_count, 1200);
    EXPECT_EQ(rules->type_count, 256);
    EXPECT_EQ(rules->abbrev_length, 50);
    EXPECT_EQ(rules->leap_count, 50);
    EXPECT_EQ(rules->transition_times[1199], 1200000u);
    EXPECT_EQ(rules->transition_types[1199], 255);
    EXPECT_EQ(rules->types[255].utc_offset, 3600);
    // All 50 bytes of text are used, so the NUL after them goes to index 50. The array must have
    // room for one byte more than MAX_ABBREV_CHARS.
    EXPECT_EQ(rules->abbrevs[50], '\0');
    EXPECT_EQ(rules->leaps[49].correction, 50);
}

// ---- Refusals: each row breaks one field of a zone that loads -------------------------

struct check_row {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything; each works on
    // the fresh zone it is handed.
    void (*change)(tzif_description& zone);
    zone_reason reason;
    // The byte the check looked at, when the row pins it; null otherwise.
    std::size_t (*offset)(const tzif_layout& layout);
};

TEST(DecodeZoneImage, EachCheckRefusesTheFieldItGuards) {
    // Many rows come in pairs, the last value accepted and the first refused. In the header the
    // 4-byte counts stand at 20 (isutcnt), 24 (isstdcnt), 28 (leapcnt), 32 (timecnt), 36 (typecnt)
    // and 40 (charcnt). A type record is 6 bytes: offset in 0 to 3, daylight flag in 4,
    // abbreviation index in 5. So the flag of type 1 is at types + 6 + 4. Setting v1_counts
    // changes what the header claims and not what is written: a timecnt of 4 over three
    // transitions asks for 5 bytes too many.
    const check_row rows[] = {
        {"the neighbour", [](tzif_description&) {}, zone_reason::loaded, nullptr},
        {"1200 transitions", [](tzif_description& z) { z.transitions = ascending(1200); },
         zone_reason::loaded, nullptr},
        {"1201 transitions",
         [](tzif_description& z) { z.transitions = ascending(1201); },
         zone_reason::transition_count_bad, [](const tzif_layout&) { return std::size_t{32}; }},
        {"256 types", [](tzif_description& z) { with_types(z, 256); }, zone_reason::loaded,
         nullptr},
        {"257 types", [](tzif_description& z) { with_types(z, 257); },
         zone_reason::type_count_bad, [](const tzif_layout&) { return std::size_t{36}; }},
        {"typecnt 0", [](tzif_description& z) { z.v1_counts.typecnt = 0; },
         zone_reason::type_count_bad, nullptr},
        {"50 bytes of abbreviations", [](tzif_description& z) { with_designations(z, 50); },
         zone_reason::loaded, nullptr},
        {"51 bytes of abbreviations", [](tzif_description& z) { with_designations(z, 51); },
         zone_reason::abbrev_chars_bad, [](const tzif_layout&) { return std::size_t{40}; }},
        {"charcnt -1", [](tzif_description& z) { z.v1_counts.charcnt = -1; },
         zone_reason::abbrev_chars_bad, nullptr},
        {"50 leap records",
         [](tzif_description& z) {
             z.leaps.clear();
             for (int k = 0; k < 50; ++k) z.leaps.push_back({1000 * k, k});
         },
         zone_reason::loaded, nullptr},
        {"51 leap records",
         [](tzif_description& z) {
             z.leaps.clear();
             // All 51 records are really written, so the refusal comes from the limit and not from
             // missing data.
             for (int k = 0; k < 51; ++k) z.leaps.push_back({1000 * k, k});
         },
         zone_reason::leap_count_bad, [](const tzif_layout&) { return std::size_t{28}; }},
        {"leapcnt -1", [](tzif_description& z) { z.v1_counts.leapcnt = -1; },
         zone_reason::leap_count_bad, nullptr},
        {"timecnt -1", [](tzif_description& z) { z.v1_counts.timecnt = -1; },
         zone_reason::transition_count_bad, nullptr},
        {"isstdcnt 4 with typecnt 4", [](tzif_description& z) { with_types(z, 4); },
         zone_reason::loaded, nullptr},
        {"isstdcnt 3 with typecnt 4",
         [](tzif_description& z) {
             // The order matters: with_types sets both indicator lists to 4 entries, and the
             // resize then leaves this one short. Called the other way round, with_types would put
             // the list back to 4 and the zone would load.
             with_types(z, 4);
             z.is_std.resize(3);
         },
         zone_reason::isstd_count_bad, [](const tzif_layout&) { return std::size_t{24}; }},
        {"isutcnt 3 with typecnt 4",
         [](tzif_description& z) {
             with_types(z, 4);
             // The is_std list keeps its 4 entries, so the isutcnt field is the one that disagrees
             // with typecnt.
             z.is_ut.resize(3);
         },
         zone_reason::isut_count_bad, [](const tzif_layout&) { return std::size_t{20}; }},
        {"timecnt claims one more than written",
         [](tzif_description& z) { z.v1_counts.timecnt = 4; }, zone_reason::data_short, nullptr},
        {"leapcnt claims one more than written",
         [](tzif_description& z) { z.v1_counts.leapcnt = 3; }, zone_reason::data_short, nullptr},
        {"transition type typecnt - 1", [](tzif_description& z) { z.transitions[2].type = 1; },
         zone_reason::loaded, nullptr},
        {"transition type typecnt", [](tzif_description& z) { z.transitions[2].type = 2; },
         zone_reason::transition_type_bad,
         [](const tzif_layout& l) { return l.v1.transition_types + 2; }},
        {"is_dst 2", [](tzif_description& z) { z.types[1].is_dst = 2; },
         zone_reason::dst_flag_bad, [](const tzif_layout& l) { return l.v1.types + 6 + 4; }},
        {"abbrev index charcnt",
         [](tzif_description& z) { z.types[1].abbrev_index = 8; }, zone_reason::loaded, nullptr},
        {"abbrev index charcnt + 1",
         [](tzif_description& z) { z.types[1].abbrev_index = 9; }, zone_reason::abbrev_index_bad,
         [](const tzif_layout& l) { return l.v1.types + 6 + 5; }},
        {"standard/wall indicator 2", [](tzif_description& z) { z.is_std[1] = 2; },
         zone_reason::isstd_bad, [](const tzif_layout& l) { return l.v1.is_std + 1; }},
        {"UT/local indicator 2", [](tzif_description& z) { z.is_ut[0] = 2; },
         zone_reason::isut_bad, [](const tzif_layout& l) { return l.v1.is_ut; }},
    };
    for (const check_row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a new zone and a new record, so no change or decoded value carries over to
        // the next row.
        tzif_description zone = eastern_zone();
        row.change(zone);
        auto rules = dirty_rules();
        const zone_load_result result = decode_exact(build_tzif(zone), rules.get(), 0);
        EXPECT_EQ(result.reason, row.reason);
        if (row.offset) {
            // The layout is computed after the change, because a change can move the sections
            // behind it. The checks at fixed header positions ignore the layout.
            EXPECT_EQ(result.offset, std::int32_t(row.offset(layout_tzif(zone))));
        }
    }
}

// An index equal to charcnt points at the NUL the reader writes after the text.
TEST(DecodeZoneImage, AbbrevIndexAtCharcntNamesTheEmptyAbbreviation) {
    tzif_description zone = eastern_zone();
    zone.designations = "EST\0EDT"s;
    // The text is 7 bytes long here, so 7 is the first index past it.
    zone.types[1].abbrev_index = 7;
    auto rules = dirty_rules();
    ASSERT_EQ(decode_exact(build_tzif(zone), rules.get(), 0).reason, zone_reason::loaded);
    EXPECT_EQ(abbrev_of(*rules, 1), "");
    EXPECT_EQ(abbrev_of(*rules, 0), "EST");
}

// The smallest file that loads: a header with typecnt 1 and one type record
// naming the empty abbreviation.
TEST(DecodeZoneImage, SmallestFileIsFiftyBytes) {
    struct row {
        const char* name;
        void (*change)(tzif_description& zone);
        zone_reason reason;
    };
    // The header takes 44 bytes and one type record 6, which gives the 50. A cut at 49 or 44
    // leaves the header whole, so the counts can be read and the data is found short; at 43 the
    // header itself is incomplete and the reason changes to too_short.
    const row rows[] = {
        {"50 bytes", [](tzif_description&) {}, zone_reason::loaded},
        {"49 bytes", [](tzif_description& z) { z.truncate_to = 49; }, zone_reason::data_short},
        {"the header alone", [](tzif_description& z) { z.truncate_to = 44; },
         zone_reason::data_short},
        {"43 bytes", [](tzif_description& z) { z.truncate_to = 43; }, zone_reason::too_short},
        {"typecnt 0", [](tzif_description& z) { z.v1_counts.typecnt = 0; },
         zone_reason::type_count_bad},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        tzif_description zone;
        // Index 0 equals the length of the empty text, the highest index allowed, and names the
        // NUL that the decoder adds.
        zone.types = {{0, 0, "", 0}};
        zone.designations = "";
        r.change(zone);
        const image_bytes image = build_tzif(zone);
        // The size is checked for the row that loads, since the other rows cut the image or
        // falsify its header.
        if (r.reason == zone_reason::loaded) {
            ASSERT_EQ(image.size(), 50u);
        }
        auto rules = dirty_rules();
        EXPECT_EQ(decode_exact(image, rules.get(), 1).reason, r.reason);
        if (r.reason == zone_reason::loaded) {
            EXPECT_EQ(rules->type_count, 1);
            EXPECT_EQ(rules->transition_count, 0);
            EXPECT_EQ(rules->abbrev_length, 0);
            EXPECT_EQ(abbrev_of(*rules, 0), "");
            EXPECT_EQ(rules->default_type, 0);
        }
    }
}

// Cut at every length, an image is refused as too short or short of data
// until its version-1 block is whole; after that it loads, and its footer
// counts only once the closing newline is in. The sanitizers watch every read.
TEST(DecodeZoneImage, TruncatedAtEveryLengthNeverReadsPastTheEnd) {
    tzif_description zone = footer_zone();
    // Leap records and both indicator lists are added so that no section of the image is empty and
    // the cuts below fall inside every kind of section.
    zone.leaps = {{78796800, 1}};
    zone.is_std = {0, 0};
    zone.is_ut = {0, 0};
    const image_bytes image = build_tzif(zone);
    const tzif_layout layout = layout_tzif(zone);
    // The bound is inclusive: length 0 tests the empty image and the last round the complete one,
    // the only round in which the footer is merged.
    for (std::size_t length = 0; length <= image.size(); ++length) {
        SCOPED_TRACE(length);
        const image_bytes cut(image.begin(), image.begin() + long(length));
        auto rules = dirty_rules();
        const zone_load_result result = decode_exact(cut, rules.get(), 1);
        if (length < ztime::TZIF_HEADER_SIZE) {
            EXPECT_EQ(result.reason, zone_reason::too_short);
        } else if (length < layout.v1.end) {
            // The header can be read here, but the data its counts call for is not all there.
            EXPECT_EQ(result.reason, zone_reason::data_short);
        } else {
            // Once the version-1 block is whole, a cut in the second header, in its data or in the
            // footer no longer stops the load. It costs the footer: even with the closing newline
            // alone missing, the outcome is absent.
            EXPECT_EQ(result.reason, zone_reason::loaded);
            EXPECT_EQ(result.footer,
                      length == image.size() ? footer_outcome::merged : footer_outcome::absent);
        }
    }
}

// ---- Clean-up for unsigned instants ------------------------------------------------------

TEST(DecodeZoneImage, CleanUpForUnsignedInstants) {
    struct row {
        const char* name;
        // Times as the file stores them, signed. The next two lists hold what must remain once
        // they are read as unsigned instants.
        std::vector<tzif_transition> file;
        std::vector<ztime::time_t> times;
        std::vector<int> types;
    };
    // Read as unsigned 32 bits, -100 becomes 4294967196 and would sort after 50. The last
    // transition before 1970 tells which type is in force at 0, so it moves there and the earlier
    // ones go: {-200, -100, 50, 100} becomes {0, 50, 100}. The clean-up mends that one break in
    // the order. In the last row the step from 100 back to 60 is left as the file has it.
    const row rows[] = {
        {"all before 1970 keep only the last, at 0",
         {{-300, 0}, {-200, 0}, {-100, 1}}, {0}, {1}},
        {"one before 1970 moves to 0", {{-100, 1}, {50, 0}, {100, 1}}, {0, 50, 100}, {1, 0, 1}},
        {"the last before 1970 is kept, the earlier dropped",
         {{-200, 0}, {-100, 1}, {50, 0}, {100, 1}}, {0, 50, 100}, {1, 0, 1}},
        {"all from 1970 on stay", {{10, 0}, {20, 1}, {30, 0}}, {10, 20, 30}, {0, 1, 0}},
        {"none at all", {}, {}, {}},
        {"a second disorder further on stays",
         {{-200, 0}, {-100, 1}, {50, 0}, {100, 1}, {60, 0}}, {0, 50, 100, 60}, {1, 0, 1, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        tzif_description zone = eastern_zone();
        zone.transitions = r.file;
        auto rules = dirty_rules();
        ASSERT_EQ(decode_exact(build_tzif(zone), rules.get(), 0).reason, zone_reason::loaded);
        // This has to be fatal: the loop below indexes the record by the expected count, and with
        // fewer transitions it would compare entries that were not decoded.
        ASSERT_EQ(rules->transition_count, int(r.times.size()));
        for (std::size_t k = 0; k < r.times.size(); ++k) {
            EXPECT_EQ(rules->transition_times[k], r.times[k]) << k;
            EXPECT_EQ(rules->transition_types[k], r.types[k]) << k;
        }
    }
}

// ---- Default type ------------------------------------------------------------------------

TEST(DecodeZoneImage, DefaultTypeIsTheStandardTimeBeforeTheFirstTransition) {
    struct row {
        const char* name;
        std::vector<tzif_type> types;
        std::vector<tzif_transition> transitions;
        int default_type;
    };
    // A type's number is its place in the row's list, so the same type has different numbers in
    // different rows: est is 1 in the first row and 2 in the second.
    const tzif_type edt{-14400, 1, "EDT"}, est{-18000, 0, "EST"}, ewt{-14400, 1, "EWT"},
        ept{-14400, 1, "EPT"}, lmt{-17762, 0, "LMT"};
    // Type 0 is the default when no kept transition uses it. If one does, the first transition
    // decides: when it goes to daylight time, the nearest standard type below is taken. With {est,
    // edt, lmt, ewt} and a first transition to 3, that is 2 and not 0. In the last row the
    // clean-up drops the transition at -300, the only one to use type 0, so type 0 becomes the
    // default although it is daylight time.
    const row rows[] = {
        {"standard type below a daylight type 0 used",
         {edt, est, ewt, ept}, {{100, 1}, {200, 0}, {300, 1}, {400, 0}}, 1},
        {"type 0 never used", {lmt, edt, est}, {{100, 2}, {200, 1}, {300, 2}}, 0},
        {"no transitions, type 0 daylight", {edt, est}, {}, 0},
        {"found below a daylight first type",
         {edt, est, ewt, ept}, {{100, 3}, {200, 0}, {300, 1}}, 1},
        {"the nearest standard type below wins over the lowest",
         {est, edt, lmt, ewt}, {{100, 3}, {200, 0}}, 2},
        {"every type daylight, type 0 used", {edt, ewt}, {{100, 1}, {200, 0}}, 0},
        // The rule looks at the transitions that the clean-up kept.
        {"type 0 used only before the kept transitions",
         {edt, est, lmt}, {{-300, 0}, {-200, 2}, {100, 1}}, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        tzif_description zone;
        zone.types = r.types;
        zone.transitions = r.transitions;
        auto rules = dirty_rules();
        ASSERT_EQ(decode_exact(build_tzif(zone), rules.get(), 0).reason, zone_reason::loaded);
        EXPECT_EQ(rules->default_type, r.default_type);
    }
}

// ---- Where the footer is -----------------------------------------------------------------

TEST(FindZoneFooter, OnlyWhereRfc8536PutsIt) {
    struct row {
        const char* name;
        // The layout passed in is that of the zone before the change, which lets a row aim at a
        // byte by its place in the intact image.
        void (*change)(tzif_description& zone, const tzif_layout& layout);
        int found;
    };
    // Byte 4 of the header is the version; patching it leaves the second block and the footer in
    // the image, but they no longer count. layout.footer is the offset of the opening newline, so
    // + 4 hits the "5" of "EST5EDT", and size - 1 is the closing newline. The footer is reached by
    // adding up both blocks, so each of the counts matters: a leapcnt of 0x7FFFFFFF at 8 bytes a
    // record calls for 17179869176 bytes, more than 32 bits can hold.
    const row rows[] = {
        {"version 2", [](tzif_description&, const tzif_layout&) {}, 1},
        {"version 3", [](tzif_description& z, const tzif_layout&) { z.version = '3'; }, 1},
        {"version byte patched to NUL",
         [](tzif_description& z, const tzif_layout&) { z.patches = {{4, 0}}; }, 0},
        {"version 1 image", [](tzif_description& z, const tzif_layout&) { z.version = '\0'; }, 0},
        {"cut before the closing newline",
         [](tzif_description& z, const tzif_layout& l) { z.truncate_to = l.size - 1; }, 0},
        {"cut at the opening newline",
         [](tzif_description& z, const tzif_layout& l) { z.truncate_to = *l.footer; }, 0},
        {"closing newline replaced",
         [](tzif_description& z, const tzif_layout& l) { z.patches = {{l.size - 1, 'X'}}; }, 0},
        {"opening newline replaced",
         [](tzif_description& z, const tzif_layout& l) { z.patches = {{*l.footer, 'X'}}; }, 0},
        {"a NUL inside",
         [](tzif_description& z, const tzif_layout& l) { z.patches = {{*l.footer + 4, 0}}; }, 0},
        {"second header claims far more data",
         [](tzif_description& z, const tzif_layout&) { z.v2_counts.timecnt = 0x7FFFFFFF; }, 0},
        {"second header with a negative count",
         [](tzif_description& z, const tzif_layout&) { z.v2_counts.charcnt = -1; }, 0},
        {"first header claims far more data",
         [](tzif_description& z, const tzif_layout&) { z.v1_counts.leapcnt = 0x7FFFFFFF; }, 0},
        {"first header with a negative count",
         [](tzif_description& z, const tzif_layout&) { z.v1_counts.isutcnt = -1; }, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        tzif_description zone = footer_zone();
        zone.leaps = {{78796800, 1}};
        zone.is_std = {1, 0};
        zone.is_ut = {0, 0};
        r.change(zone, layout_tzif(zone));
        const image_bytes image = build_tzif(zone);
        // The copy sits in a heap block of exactly the image's size, so a sanitizer reports a read
        // even one byte past the end. A vector may have spare capacity that hides such a read.
        std::unique_ptr<unsigned char[]> exact(new unsigned char[image.size()]);
        std::memcpy(exact.get(), image.data(), image.size());
        const char* text = nullptr;
        std::size_t text_length = 0;
        ASSERT_EQ(ztime::find_zone_footer(exact.get(), image.size(), &text, &text_length),
                  r.found);
        if (r.found) {
            const std::size_t opening = *layout_tzif(zone).footer;
            // The result points into the caller's buffer and is no copy, so it is good only as
            // long as that buffer is. It starts one past the opening newline.
            EXPECT_EQ(text, reinterpret_cast<const char*>(exact.get() + opening + 1));
            // The closing newline and not a NUL follows the text, so the length has to be used to
            // read it.
            EXPECT_EQ(std::string(text, text_length), zone.footer);
        }
    }
}

// ---- Footer merge ------------------------------------------------------------------------

TEST(DecodeZoneImage, FooterOutcomes) {
    // A footer that can't be merged doesn't fail the load: each row expects the reason loaded, and
    // the three counts show whether the record was left as the file gave it.
    struct row {
        const char* name;
        void (*change)(tzif_description& zone);
        int want_footer;
        footer_outcome footer;
        // A merge adds two types, so 254 become 256, the limit, while 255 would need 257 and the
        // file's types stay alone.
        int type_count;
        // A merged row has the file's 2 transitions and the footer's 184 from 2014 to 2105, two
        // for each of 92 years, which makes 186. Without file transitions all 136 years count:
        // 272.
        int transition_count;
        // The footer's names "EST\0EDT\0" take 8 bytes more. Text of 42 bytes just fits at 50; 43
        // would need 51, so nothing is merged and the length stays 43.
        int abbrev_length;
    };
    // The footer's rule has two changes a year from 1970 to 2105: 184 of
    // them fall after the file's last transition in 2013, 272 in all.
    const row rows[] = {
        {"merged", [](tzif_description&) {}, 1, footer_outcome::merged, 4, 186, 16},
        {"not wanted", [](tzif_description&) {}, 0, footer_outcome::not_wanted, 2, 2, 8},
        {"version 1", [](tzif_description& z) { z.version = '\0'; }, 1, footer_outcome::absent,
         2, 2, 8},
        {"254 types", [](tzif_description& z) { with_types(z, 254); }, 1,
         footer_outcome::merged, 256, 186, 18},
        {"255 types", [](tzif_description& z) { with_types(z, 255); }, 1,
         footer_outcome::too_many_types, 255, 2, 10},
        {"standard time only", [](tzif_description& z) { z.footer = "JST-9"; }, 1,
         footer_outcome::not_two_types, 2, 2, 8},
        {"a TZ string the parser refuses", [](tzif_description& z) { z.footer = "EST5EDT,M3.2.0"; },
         1, footer_outcome::refused, 2, 2, 8},
        {"511 bytes, parsed", [](tzif_description& z) { z.footer.assign(511, 'A'); }, 1,
         footer_outcome::refused, 2, 2, 8},
        {"512 bytes, too long", [](tzif_description& z) { z.footer.assign(512, 'A'); }, 1,
         footer_outcome::too_long, 2, 2, 8},
        {"abbreviations fill 50 bytes", [](tzif_description& z) { with_designations(z, 42); }, 1,
         footer_outcome::merged, 4, 186, 50},
        {"abbreviations would need 51 bytes",
         [](tzif_description& z) { with_designations(z, 43); }, 1,
         footer_outcome::abbrevs_too_long, 2, 2, 43},
        // A NUL goes before the footer's names, and counts, when the file's
        // text lacks its last one or a type names the empty name after it.
        {"unterminated text: 50 bytes with its NUL",
         [](tzif_description& z) { with_designations(z, 41, false); }, 1,
         footer_outcome::merged, 4, 186, 50},
        {"unterminated text: 51 bytes with its NUL",
         [](tzif_description& z) { with_designations(z, 42, false); }, 1,
         footer_outcome::abbrevs_too_long, 2, 2, 42},
        {"the empty name at the end: 50 bytes with its NUL",
         [](tzif_description& z) {
             with_designations(z, 41);
             // Index 41 is the end of the text, so this type names the empty abbreviation. It
             // needs a NUL of its own before the footer's names: 41 + 1 + 8 = 50.
             z.types[1].abbrev_index = 41;
         },
         1, footer_outcome::merged, 4, 186, 50},
        {"the empty name at the end: 51 bytes with its NUL",
         [](tzif_description& z) {
             with_designations(z, 42);
             // One byte more than the row before: 42 + 1 + 8 = 51, which is over the limit
             // although the text itself ends in a NUL.
             z.types[1].abbrev_index = 42;
         },
         1, footer_outcome::abbrevs_too_long, 2, 2, 42},
        {"no file transitions: all the footer's",
         [](tzif_description& z) { z.transitions.clear(); }, 1, footer_outcome::merged, 4, 272,
         16},
        {"1199 file transitions take one more",
         [](tzif_description& z) { z.transitions = ascending(1199); }, 1,
         footer_outcome::merged, 4, 1200, 16},
        {"1200 file transitions take the types only",
         [](tzif_description& z) { z.transitions = ascending(1200); }, 1,
         footer_outcome::merged, 4, 1200, 16},
        // The version-1 clean-up leaves the second disorder: the file ends at
        // the last instant, and no footer transition lies after it. A second
        // header without its magic keeps the version-1 data in force.
        {"footer transitions all at or before the file's last",
         [](tzif_description& z) {
             // The clean-up moves -100 to 0 and leaves -1, which reads as 4294967295, the last
             // instant there is. The file's three transitions stay and the footer adds its two
             // types alone.
             z.transitions = {{-100, 0}, {50, 1}, {-1, 0}};
             // The layout must be taken after the transitions are set, since their number decides
             // where the second header starts. The patch overwrites the first byte of its magic.
             z.patches = {{ztime::testing::layout_tzif(z).v2->header, 'X'}};
         },
         1, footer_outcome::merged, 4, 3, 16},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        tzif_description zone = footer_zone();
        r.change(zone);
        auto rules = dirty_rules();
        const zone_load_result result = decode_exact(build_tzif(zone), rules.get(), r.want_footer);
        ASSERT_EQ(result.reason, zone_reason::loaded);
        EXPECT_EQ(result.footer, r.footer);
        // The parse result says accepted also when no footer was parsed, as with not_wanted,
        // absent or too_long. On its own it doesn't show that a footer was used.
        EXPECT_EQ(result.footer_parse.reason == ztime::tz_reason::accepted,
                  r.footer != footer_outcome::refused);
        EXPECT_EQ(rules->type_count, r.type_count);
        EXPECT_EQ(rules->transition_count, r.transition_count);
        EXPECT_EQ(rules->abbrev_length, r.abbrev_length);
        // The default must name a type that exists, whether or not the merge added any.
        EXPECT_LT(rules->default_type, rules->type_count);
        // Strictly rising times over the whole table cover the join as well: a footer transition
        // equal to the file's last would fail here. Rows without a merge skip the loop.
        for (int k = 1; k < rules->transition_count && r.footer == footer_outcome::merged; ++k) {
            ASSERT_LT(rules->transition_times[k - 1], rules->transition_times[k]) << k;
        }
    }
}

// The footer's two types and abbreviations go after the file's, and its
// transitions continue the file's from the first one after the file's last.
TEST(DecodeZoneImage, MergedFooterContinuesTheFile) {
    auto rules = dirty_rules();
    const zone_load_result result = decode_exact(build_tzif(footer_zone()), rules.get(), 1);
    ASSERT_EQ(result.reason, zone_reason::loaded);
    ASSERT_EQ(result.footer, footer_outcome::merged);
    // The footer's names are appended even though the file already has the same ones, so each
    // stands twice.
    EXPECT_EQ(std::string(rules->abbrevs, 16), "EST\0EDT\0EST\0EDT\0"s);
    ASSERT_EQ(rules->type_count, 4);
    for (int t = 2; t < 4; ++t) {
        // The name decides which values to expect, so the check doesn't depend on the order in
        // which the footer's two types are added.
        const bool dst = abbrev_of(*rules, t) == "EDT";
        EXPECT_EQ(rules->types[t].is_dst, dst ? 1 : 0) << t;
        EXPECT_EQ(rules->types[t].utc_offset, dst ? -14400 : -18000) << t;
        // The file's own names take bytes 0 to 7, so an index from 8 on means the type uses the
        // footer's copy of the name.
        EXPECT_GE(rules->types[t].abbrev_index, 8) << t;
    }
    struct row {
        int index;
        ztime::time_t time;
        const char* abbrev;
    };
    // Entry 2 is the first change of 2014 and each year takes two, so the first change of 2105 is
    // at 2 + 2 * 91 = 184.
    const row rows[] = {
        {0, 1362898800, "EDT"},   // the file's own
        {1, 1383458400, "EST"},
        {2, 1394348400, "EDT"},   // 2014-03-09 07:00 UTC, the footer's first taken
        {3, 1414908000, "EST"},   // 2014-11-02 06:00 UTC
        {184, 4265938800, "EDT"}, // 2105-03-08 07:00 UTC
        {185, 4286498400, "EST"}, // 2105-11-01 06:00 UTC, the last
    };
    ASSERT_EQ(rules->transition_count, 186);
    for (const row& r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(rules->transition_times[r.index], r.time);
        const int type = rules->transition_types[r.index];
        EXPECT_EQ(abbrev_of(*rules, type), r.abbrev);
        EXPECT_EQ(type >= 2, r.index >= 2) << "footer transitions name the footer's types";
    }
    EXPECT_EQ(rules->default_type, 0);
}

// The footer is expanded only from the years around the file's last
// transition; what the merge keeps must be what the whole expansion from
// 1970 gives after that transition. The rows put the last transition near
// the turn of a year, under rules whose changes lie up to a week before or
// after their day, and every zone file of the system follows.
TEST(DecodeZoneImage, FooterFromItsLastYearsKeepsTheWholeExpansionsTail) {
    struct row {
        const char* footer;
        std::int64_t last_transition;
    };
    // 2020-01-01 00:00 UTC; the rows count whole days from it.
    const std::int64_t year_2020 = 1577836800;
    const row rows[] = {
        {"EST5EDT,M3.2.0,M11.1.0", 1383458400},
        {"AAA-167BBB-166,M1.1.0/-167,M12.5.6/167", year_2020 + 5 * 86400},
        {"AAA-167BBB-166,M1.1.0/-167,M12.5.6/167", year_2020 - 5 * 86400},
        {"<-03>3<-02>,J365/167,J1/-167", year_2020 + 10 * 86400},
        {"<-03>3<-02>,J365/167,J1/-167", year_2020 - 7 * 86400},
        // 2019's last change falls on 2020-01-14, past a last transition
        // on the 13th: the expansion must take in 2019.
        {"AAA167:59:60BBB,0/-167,365/167", year_2020 + 13 * 86400},
        {"AAA167:59:60BBB,0/-167,365/167", year_2020 + 15 * 86400},
        {"AAA-167:59:60BBB+167:59:60,365/167,0/-167", year_2020 + 13 * 86400},
        {"AAA-167:59:60BBB+167:59:60,365/167,0/-167", 86400},
        {"<+13>-13<+14>,M9.5.0/3,M4.1.0/4", 4294967295 - 10 * 86400},
    };
    // Compares the part of a merged record after its first file_transitions entries with the same
    // stretch of the footer's rule expanded on its own. The asserts in here leave the lambda and
    // not the test, so the caller goes on to the next row or zone.
    const auto expect_tail = [](const std::string& footer, const zone_rules& merged,
                                int file_transitions) {
        auto whole = std::make_unique<zone_rules>();
        ASSERT_EQ(ztime::parse_tz_rule(footer.c_str(), whole.get(), 0), 0);
        // The point from which the footer takes over. With no transitions from the file it is 0,
        // so a footer change at instant 0 itself is skipped as well.
        const ztime::time_t last =
            file_transitions > 0 ? merged.transition_times[file_transitions - 1] : 0;
        int k = 0;
        while (k < whole->transition_count && whole->transition_times[k] <= last) ++k;
        // The merge stops when the record is full. With 1150 file transitions, say, at most 50 of
        // the footer's would be expected, however many remain.
        ASSERT_EQ(merged.transition_count - file_transitions,
                  std::min(whole->transition_count - k, ztime::MAX_TRANSITIONS - file_transitions));
        // The footer's two types are the last two in the record, so this is the number of its
        // first. Taking it off turns a merged type back into the number 0 or 1 it has in the
        // separate expansion.
        const int footer_types = merged.type_count - 2;
        // Both indexes move together: m starts right behind the file's transitions, k at the first
        // change after the last of them.
        for (int m = file_transitions; m < merged.transition_count; ++m, ++k) {
            ASSERT_EQ(merged.transition_times[m], whole->transition_times[k]) << m;
            ASSERT_EQ(merged.transition_types[m] - footer_types, whole->transition_types[k]) << m;
        }
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.footer) + " after " + std::to_string(r.last_transition));
        tzif_description zone;
        zone.version = '2';
        zone.types = {{3600, 0, "AAA"}, {7200, 1, "BBB"}};
        // The first transition lies 200 days earlier. In the row whose last transition is at 86400
        // that is before 1970, so the clean-up moves it to 0. It isn't dropped, and the count of 2
        // passed to expect_tail still holds.
        zone.transitions = {{r.last_transition - 200 * 86400, 1}, {r.last_transition, 0}};
        zone.footer = r.footer;
        auto rules = dirty_rules();
        ASSERT_EQ(decode_exact(build_tzif(zone), rules.get(), 1).footer, footer_outcome::merged);
        expect_tail(r.footer, *rules, 2);
    }

    const char* system_zones[] = {"America/New_York", "America/Nuuk", "Australia/Sydney",
                                  "Europe/Dublin", "Pacific/Auckland", "America/Santiago",
                                  "Africa/Casablanca", "Asia/Tehran", "Pacific/Chatham"};
    int merged_zones = 0;
    for (const char* name : system_zones) {
        SCOPED_TRACE(name);
        const std::string path = "/usr/share/zoneinfo/"s + name;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        // Not every system has these files, so a zone that can't be opened is passed over and is
        // no failure.
        if (file == nullptr) continue;
        image_bytes image(ztime::ZONE_READ_MAX);
        // Cuts the buffer down to the bytes actually read; the rest would otherwise count as part
        // of the image.
        image.resize(std::fread(image.data(), 1, image.size(), file));
        std::fclose(file);
        const char* text;
        std::size_t length;
        // From here on text points into image, so image must not be changed or resized until
        // expect_tail has been called.
        if (!ztime::find_zone_footer(image.data(), image.size(), &text, &length)) continue;
        auto rules = dirty_rules();
        if (decode_exact(image, rules.get(), 1).footer != footer_outcome::merged) continue;
        auto plain = dirty_rules();
        // A second decode without the footer tells how many transitions come from the file. The
        // merged record can't show where they end, and the count in the file's header may differ
        // after the clean-up.
        decode_exact(image, plain.get(), 0);
        // Copied by length, because expect_tail passes the footer on as a C string and the text in
        // the image has no NUL behind it.
        expect_tail(std::string(text, length), *rules, plain->transition_count);
        ++merged_zones;
    }
    // The skip applies when not one system zone could be compared; the built rows above have run
    // by then.
    if (merged_zones == 0) GTEST_SKIP() << "no zone file with a merged footer on this system";
}

// The footer's names go after the file's text, past a NUL of their own when
// the file's last name has none ("ABC" would read "ABCXYZ") or when a type
// names the empty abbreviation at the end of the text (it would read "XYZ").
// Each zone is read through localtime on both sides of the footer's first
// transition taken: 2001-11-04 06:00 UTC, after the file's last at
// 1000000000 (2001-09-09).
TEST(DecodeZoneImage, FooterMergeKeepsEveryAbbreviation) {
    // An instant and the abbreviation that localtime must give for it.
    struct reading {
        ztime::time_t instant;
        const char* abbrev;
    };
    struct row {
        const char* name;
        std::vector<tzif_type> types;
        std::string designations;
        std::vector<tzif_transition> transitions;
        std::vector<reading> readings;
    };
    // Until this instant the file's last type stays in force, although the footer's rule by itself
    // would already say XDT in September. That is why the readings one second earlier still expect
    // the file's names.
    constexpr ztime::time_t FOOTER_FIRST = 1004853600;  // XYZ from then on
    const row rows[] = {
        {"the last name has no NUL",
         {{-18000, 0, "ABC", 0}},
         "ABC",
         {{1000000000, 0}},
         {{999999999, "ABC"}, {FOOTER_FIRST - 1, "ABC"}, {FOOTER_FIRST, "XYZ"}}},
        {"a type names the empty name at the end",
         {{-18000, 0, "ABC"}, {-14400, 1, "", 4}},
         "ABC\0"s,
         {{900000000, 0}, {1000000000, 1}},
         {{999999999, "ABC"}, {FOOTER_FIRST - 1, ""}, {FOOTER_FIRST, "XYZ"}}},
    };
    // Declared outside the loop so that the directory is still there whenever localtime reads a
    // zone from it.
    scoped_zone_dir zones;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        tzif_description zone;
        zone.version = '2';
        zone.types = r.types;
        zone.designations = r.designations;
        zone.transitions = r.transitions;
        zone.footer = "XYZ5XDT,M3.2.0,M11.1.0";
        const image_bytes image = build_tzif(zone);
        auto rules = dirty_rules();
        ASSERT_EQ(decode_exact(image, rules.get(), 1).footer, footer_outcome::merged);
        // The file's transitions are all after 1970, so none is dropped and the entry right behind
        // them is the footer's first.
        ASSERT_EQ(rules->transition_times[r.transitions.size()], FOOTER_FIRST);

        // The third character of the row's name makes the file name differ: "Merge_e" for the
        // first row and "Merge_t" for the second. A new row needs a third character of its own, or
        // it would write to a name already used.
        const std::string path = zones.write(std::string("Merge_") + r.name[2], image);
        // The leading colon marks the value as something other than a POSIX rule string; here it
        // is the path of the file just written.
        ASSERT_EQ(ztime::putenv(("TZ=:" + path).c_str()), 0);
        for (const reading& expected : r.readings) {
            SCOPED_TRACE(expected.instant);
            const ztime::tm* local = ztime::localtime(&expected.instant);
            // Fatal, because the next line reads through the pointer.
            ASSERT_NE(local, nullptr);
            EXPECT_STREQ(local->tm_zone_name, expected.abbrev);
        }
    }
}

}  // namespace

// The batch calls against the one-at-a-time members, instant by instant:
// every system zone, TZ strings, and hand-built rule sets with extreme
// offsets, leap records and transitions out of order; random, sorted and
// clustered instants (the runs around transitions, day and bucket edges).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/batch_format.h"
#include "batch/batch_scratch.h"
#include "helpers/batch_inputs.h"
#include "helpers/readings.h"
#include "helpers/rule_set.h"
#include "platform/processor.h"
#include "values/zone_value.h"
#include "zone/local_reading.h"
#include "zone/zone_rules.h"

namespace {

using ztime::local_fields;
using ztime::time_t;
using ztime::testing::all_zones;
using ztime::testing::civil_readings;
using ztime::testing::instants_for;
using ztime::testing::named_zone;
using ztime::testing::same_record;

TEST(batch, every_reading_is_to_locals) {
    // The seed is fixed and the generator is shared by the zones in turn, so a zone's instants
    // depend on the zones handled before it. Adding or skipping a zone changes the inputs of those
    // after it.
    std::mt19937 random(20240229);
    std::vector<ztime::tm> records;
    std::vector<local_fields> fields;
    for (const named_zone& entry : all_zones()) {
        SCOPED_TRACE(entry.name);
        const ztime::zone& zone = *entry.value;
        const std::vector<time_t> instants = instants_for(zone, random, 1500);
        // Records start from the same poisoned_record() as the expected value below, so a member
        // written by one side and left alone by the other can show up as a difference.
        records.assign(instants.size(), ztime::testing::poisoned_record());
        fields.assign(instants.size(), local_fields{});
        // The return value is the number of instants whose reading did not fit, not the number
        // converted. It is checked against a count made one reading at a time.
        std::size_t unfit =
            ztime::batch_to_local(zone, instants.data(), instants.size(), records.data());
        std::size_t unfit_fields =
            ztime::batch_to_local_fields(zone, instants.data(), instants.size(), fields.data());
        std::size_t expected_unfit = 0;
        std::size_t expected_unfit_fields = 0;
        int failures = 0;
        for (std::size_t i = 0; i < instants.size(); ++i) {
            ztime::tm expected = ztime::testing::poisoned_record();
            // A null return means the reading does not fit a tm. The expected record is still used
            // afterwards, since the flag and the zone name are compared even then.
            bool fits = zone.to_local(instants[i], &expected) != nullptr;
            expected_unfit += fits ? 0 : 1;
            const bool same = same_record(expected, records[i]);
            const local_fields& got = fields[i];
            const long year = long(expected.tm_year) + 1900;
            // Compact fields hold a narrower year than a tm, and -32768 is kept as the mark of a
            // reading that does not fit. A tm_year of 30867 is year 32767 and fits both; 30868 is
            // year 32768, which fits the tm but counts as unfit for the fields.
            const bool fits_fields = fits && year >= -32767 && year <= 32767;
            expected_unfit_fields += fits_fields ? 0 : 1;
            // A reading that does not fit a tm has only its flag and name.
            bool same_fields = got.is_dst == expected.tm_isdst &&
                               zone.type(got.type_index).abbrev == expected.tm_zone_name &&
                               zone.type(got.type_index).utc_offset == got.utc_offset;
            // The compact fields use the calendar year and months from 1, while a tm counts years
            // from 1900 and months from 0. Weekday and day of the year have the same base in both.
            if (fits_fields) {
                same_fields = same_fields && got.utc_offset == expected.tm_utc_offset &&
                              got.year == year && got.month == expected.tm_mon + 1 &&
                              got.mday == expected.tm_mday && got.hour == expected.tm_hour &&
                              got.minute == expected.tm_min && got.second == expected.tm_sec &&
                              got.wday == expected.tm_wday && got.yday == expected.tm_yday;
            } else {
                // The offset is not compared with the tm here, only with the zone's own type entry
                // above, because a refused reading promises no more than its flag and name.
                same_fields = same_fields && got.year == -32768 && got.month == 0 &&
                              got.mday == 0 && got.second == 0 && got.yday == 0;
            }
            // A few failures tell; the counts above still take every instant.
            if (failures >= 5) continue;
            EXPECT_TRUE(same) << "instant " << instants[i] << ": "
                              << same_record(expected, records[i]).message();
            EXPECT_TRUE(same_fields)
                << "instant " << instants[i] << " fields " << got.year << "-" << int(got.month)
                << "-" << int(got.mday) << " " << int(got.hour) << ":" << int(got.minute) << ":"
                << int(got.second) << " type " << int(got.type_index);
            // The conditional covers the whole "same && same_fields", so an instant wrong in both
            // forms adds one failure. After five, the rest are counted for the totals but no
            // longer reported.
            failures += same && same_fields ? 0 : 1;
        }
        EXPECT_EQ(unfit, expected_unfit);
        EXPECT_EQ(unfit_fields, expected_unfit_fields);
        // Shorter calls take the other lookups (by transition, and none
        // gathered): the same fields.
        for (std::size_t chunk : {std::size_t(700), std::size_t(37)}) {
            // Value-initialised like the fields vector, so bytes that a call does not write are
            // alike on both sides of the memcmp below.
            std::vector<local_fields> chunked(instants.size());
            // The last call takes what remains: with 1500 instants and a chunk of 700 the calls
            // are 700, 700 and 100 long.
            for (std::size_t at = 0; at < instants.size(); at += chunk) {
                ztime::batch_to_local_fields(zone, instants.data() + at,
                                             std::min(chunk, instants.size() - at),
                                             chunked.data() + at);
            }
            // Whole objects are compared byte by byte, so every member of local_fields counts,
            // including the type index.
            EXPECT_EQ(std::memcmp(chunked.data(), fields.data(), fields.size() * sizeof fields[0]),
                      0)
                << "calls of " << chunk;
        }
    }
}

// Ties three routes together: the UTC calls, the local call given a default-constructed zone, and
// that zone's own to_local. The records are checked against to_local, and the UTC fields against
// the local fields.
TEST(batch, utc_is_the_default_zone) {
    std::mt19937 random(19700101);
    ztime::zone utc;
    const std::vector<time_t> instants = instants_for(utc, random, 20000);
    std::vector<ztime::tm> records(instants.size(), ztime::testing::poisoned_record());
    std::vector<local_fields> fields(instants.size());
    std::vector<local_fields> zone_fields(instants.size());
    ztime::batch_to_utc(instants.data(), instants.size(), records.data());
    ztime::batch_to_utc_fields(instants.data(), instants.size(), fields.data());
    ztime::batch_to_local_fields(utc, instants.data(), instants.size(), zone_fields.data());
    for (std::size_t i = 0; i < instants.size(); ++i) {
        ztime::tm expected;
        utc.to_local(instants[i], &expected);
        // The name is checked by its text, then copied into the expected record. The full
        // comparison that follows thus does not depend on both routes handing out the same
        // pointer.
        ASSERT_STREQ(records[i].tm_zone_name, "UTC");
        expected.tm_zone_name = records[i].tm_zone_name;
        ASSERT_TRUE(same_record(expected, records[i])) << instants[i];
        ASSERT_EQ(std::memcmp(&fields[i], &zone_fields[i], sizeof fields[i]), 0) << instants[i];
    }
}

// Slots are compared whole: what format writes, and the bytes it leaves.
TEST(batch, every_text_is_formats) {
    // The stride is both the distance between slots and the room each text has, terminator
    // included.
    struct format_row {
        const char* format;
        std::size_t stride;
    };
    // "2024-03-05 07:08:09" is 19 characters, so with its terminator it fills a stride of 20
    // exactly and cannot fit in 19. The first two rows differ in nothing else.
    const format_row rows[] = {
        {"%Y-%m-%d %H:%M:%S", 20},  // the numeric path, exactly the room
        {"%Y-%m-%d %H:%M:%S", 19},  // one byte short: the directive loop
        {"%F %T", 32},
        {"%e|%j|%y|%D|%R%n%t%%", 40},
        {"", 4},
        {"x", 2},
        {"%Y-%m-%dT%H:%M:%S%z %Z %s", 64},  // the directive loop
        {"%a %b %-d %_H %Ey", 40},
    };
    std::mt19937 random(20130310);
    const std::vector<named_zone> zones = all_zones();
    for (const format_row& row : rows) {
        SCOPED_TRACE(std::string(row.format) + " stride " + std::to_string(row.stride));
        // The step depends on the index: 0, 1, 3, 4, 6, 7, 9 and so on. Every third zone, from
        // index 2, is left out.
        for (std::size_t z = 0; z < zones.size(); z += 1 + z % 3) {
            SCOPED_TRACE(zones[z].name);
            const ztime::zone& zone = *zones[z].value;
            const std::vector<time_t> instants = instants_for(zone, random, 60);
            // Slots are filled with '#' and lengths with 999, values that stand out if a call
            // leaves an element unwritten.
            std::vector<char> buffer(instants.size() * row.stride, '#');
            std::vector<std::size_t> lengths(instants.size(), 999);
            std::size_t zeros =
                ztime::batch_format(zone, row.format, instants.data(), instants.size(),
                                    buffer.data(), row.stride, lengths.data());
            std::size_t expected_zeros = 0;
            std::vector<char> slot(row.stride);
            for (std::size_t i = 0; i < instants.size(); ++i) {
                ztime::tm record{};
                zone.to_local(instants[i], &record);
                // The slot is refilled for each instant, since format is expected to leave the
                // bytes beyond its text alone. Leftovers of the text before would otherwise be
                // compared with a fresh batch slot.
                std::fill(slot.begin(), slot.end(), '#');
                std::size_t length = zone.format(slot.data(), row.stride, row.format, &record);
                // A length of 0 is counted whatever its cause: a text that does not fit its stride
                // and the empty text of the "" row look the same here.
                expected_zeros += length == 0 ? 1 : 0;
                ASSERT_EQ(lengths[i], length) << instants[i];
                // Strings built from iterator ranges keep embedded zero bytes, so the comparison
                // runs past the terminator to the end of the slot. With a stride of 32, instant 2
                // owns bytes 64 to 95.
                ASSERT_EQ(std::string(slot.begin(), slot.end()),
                          std::string(buffer.begin() + std::ptrdiff_t(i * row.stride),
                                      buffer.begin() + std::ptrdiff_t((i + 1) * row.stride)))
                    << instants[i];
            }
            EXPECT_EQ(zeros, expected_zeros);
        }
    }
}

// Readings of instants (each flag), readings near transitions (in gaps and
// repeats), fields out of range, flags above 1.
TEST(batch, every_instant_is_to_instants) {
    std::mt19937 random(1383458400);
    std::vector<ztime::tm> readings;
    std::vector<time_t> instants;
    for (const named_zone& entry : all_zones()) {
        SCOPED_TRACE(entry.name);
        const ztime::zone& zone = *entry.value;
        const std::vector<time_t> sources = instants_for(zone, random, 600);
        readings.clear();
        // The flags go round by index, so neighbouring readings differ in what they claim:
        // unknown, standard, daylight, and a value above 1.
        const int flags[] = {-1, 0, 1, 2};
        // The moduli 4, 5, 7, 11, 13 and 17 share no factor, so over a long list the changes meet
        // in every combination, and each one meets each flag.
        for (std::size_t i = 0; i < sources.size(); ++i) {
            ztime::tm reading{};
            zone.to_local(sources[i], &reading);
            reading.tm_isdst = flags[i % 4];
            // The remainder is made an int before the subtraction; random() is unsigned, and
            // subtracting first would wrap. The hour moves by -2 to 2.
            if (i % 5 == 1) reading.tm_hour += int(random() % 5) - 2;
            if (i % 7 == 2) reading.tm_min += int(random() % 181) - 90;
            if (i % 11 == 3) reading.tm_mday += int(random() % 70) - 35;
            if (i % 13 == 4) reading.tm_sec = int(random() % 200) - 70;
            // Months from -14 to 25 force a carry into the year both ways: 25 is two years and one
            // month, so February two years on, and -14 is November two years back.
            if (i % 17 == 5) reading.tm_mon = int(random() % 40) - 14;
            readings.push_back(reading);
        }
        instants.assign(readings.size(), 12345);
        std::size_t failed =
            ztime::batch_to_instant(zone, readings.data(), readings.size(), instants.data());
        std::size_t expected_failed = 0;
        for (std::size_t i = 0; i < readings.size(); ++i) {
            // A copy goes in, so anything to_instant writes to the record leaves the readings as
            // they were for the message and for the short calls below.
            ztime::tm copy = readings[i];
            time_t expected = zone.to_instant(&copy);
            // Failure is told by the value alone. The instant 4294967295 itself would count as
            // failed too, and the batch count must agree with that.
            expected_failed += expected == 4294967295u ? 1 : 0;
            ASSERT_EQ(instants[i], expected)
                << "reading " << ztime::testing::reading_of(readings[i]) << " isdst "
                << readings[i].tm_isdst;
        }
        EXPECT_EQ(failed, expected_failed);
        // Short calls look transitions up without a table: the same instants.
        std::vector<time_t> chunked(readings.size());
        // Calls of 37 take the readings in order, the last one shorter, and each writes its part
        // of the result at the same index as the long call.
        for (std::size_t at = 0; at < readings.size(); at += 37) {
            ztime::batch_to_instant(zone, readings.data() + at,
                                    std::min<std::size_t>(37, readings.size() - at),
                                    chunked.data() + at);
        }
        EXPECT_EQ(chunked, instants);
    }
}

// With every scratch slot taken (more calls at once than slots), a call
// works without tables: the same readings, texts and instants as a call
// that holds a slot, for every kind of zone.
TEST(batch, a_call_without_a_scratch_slot_answers_alike) {
    std::mt19937 random(4294967);
    const std::vector<named_zone> zones = all_zones();
    for (std::size_t z = 0; z < zones.size(); ++z) {
        // One system zone in eight, and the hand-built ones at the end.
        const named_zone& entry = zones[z];
        // Keeps multiples of 8 and the last 16 entries. With 100 zones that is 0, 8, 16 up to 80,
        // then each of 84 to 99. The hand-built zones must stay at the end of the list, and within
        // 16, to be sure of a place.
        if (z % 8 != 0 && z + 16 < zones.size()) continue;
        SCOPED_TRACE(entry.name);
        const ztime::zone& zone = *entry.value;
        // Long enough for the table by bucket and the lanes.
        std::vector<time_t> instants = instants_for(zone, random, 2500);
        std::vector<ztime::tm> readings(instants.size());
        const std::size_t n = instants.size();
        // One set of results from each conversion, so the run with slots free and the run with
        // none can be compared after both are done.
        struct answers {
            std::vector<ztime::tm> records;
            std::vector<local_fields> fields;
            std::vector<char> texts;
            std::vector<time_t> back;
        };
        // Each run starts from the same fill values. An element left unwritten is then equal in
        // both runs, and any difference comes from the calls.
        const auto answer = [&](answers* out) {
            out->records.assign(n, ztime::testing::poisoned_record());
            out->fields.assign(n, local_fields{});
            out->texts.assign(n * 20, 'x');
            out->back.assign(n, 12345);
            ztime::batch_to_local(zone, instants.data(), n, out->records.data());
            ztime::batch_to_local_fields(zone, instants.data(), n, out->fields.data());
            // A stride of 20 is just enough for the 19 characters of "%F %T" and the terminator.
            // The lengths pointer may be null when the caller does not want them.
            ztime::batch_format(zone, "%F %T", instants.data(), n, out->texts.data(), 20,
                                nullptr);
            // Converts back the records this same run produced, so the return trip also goes
            // without a slot in the second run.
            ztime::batch_to_instant(zone, out->records.data(), n, out->back.data());
        };
        answers held;
        // Must run before the leases below are taken; this is the side that may use the tables.
        answer(&held);
        answers without;
        {
            // The leases live until the inner block ends, which gives the slots back before the
            // next zone. Without that, the next zone's first run would find none free.
            std::vector<std::unique_ptr<ztime::scratch_lease>> taken;
            for (int slot = 0; slot < ZTIME_BATCH_SCRATCH_SLOTS; ++slot) {
                taken.push_back(std::make_unique<ztime::scratch_lease>(true));
                // Each lease must really hold tables. If one did not, the slots would not be taken
                // in the way the test needs.
                ASSERT_NE(taken.back()->tables(), nullptr);
            }
            // One lease more than there are slots gets no tables, which proves the pool is empty
            // before the second run starts.
            ASSERT_EQ(ztime::scratch_lease(true).tables(), nullptr);
            answer(&without);
        }
        for (std::size_t i = 0; i < n; ++i) {
            ASSERT_TRUE(same_record(held.records[i], without.records[i])) << instants[i];
            ASSERT_EQ(std::memcmp(&held.fields[i], &without.fields[i], sizeof held.fields[i]), 0)
                << instants[i];
            ASSERT_EQ(held.back[i], without.back[i]) << instants[i];
        }
        EXPECT_EQ(held.texts, without.texts);
    }
}

// For each choice, the batch call must write the instant that choose_instant gives, or
// FAILURE_INSTANT where it gives none. The kinds of reading are counted on the way, to prove that
// the inputs reach the cases where the choices differ.
TEST(batch, every_instant_is_to_instant_under_each_choice) {
    const ztime::civil_choice choices[] = {ztime::civil_choice::compatible,
                                           ztime::civil_choice::earlier,
                                           ztime::civil_choice::later, ztime::civil_choice::reject};
    std::mt19937 random(1711846800);
    std::vector<time_t> instants;
    std::size_t skipped = 0;
    std::size_t repeated = 0;
    for (const named_zone& entry : all_zones()) {
        SCOPED_TRACE(entry.name);
        const ztime::zone& zone = *entry.value;
        const std::vector<ztime::tm> readings = civil_readings(zone, random);
        for (const ztime::tm& reading : readings) {
            // Counted once per reading, outside the loop over choices, so the totals at the end
            // are not multiplied by four.
            const ztime::civil_kind kind = zone.lookup(reading).kind;
            skipped += kind == ztime::civil_kind::skipped ? 1 : 0;
            repeated += kind == ztime::civil_kind::repeated ? 1 : 0;
        }
        for (ztime::civil_choice choice : choices) {
            SCOPED_TRACE("choice " + std::to_string(int(choice)));
            instants.assign(readings.size(), 12345);
            const std::size_t refused = ztime::batch_choose_instant(
                zone, readings.data(), readings.size(), choice, instants.data());
            std::size_t expected_refused = 0;
            for (std::size_t i = 0; i < readings.size(); ++i) {
                const std::optional<time_t> expected = zone.choose_instant(readings[i], choice);
                // A refusal is an empty optional, not a particular number, so an instant equal to
                // FAILURE_INSTANT would not be counted as refused.
                expected_refused += expected ? 0 : 1;
                ASSERT_EQ(instants[i], expected.value_or(ztime::FAILURE_INSTANT))
                    << "reading " << ztime::testing::reading_of(readings[i]) << " isdst "
                    << readings[i].tm_isdst;
            }
            EXPECT_EQ(refused, expected_refused);
            // Short calls look transitions up without a table.
            std::vector<time_t> chunked(readings.size());
            for (std::size_t at = 0; at < readings.size(); at += 37) {
                ztime::batch_choose_instant(zone, readings.data() + at,
                                            std::min<std::size_t>(37, readings.size() - at), choice,
                                            chunked.data() + at);
            }
            EXPECT_EQ(chunked, instants);
        }
    }
    // The readings reach gaps and folds.
    EXPECT_GT(skipped, 1000u);
    // Both totals run over all the zones together; a single zone may well have no gaps or folds.
    EXPECT_GT(repeated, 1000u);
    // A value that is no choice gives nothing for every reading.
    ztime::zone zone;
    const ztime::tm readings[2] = {};
    // Starts with values other than FAILURE_INSTANT, so the checks below prove that both elements
    // were written although the choice was refused.
    time_t out[2] = {1, 2};
    errno = 0;
    EXPECT_EQ(ztime::batch_choose_instant(zone, readings, 2, ztime::civil_choice(4), out), 2u);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(out[0], ztime::FAILURE_INSTANT);
    EXPECT_EQ(out[1], ztime::FAILURE_INSTANT);
}

// Every loop the machine may run gives the portable one's words.
TEST(batch, vector_lanes_give_the_portable_words) {
    std::mt19937 random(86400);
    std::vector<time_t> instants(ztime::BATCH_BLOCK);
    std::vector<std::uint32_t> offsets(ztime::BATCH_BLOCK);
    std::vector<std::uint32_t> type_words(ztime::BATCH_BLOCK);
    static ztime::block_words chosen;
    static ztime::block_words portable;
    // Odd rounds draw offsets from the whole int range, even ones from -100000 to 99999. As 2 and
    // 9 share no factor, both kinds of round meet each block length used below.
    for (int round = 0; round < 2000; ++round) {
        for (std::size_t i = 0; i < ztime::BATCH_BLOCK; ++i) {
            instants[i] = time_t(random());
            const int offset = round % 2 ? int(random()) : int(random() % 200000) - 100000;
            // The offset is capped first, then lifted in unsigned arithmetic. A negative offset
            // therefore wraps to the lift less its size instead of overflowing a signed sum: -100
            // becomes OFFSET_LIFT - 100.
            offsets[i] =
                std::uint32_t(std::min(offset, ztime::MAX_LIFTED_OFFSET)) + ztime::OFFSET_LIFT;
            // A type word has a byte at bits 16 to 23 and one flag at bit 24. A byte of 3 with the
            // flag set gives 0x01030000.
            type_words[i] = std::uint32_t(random() % 256) << 16 | std::uint32_t(random() % 2) << 24;
        }
        // Nine lengths in a row, from a full block to eight fewer, cover every remainder a loop of
        // eight lanes can leave at its end.
        const std::size_t count = ztime::BATCH_BLOCK - std::size_t(round % 9);
        ztime::fields_of_block(ztime::vector_path::portable, instants.data(), offsets.data(),
                               type_words.data(), count, &portable);
        // Each kind of lane the machine has, whichever a call takes.
        for (ztime::vector_path path : {ztime::vector_path::avx2, ztime::vector_path::avx512}) {
            // Relies on the order of the enumerators: a path that compares above the allowed one
            // is skipped, as the machine may lack its instructions.
            if (path > ztime::allowed_vector_path()) continue;
            ztime::fields_of_block(path, instants.data(), offsets.data(), type_words.data(), count,
                                   &chosen);
            for (const auto& column : {0, 1, 2, 3}) {
                // Only the first count words are compared. The blocks are static, so what lies
                // beyond may come from an earlier, longer round.
                ASSERT_EQ(std::memcmp(chosen.word[column], portable.word[column],
                                      count * sizeof(std::uint32_t)),
                          0)
                    << "path " << int(path);
            }
        }
    }
}

#if ZTIME_VECTOR_CODE
// The sixteen-lane path, where the machine has it, against to_local: every
// day of the range at its first, last and one other second, under offsets
// to two days either side of UTC (the path's limit), one type or two
// alternating; runs of every second and of steps, a day's end and a
// transition on every lane; records and compact fields, through the caches
// and streamed past them, the lookup by buckets, by transition and none.
TEST(batch, whole_lanes_give_to_locals_readings) {
    if (ztime::allowed_vector_path() != ztime::vector_path::avx512)
        GTEST_SKIP() << "no AVX-512 on this machine, or ZTIME_PORTABLE set";
    std::vector<time_t> instants;
    for (time_t day = 0; day <= 4294967295u / 86400; ++day) {
        // The third second moves with the day, so the days are not all sampled at one time of day.
        // The product stays small: 49710 * 7919 is about 394 million.
        for (time_t second : {time_t(0), time_t(86399), time_t(day * 7919 % 86400)}) {
            // The sum is made in 64 bits because the last day is cut short. Day 49710 starts at
            // 4294944000, and its second 86399 would pass 4294967295, so it is dropped; the very
            // last instant is added after the loop.
            if (day * 86400 + std::uint64_t(second) <= 4294967295u)
                instants.push_back(day * 86400 + second);
        }
    }
    instants.push_back(4294967295u);
    std::mt19937 random(1461);
    for (int k = 0; k < 5000; ++k) instants.push_back(time_t(random()));
    // Runs of every second, which share a day in most groups: a day's
    // every second for any offset, and around the two-type zones'
    // transitions.
    std::vector<time_t> starts;
    // The u suffix matters: 45000 * 86400 is 3888000000, too large for int. Starts are 1800
    // seconds apart while each run below is 3000 long, so the runs overlap and leave no second of
    // the day out.
    for (time_t at = 45000 * 86400u; at < 45001 * 86400u; at += 1800) starts.push_back(at);
    // Steps by the same rule as the transitions of the two-type zones below, so these six are
    // their first six: 12345, then 15576690, and so on. Change both rules together.
    for (time_t at = 12345, k = 0; k < 6; at += 15552000 + at % 86400, ++k) starts.push_back(at);
    for (time_t start : starts) {
        // Each start gets two runs, both from 1500 seconds before it: one of consecutive seconds,
        // and one whose steps of 0, 1 or 2 seconds also repeat instants.
        for (time_t second = 0; second < 3000; ++second) instants.push_back(start - 1500 + second);
        for (time_t at = start - 1500, k = 0; k < 2000; at += time_t(random() % 3), ++k)
            instants.push_back(at);
    }
    // Both ends of the accepted range are here, -172800 and 172799, with values next to and at a
    // whole day, where the local date moves by one day or two.
    const int OFFSETS[] = {-172800, -172799, -86401, -86400, -50400, -1,    0,
                           1,       45296,   86399,  86400,  129600, 172799};
    // Each local midnight and each transition on every lane of a group.
    std::vector<time_t> edges(starts.end() - 6, starts.end());
    // An instant plus its offset is the local time, so subtracting the offset from a UTC midnight
    // gives a local one. For -50400 the edge is 3888050400, and adding the offset gives 3888000000
    // again.
    for (int offset : OFFSETS) edges.push_back(time_t(45000 * 86400u - offset));
    for (time_t edge : edges) {
        // Padding moves the start of the window to the wanted lane, and 48 instants follow, with
        // the edge as the 25th. With 16 lanes, a window starting on lane 3 has its edge on lane
        // 11, so the 16 starts put it on each lane once.
        for (std::size_t lane = 0; lane < ztime::LANE_COUNT; ++lane) {
            while (instants.size() % ztime::LANE_COUNT != lane) instants.push_back(edge - 40);
            for (time_t at = edge - 24; at < edge + 24; ++at) instants.push_back(at);
        }
    }
    // The lane functions take a number of whole groups, so the instants left over at the end are
    // cut off here.
    instants.resize(instants.size() / ztime::LANE_COUNT * ztime::LANE_COUNT);
    const std::size_t groups = instants.size() / ztime::LANE_COUNT;
    std::vector<ztime::testing::rule_set_description> zones;
    // One zone per offset with a single type and no transitions, so no reading depends on the
    // choice of a type.
    for (int offset : OFFSETS) zones.push_back({{{offset, 0, "ONE"}}, {}, {}, 0});
    // Takes neighbouring offsets as pairs from k = 0, 3, 6 and 9: -172800 with -172799, -86400
    // with -50400, 0 with 1, and 86399 with 86400.
    for (std::size_t k = 0; k + 1 < std::size(OFFSETS); k += 3) {
        ztime::testing::rule_set_description two;
        // Transitions alternate between the two types, the first one going to type 0. Their limit
        // of 4200000000 leaves room for one more step of 180 days and part of a day below
        // 4294967295.
        two.types = {{OFFSETS[k], 0, "A"}, {OFFSETS[k + 1], 1, "B"}};
        for (time_t at = 12345; at < 4200000000u; at += 15552000 + at % 86400)
            two.transitions.push_back({at, int(two.transitions.size() % 2)});
        zones.push_back(two);
    }
    // Records on a 64-byte line, as streaming wants them.
    struct alignas(64) line {
        unsigned char bytes[64];
    };
    // The division rounds down, so one more line makes room for a last part of a line.
    std::vector<line> record_lines(instants.size() * sizeof(ztime::tm) / 64 + 1);
    std::vector<line> field_lines(instants.size() * sizeof(local_fields) / 64 + 1);
    ztime::tm* records = reinterpret_cast<ztime::tm*>(record_lines.data());
    local_fields* fields = reinterpret_cast<local_fields*>(field_lines.data());
    auto rules = std::make_unique<ztime::zone_rules>();
    auto lookup = std::make_unique<ztime::type_lookup>();
    auto lookup_tables = std::make_unique<ztime::type_tables>();
    for (const auto& description : zones) {
        ztime::testing::build_rule_set(description, rules.get());
        SCOPED_TRACE("offsets " + std::to_string(description.types[0].utc_offset) + ", " +
                     std::to_string(description.types.back().utc_offset));
        // The pointers go into the rule set's own abbreviation text. Names are compared below as
        // pointers, so the lanes must hand out the very pointer that to_local does.
        const char* names[ztime::MAX_TYPES];
        for (int t = 0; t < rules->type_count; ++t)
            names[t] = rules->abbrevs + rules->types[t].abbrev_index;
        std::vector<ztime::tm> expected(instants.size());
        // Every reading must fit a tm here, so the lane results can be compared in full with no
        // case for a refused one.
        for (std::size_t i = 0; i < instants.size(); ++i)
            ASSERT_NE(ztime::to_local(*rules, instants[i], &expected[i]), nullptr);
        // The length is only what prepare_type_lookup is told, which decides the kind of lookup.
        // The lanes convert all the groups each time.
        for (std::size_t call : {instants.size(), std::size_t(700), std::size_t(37)}) {
            ztime::prepare_type_lookup(*rules, call, lookup_tables.get(), lookup.get());
            for (bool streamed : {false, true}) {
                // Streaming is tried once per zone, with the lookup made for the full length.
                if (streamed && call != instants.size()) continue;
                // Fresh tables: the lanes gather their bucket words in the call.
                ztime::lane_tables tables;
                // Must return true for each zone built above, as their offsets keep within the
                // lanes' limits.
                ASSERT_TRUE(ztime::prepare_lane_tables(*rules, names, &tables));
                ztime::records_by_lanes(*lookup, &tables, instants.data(), groups, records,
                                        streamed);
                // Gets the tables that the records call has just used, so the fields are also made
                // from tables that are no longer fresh.
                ztime::fields_by_lanes(*lookup, &tables, instants.data(), groups, fields, streamed);
                int failures = 0;
                // Unlike the first test, this loop ends at five failures, since no totals are kept
                // that need the rest.
                for (std::size_t i = 0; i < instants.size() && failures < 5; ++i) {
                    const ztime::tm& want = expected[i];
                    const ztime::tm& record = records[i];
                    // Bytes are compared from the start of the record through tm_isdst, and the
                    // name and offset as members. Any padding between those stays out of the
                    // result.
                    const bool same =
                        std::memcmp(&want, &record, offsetof(ztime::tm, tm_isdst) + sizeof(int)) ==
                            0 &&
                        want.tm_zone_name == record.tm_zone_name &&
                        want.tm_utc_offset == record.tm_utc_offset;
                    const local_fields& got = fields[i];
                    const bool same_fields =
                        got.year == want.tm_year + 1900 && got.month == want.tm_mon + 1 &&
                        got.mday == want.tm_mday && got.hour == want.tm_hour &&
                        got.minute == want.tm_min && got.second == want.tm_sec &&
                        got.wday == want.tm_wday && got.yday == want.tm_yday &&
                        got.is_dst == want.tm_isdst && got.utc_offset == want.tm_utc_offset &&
                        names[got.type_index] == want.tm_zone_name;
                    EXPECT_TRUE(same) << "instant " << instants[i] << ", call " << call
                                      << (streamed ? ", streamed: " : ": ")
                                      << same_record(want, record).message();
                    EXPECT_TRUE(same_fields) << "instant " << instants[i] << ", call " << call;
                    failures += same && same_fields ? 0 : 1;
                }
            }
        }
    }
    // Beyond the lanes' limits the block passes take the call.
    ztime::testing::build_rule_set({{{172800, 0, "FAR"}}, {}, {}, 0}, rules.get());
    ztime::lane_tables tables;
    // 172800 is one second above the largest offset accepted earlier, so this pins the upper
    // limit. The refusal comes back as false, with no names given.
    EXPECT_FALSE(ztime::prepare_lane_tables(*rules, nullptr, &tables));
}
#endif

// The formatter's digits: every kind of lane the machine has gives the
// portable loop's pairs, for readings of the whole range.
TEST(batch, digit_lanes_give_the_portable_pairs) {
    std::mt19937 random(2141);
    static ztime::block_words words;
    static ztime::block_digits portable;
    static ztime::block_digits lanes_made;
    for (int round = 0; round < 200; ++round) {
        for (std::size_t i = 0; i < ztime::BATCH_BLOCK; ++i) {
            // Years run from 1901 to 2174. Month and day are drawn separately, so a 31 February
            // can occur; digits depend on the numbers alone, not on a real date.
            const std::uint32_t year = 1901 + std::uint32_t(random() % 274);
            const std::uint32_t mday = 1 + std::uint32_t(random() % 31);
            // The first word packs the year in the low 16 bits, the month from 1 in the next byte
            // and the day in the top byte.
            words.word[0][i] = year | (1 + std::uint32_t(random() % 12)) << 16 | mday << 24;
            // The second word has hour, minute and second in its three low bytes. Seconds go up to
            // 60, so a leap second's digits are covered.
            words.word[1][i] = std::uint32_t(random() % 24) | std::uint32_t(random() % 60) << 8 |
                               std::uint32_t(random() % 61) << 16;
            words.word[2][i] = std::uint32_t(random() % 366);
        }
        const std::size_t count = ztime::BATCH_BLOCK - std::size_t(round % 7);
        ztime::digits_of_block(ztime::vector_path::portable, words, count, &portable);
        for (ztime::vector_path path : {ztime::vector_path::avx2, ztime::vector_path::avx512}) {
            if (path > ztime::allowed_vector_path()) continue;
            ztime::digits_of_block(path, words, count, &lanes_made);
            // Ten pairs of characters are kept per reading, each pair in one 16-bit element of its
            // own column.
            for (int place = 0; place < 10; ++place) {
                ASSERT_EQ(std::memcmp(portable.pair[place], lanes_made.pair[place],
                                      count * sizeof(std::uint16_t)),
                          0)
                    << "path " << int(path) << ", place " << place;
            }
        }
    }
    // The pairs themselves, for one reading: 2024-03-05 07:08:09, day 65.
    words.word[0][0] = 2024 | 3 << 16 | 5 << 24;
    words.word[1][0] = 7 | 8 << 8 | 9 << 16;
    // The day of the year counts from 0 in the word and from 1 in the text: 31 + 29 + 5 makes 5
    // March day 65 of 2024, stored as 64.
    words.word[2][0] = 64;
    ztime::digits_of_block(ztime::vector_path::portable, words, 1, &portable);
    std::string text;
    for (int place = 0; place < 10; ++place) {
        char pair[2];
        // The two bytes are copied in memory order, the order in which they would land in a text,
        // so this checks the order within a pair as well as its digits.
        std::memcpy(pair, &portable.pair[place][0], 2);
        text.append(pair, 2);
    }
    // Century, year, month, day, %e's day, hour, minute, second, %j's
    // hundreds with its spare '0', %j's last two.
    EXPECT_EQ(text,
              std::string("20") + "24" + "03" + "05" + " 5" + "07" + "08" + "09" + "00" + "65");
}

TEST(batch, null_arrays_are_refused) {
    ztime::zone zone;
    time_t instant = 0;
    ztime::tm record{};
    local_fields fields{};
    // The text is there to be left alone: a refused call must not write to the buffer.
    char text[8] = "unset";
    struct row {
        const char* name;
        std::size_t result;
    };
    errno = 0;
    // The calls run while this array is filled, after errno is cleared, so the loop below only
    // reads results. The errno check after it covers them as a group.
    const row rows[] = {
        {"batch_to_local, no results", ztime::batch_to_local(zone, &instant, 1, nullptr)},
        {"batch_to_local, no instants", ztime::batch_to_local(zone, nullptr, 1, &record)},
        {"batch_to_local_fields", ztime::batch_to_local_fields(zone, nullptr, 1, &fields)},
        {"batch_format, no format",
         ztime::batch_format(zone, nullptr, &instant, 1, text, 8, nullptr)},
        {"batch_format, no buffer",
         ztime::batch_format(zone, "%F", &instant, 1, nullptr, 8, nullptr)},
        {"batch_to_instant", ztime::batch_to_instant(zone, &record, 1, nullptr)},
        {"batch_to_instant, a choice",
         ztime::batch_choose_instant(zone, nullptr, 1, ztime::civil_choice::later, &instant)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A refused call reports its whole count as failed, which is 1 here.
        EXPECT_EQ(r.result, 1u);
    }
    EXPECT_EQ(errno, EINVAL);
    EXPECT_STREQ(text, "unset");
    // Nothing to convert: nothing is needed.
    errno = 0;
    // With a count of 0 the pointers are not needed, so null is no error: the result is 0 and
    // errno keeps the 0 set just before.
    EXPECT_EQ(ztime::batch_to_local(zone, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(ztime::batch_format(zone, "%F", nullptr, 0, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(ztime::batch_format(zone, nullptr, nullptr, 0, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(ztime::batch_format(zone, nullptr, &instant, 0, text, 8, nullptr), 0u);
    ztime::batch_to_utc(nullptr, 0, nullptr);
    EXPECT_EQ(errno, 0);
    // A stride of 0 formats nothing, as format with size 0.
    EXPECT_EQ(ztime::batch_format(zone, "%F", &instant, 1, nullptr, 0, nullptr), 1u);
}

}  // namespace

// The batch calls with the portable path forced through ZTIME_PORTABLE
// against the same calls on the path this machine allows (AVX2 or AVX-512
// where it has them): every answer the same, on the batch tests' zones and
// inputs, in calls long and short (the lanes' head, groups and tail, and
// the lookups each length takes).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "helpers/batch_inputs.h"
#include "helpers/readings.h"
#include "platform/processor.h"
#include "ztime/ztime.h"

namespace {

using ztime::local_fields;
using ztime::time_t;
using ztime::vector_path;

// Sets ZTIME_PORTABLE for the path's next question, and puts back the
// value the process had, and its answer, when the test ends.
class portable_variable {
public:
    // The value is copied into a string at once, since the text getenv points to may change when
    // set or unset writes the variable.
    portable_variable() {
        const char* value = std::getenv("ZTIME_PORTABLE");
        if (value != nullptr) saved_ = value;
    }
    ~portable_variable() {
        // An empty value still counts as a saved one, so it is put back as empty; the variable is
        // removed only when the process had none.
        if (saved_) {
            set(saved_->c_str());
        } else {
            unset();
        }
    }
    // Not copyable: each copy would put the variable back in its own destructor, the first of them
    // while the test still runs.
    portable_variable(const portable_variable&) = delete;
    portable_variable& operator=(const portable_variable&) = delete;

    // ASSERT_EQ returns from the enclosing function and so needs one that returns void; the
    // constructor and destructor could not hold it themselves. The forgetting comes after the
    // write, because the path's answer is remembered from its first question and a new value alone
    // would change nothing.
    void set(const char* value) {
        ASSERT_EQ(ztime::putenv(("ZTIME_PORTABLE=" + std::string(value)).c_str()), 0);
        ztime::forget_vector_path_for_tests();
    }
    void unset() {
        ASSERT_EQ(ztime::putenv("ZTIME_PORTABLE"), 0);
        ztime::forget_vector_path_for_tests();
    }

private:
    std::optional<std::string> saved_;
};

TEST(portable_path, the_variable_forces_it) {
    portable_variable variable;
    // The baseline is asked with the variable removed, so a value inherited from the shell cannot
    // pass for the processor's own answer.
    variable.unset();
    const vector_path processor = ztime::allowed_vector_path();
#if !ZTIME_VECTOR_CODE
    EXPECT_EQ(processor, vector_path::portable) << "a build without vector code";
#endif
    struct row {
        const char* value;
        bool portable;
    };
    // Any text but "0" and the empty one forces the portable path. "00" shows that the text is
    // compared, not its number.
    const row rows[] = {{"1", true}, {"yes", true}, {"00", true}, {"0", false}, {"", false}};
    for (const row& r : rows) {
        SCOPED_TRACE(std::string("ZTIME_PORTABLE=") + r.value);
        variable.set(r.value);
        EXPECT_EQ(ztime::allowed_vector_path(), r.portable ? vector_path::portable : processor);
        // Read once: a change after the first question is not seen.
        ASSERT_EQ(ztime::putenv(r.portable ? "ZTIME_PORTABLE=0" : "ZTIME_PORTABLE=1"), 0);
        // The opposite value is now in the environment but nothing was forgotten, so the first
        // answer must stand. The next row's set clears it. Where the processor's own answer is
        // portable, both values give the same path and this check cannot tell them apart.
        EXPECT_EQ(ztime::allowed_vector_path(), r.portable ? vector_path::portable : processor);
    }
}

// Every answer of every batch call over one zone's inputs, the calls cut
// into pieces of call instants.
struct batch_answers {
    std::vector<ztime::tm> records;
    std::vector<local_fields> fields;
    std::vector<ztime::tm> utc_records;
    std::vector<local_fields> utc_fields;
    std::vector<char> numeric_texts;    // the template path
    std::vector<char> directive_texts;  // the directive loop
    // Two runs of n in one vector: the template call's lengths at [0, n), the directive call's at
    // [n, 2n).
    std::vector<std::size_t> lengths;
    std::vector<time_t> instants_back;
    std::vector<time_t> chosen_instants;
    std::vector<std::size_t> results;  // what each call returned
};

// "2025-07-01 12:00:00" takes 19 characters, which leaves one byte over.
constexpr std::size_t NUMERIC_SLOT = 20;
// Everything before %Z takes 31 characters, as in "Tue  1 Jul 2025 12:00:00 +0000 ", so 17 bytes
// are left for the abbreviation and its end.
constexpr std::size_t DIRECTIVE_SLOT = 48;

// Runs on whichever path ZTIME_PORTABLE gives at the time, so the caller sets the variable first.
// The value of call must not be 0, or neither loop would advance.
batch_answers answers_of(const ztime::zone& zone, const std::vector<time_t>& instants,
                         const std::vector<ztime::tm>& readings, std::size_t call) {
    const std::size_t n = instants.size();
    batch_answers answers;
    // Both runs start from the same filler, here and in the vectors below. An element or text byte
    // that one path writes and the other leaves alone then shows as a difference.
    answers.records.assign(n, ztime::testing::poisoned_record());
    answers.fields.assign(n, local_fields{});
    answers.utc_records.assign(n, ztime::testing::poisoned_record());
    answers.utc_fields.assign(n, local_fields{});
    answers.numeric_texts.assign(n * NUMERIC_SLOT, '#');
    answers.directive_texts.assign(n * DIRECTIVE_SLOT, '#');
    // No text can be 999 long in slots of 20 and 48 bytes, so a length left unwritten is easy to
    // recognise.
    answers.lengths.assign(2 * n, 999);
    // With n = 300 and call = 37 this makes eight pieces of 37 and a last one of 4. Each piece
    // writes at its own offset, so the vectors end up laid out alike whatever the piece size.
    for (std::size_t at = 0; at < n; at += call) {
        const std::size_t length = std::min(call, n - at);
        const time_t* some = instants.data() + at;
        std::vector<std::size_t>& results = answers.results;
        results.push_back(ztime::batch_to_local(zone, some, length, &answers.records[at]));
        results.push_back(ztime::batch_to_local_fields(zone, some, length, &answers.fields[at]));
        ztime::batch_to_utc(some, length, &answers.utc_records[at]);
        ztime::batch_to_utc_fields(some, length, &answers.utc_fields[at]);
        results.push_back(ztime::batch_format(zone, "%Y-%m-%d %H:%M:%S", some, length,
                                              &answers.numeric_texts[at * NUMERIC_SLOT],
                                              NUMERIC_SLOT, &answers.lengths[at]));
        results.push_back(ztime::batch_format(zone, "%a %e %b %Y %T %z %Z", some, length,
                                              &answers.directive_texts[at * DIRECTIVE_SLOT],
                                              DIRECTIVE_SLOT, &answers.lengths[n + at]));
    }
    // The readings have their own count, so they get their own loop. When call is the number of
    // instants, a longer list of readings is still cut into pieces.
    const std::size_t readings_count = readings.size();
    answers.instants_back.assign(readings_count, 12345);
    answers.chosen_instants.assign(readings_count, 12345);
    for (std::size_t at = 0; at < readings_count; at += call) {
        const std::size_t length = std::min(call, readings_count - at);
        answers.results.push_back(
            ztime::batch_to_instant(zone, &readings[at], length, &answers.instants_back[at]));
        answers.results.push_back(ztime::batch_choose_instant(
            zone, &readings[at], length, ztime::civil_choice::later, &answers.chosen_instants[at]));
    }
    return answers;
}

// Records compared field by field (their pads are no answer); the rest
// whole.
void expect_same_answers(const batch_answers& portable, const batch_answers& vector) {
    // The rows hold references, so no vector is copied; they refer to the arguments, which outlive
    // the loop.
    const struct {
        const char* name;
        const std::vector<ztime::tm>& portable;
        const std::vector<ztime::tm>& vector;
    } record_rows[] = {{"batch_to_local", portable.records, vector.records},
                       {"batch_to_utc", portable.utc_records, vector.utc_records}};
    for (const auto& row : record_rows) {
        SCOPED_TRACE(row.name);
        for (std::size_t i = 0; i < row.portable.size(); ++i) {
            // Stops at the first differing element, but leaves only this function; the caller has
            // to ask HasFailure.
            ASSERT_TRUE(ztime::testing::same_record(row.portable[i], row.vector[i]))
                << "element " << i;
        }
    }
    // The sizes are compared first, so memcmp cannot run past the shorter vector. Whole elements
    // are compared as bytes, so all bytes of a local_fields have to match.
    const auto same_bytes = [](const auto& a, const auto& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
    };
    EXPECT_TRUE(same_bytes(portable.fields, vector.fields)) << "batch_to_local_fields";
    EXPECT_TRUE(same_bytes(portable.utc_fields, vector.utc_fields)) << "batch_to_utc_fields";
    EXPECT_EQ(portable.numeric_texts, vector.numeric_texts) << "batch_format, template";
    EXPECT_EQ(portable.directive_texts, vector.directive_texts) << "batch_format, directives";
    EXPECT_EQ(portable.lengths, vector.lengths) << "batch_format's lengths";
    EXPECT_EQ(portable.instants_back, vector.instants_back) << "batch_to_instant";
    EXPECT_EQ(portable.chosen_instants, vector.chosen_instants) << "batch_to_instant, a choice";
    EXPECT_EQ(portable.results, vector.results) << "the calls' results";
}

TEST(portable_path, every_answer_is_the_vector_paths) {
    portable_variable variable;
    variable.unset();
    const vector_path allowed = ztime::allowed_vector_path();
    // A fixed seed gives the same inputs on every run. One generator serves all zones in turn, so
    // adding or moving a zone changes the inputs of those after it.
    std::mt19937 random(20380119);
    for (const ztime::testing::named_zone& entry : ztime::testing::all_zones()) {
        SCOPED_TRACE(entry.name);
        const ztime::zone& zone = *entry.value;
        const std::vector<time_t> instants = ztime::testing::instants_for(zone, random, 300);
        const std::vector<ztime::tm> readings = ztime::testing::civil_readings(zone, random);
        // One round makes a single call over all instants, the other cuts them by 37. As 37 = 2 *
        // 16 + 5 = 4 * 8 + 5, full groups of sixteen or eight leave a tail of five.
        for (std::size_t call : {instants.size(), std::size_t(37)}) {
            SCOPED_TRACE("calls of " + std::to_string(call));
            variable.set("1");
            const batch_answers portable = answers_of(zone, instants, readings, call);
            variable.unset();
            // Without this check a variable left in force would compare the portable path with
            // itself and pass.
            ASSERT_EQ(ztime::allowed_vector_path(), allowed);
            const batch_answers vector = answers_of(zone, instants, readings, call);
            expect_same_answers(portable, vector);
            // A failed ASSERT in expect_same_answers does not end this test, so it is ended here
            // before every later zone reports as well.
            if (HasFailure()) return;
        }
    }
}

// One call whose records pass 8 MB, which the sixteen lanes stream past
// the caches, its instants random and then sorted.
TEST(portable_path, a_streamed_call_is_the_vector_paths) {
    portable_variable variable;
    ztime::zone zone;
    ASSERT_EQ(zone.load_tz_string("EST5EDT,M3.2.0,M11.1.0").status, ztime::zone_status::ok);
    std::mt19937 random(1048576);
    // 8388608 / 160000 is about 52.4, so the records pass 8 MB only while each takes more than 52
    // bytes. Keep this in mind when changing the count or the record.
    std::vector<time_t> instants(160000);
    for (time_t& instant : instants) instant = time_t(random());
    // The second half starts at 2024-01-01 00:00:00 UTC and steps by 0 to 3 seconds, so neighbours
    // may be equal but never go back. The 80000 steps add at most 240000 seconds, under three
    // days, so all of them share one offset, well before the March change.
    time_t at = 1704067200;
    for (std::size_t i = instants.size() / 2; i < instants.size(); ++i) {
        at += time_t(random() % 4);
        instants[i] = at;
    }
    // Index 1 holds the portable answers, index 0 those of the allowed path; the loop value is
    // both switch and index.
    std::vector<ztime::tm> records[2];
    std::vector<local_fields> fields[2];
    for (int forced : {1, 0}) {
        if (forced) {
            variable.set("1");
        } else {
            variable.unset();
        }
        records[forced].assign(instants.size(), ztime::testing::poisoned_record());
        fields[forced].assign(instants.size(), local_fields{});
        EXPECT_EQ(
            ztime::batch_to_local(zone, instants.data(), instants.size(), records[forced].data()),
            0u);
        EXPECT_EQ(ztime::batch_to_local_fields(zone, instants.data(), instants.size(),
                                               fields[forced].data()),
                  0u);
    }
    for (std::size_t i = 0; i < instants.size(); ++i) {
        ASSERT_TRUE(ztime::testing::same_record(records[1][i], records[0][i])) << instants[i];
    }
    // Both vectors were given the same count, so the size of one serves for both.
    EXPECT_EQ(
        std::memcmp(fields[1].data(), fields[0].data(), fields[0].size() * sizeof(local_fields)),
        0);
}

}  // namespace

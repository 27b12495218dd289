// The batch calls against the one-at-a-time members, element by element,
// under a fixture zone or a rule set built from the input (any offsets and
// flags, transitions in any order, leap records), for instants as given,
// sorted, or clustered around one.
//
// Input: zone byte (below the fixture count: that fixture; else a built
// rule set: type count byte, per type an int32 offset and a flag byte,
// transition count byte, per transition a uint32 time and a type byte, an
// order byte (bit 0: sort them), leap count byte, per leap a uint32 time
// and an int32 correction), an instants byte (0 as given, 1 sorted, 2 a
// base and byte steps), then the instants. Their readings go back to
// instants, as given and then moved (into gaps and folds, fields out of
// range), under mktime's rules and each civil choice.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fixture_zones.h"
#include "fuzz_checks.h"
#include "fuzz_entry.h"
#include "fuzz_input.h"
#include "values/zone_value.h"
#include "zone/transition_index.h"
#include "zone/zone_rules.h"

namespace ztime::fuzz {
namespace {

const char* const FIXTURES[] = {
    "",
    ":Fix/Tokyo",
    ":Fix/Kiritimati",
    "EST5EDT,M3.2.0,M11.1.0",
    ":posixrules",
    ":Fix/South",
    ":Fix/V1",
    ":GMT",
    ":Fix/Unclean",
    "AEST-10AEDT,M10.1.0,M4.1.0/3",
};
constexpr int FIXTURE_COUNT = sizeof FIXTURES / sizeof FIXTURES[0];
constexpr std::size_t MAX_INSTANTS = 700;  // more than two blocks

constexpr char ABBREVS[] = "S\0D";

bool same_reading(const tm& a, const tm& b) {
    return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour &&
           a.tm_mday == b.tm_mday && a.tm_mon == b.tm_mon && a.tm_year == b.tm_year &&
           a.tm_wday == b.tm_wday && a.tm_yday == b.tm_yday && a.tm_isdst == b.tm_isdst &&
           a.tm_zone_name == b.tm_zone_name && a.tm_utc_offset == b.tm_utc_offset;
}

// A reading's fields carried into range by plain calendar arithmetic (its
// daylight flag kept), where they stand for an instant of the range.
tm utc_reading(const tm& reading) {
    static const zone utc;
    tm carried = reading;
    const std::optional<time_t> count = utc.choose_instant(reading, civil_choice::compatible);
    if (count) utc.to_local(*count, &carried);
    carried.tm_isdst = reading.tm_isdst;
    return carried;
}

// A rule set that keeps the record's invariants but for the order of the
// transitions, which the index then leaves to the search.
void build_rules(input_reader& input, zone* value) {
    zone_rules& rules = rules_of(*value);
    std::memset(static_cast<void*>(&rules), 0, sizeof rules);
    rules.type_count = 1 + input.byte() % 8;
    for (int t = 0; t < rules.type_count; ++t) {
        rules.types[t].utc_offset = input.int32();
        rules.types[t].is_dst = input.byte() & 1;
        rules.types[t].abbrev_index = rules.types[t].is_dst != 0 ? 2 : 0;
    }
    std::memcpy(rules.abbrevs, ABBREVS, sizeof ABBREVS);
    rules.abbrev_length = sizeof ABBREVS;
    rules.transition_count = input.byte() % 80;
    for (int k = 0; k < rules.transition_count; ++k) {
        rules.transition_times[k] = input.uint32();
        rules.transition_types[k] = static_cast<unsigned char>(input.byte() % rules.type_count);
    }
    if (input.byte() & 1) {
        std::sort(rules.transition_times, rules.transition_times + rules.transition_count);
    }
    rules.leap_count = input.byte() % 4;
    for (int k = 0; k < rules.leap_count; ++k) {
        rules.leaps[k].leap_time = input.uint32();
        rules.leaps[k].correction = input.int32();
    }
    std::sort(rules.leaps, rules.leaps + rules.leap_count,
              [](const leap_record& a, const leap_record& b) { return a.leap_time < b.leap_time; });
    index_transitions(&rules);
}

}  // namespace

void initialize() {
    install_fixture_zones();
}

void run_one(const std::uint8_t* data, std::size_t size) {
    input_reader input(data, size);
    static zone value;
    const int choice = input.byte();
    if (choice < FIXTURE_COUNT) {
        value.load(FIXTURES[choice]);
    } else {
        build_rules(input, &value);
    }
    const int order = input.byte() % 3;
    std::vector<time_t> instants;
    time_t base = input.uint32();
    for (std::string rest = input.rest(); instants.size() < MAX_INSTANTS;) {
        std::size_t at = instants.size();
        if (order == 2) {
            if (at >= rest.size()) break;
            base += time_t(static_cast<unsigned char>(rest[at]));
            instants.push_back(base);
        } else {
            if (4 * at + 4 > rest.size()) break;
            time_t t;
            std::memcpy(&t, rest.data() + 4 * at, 4);
            instants.push_back(t);
        }
    }
    if (order == 1) std::sort(instants.begin(), instants.end());
    const std::size_t count = instants.size();

    std::vector<tm> records(count);
    std::vector<local_fields> fields(count);
    std::size_t unfit = batch_to_local(value, instants.data(), count, records.data());
    std::size_t unfit_fields = batch_to_local_fields(value, instants.data(), count, fields.data());
    std::size_t expected_unfit = 0;
    std::size_t expected_unfit_fields = 0;
    std::vector<tm> readings(count);
    for (std::size_t i = 0; i < count; ++i) {
        tm expected{};
        const bool fits = value.to_local(instants[i], &expected) != nullptr;
        expected_unfit += fits ? 0 : 1;
        if (fits) FUZZ_CHECK(same_reading(expected, records[i]));
        const long year = long(expected.tm_year) + 1900;
        const bool fits_fields = fits && year >= -32767 && year <= 32767;
        expected_unfit_fields += fits_fields ? 0 : 1;
        const local_fields& got = fields[i];
        FUZZ_CHECK(got.is_dst == expected.tm_isdst);
        FUZZ_CHECK(value.type(got.type_index).abbrev == expected.tm_zone_name);
        if (fits_fields) {
            FUZZ_CHECK(got.year == year && got.month == expected.tm_mon + 1 &&
                       got.mday == expected.tm_mday && got.hour == expected.tm_hour &&
                       got.minute == expected.tm_min && got.second == expected.tm_sec &&
                       got.wday == expected.tm_wday && got.yday == expected.tm_yday &&
                       got.utc_offset == expected.tm_utc_offset);
        } else {
            FUZZ_CHECK(got.year == -32768);
        }
        readings[i] = fits ? expected : tm{};
        readings[i].tm_isdst = int(i % 3) - 1;
    }
    FUZZ_CHECK(unfit == expected_unfit);
    FUZZ_CHECK(unfit_fields == expected_unfit_fields);

    // Formats through both paths, each slot against format.
    const char* const formats[] = {"%Y-%m-%d %H:%M:%S", "%F %T %z %Z"};
    constexpr std::size_t STRIDE = 40;
    std::vector<char> text(count * STRIDE, '#');
    std::vector<std::size_t> lengths(count);
    for (const char* format : formats) {
        std::fill(text.begin(), text.end(), '#');
        batch_format(value, format, instants.data(), count, text.data(), STRIDE, lengths.data());
        for (std::size_t i = 0; i < count; ++i) {
            tm record{};
            value.to_local(instants[i], &record);
            char slot[STRIDE];
            std::memset(slot, '#', STRIDE);
            const std::size_t length = value.format(slot, STRIDE, format, &record);
            FUZZ_CHECK(lengths[i] == length);
            FUZZ_CHECK(std::memcmp(slot, text.data() + i * STRIDE, STRIDE) == 0);
        }
    }

    std::vector<time_t> back(count);
    batch_to_instant(value, readings.data(), count, back.data());
    for (std::size_t i = 0; i < count; ++i) {
        tm copy = readings[i];
        FUZZ_CHECK(back[i] == value.to_instant(&copy));
    }

    // Under each choice, the readings moved by up to two hours either way
    // (into gaps and folds) and every fourth one's fields out of range by
    // the instant's bits.
    for (std::size_t i = 0; i < count; ++i) {
        const int shift = int(instants[i] % 14401) - 7200;
        if (i % 4 == 3) {
            readings[i].tm_sec += int(std::int16_t(instants[i]));
            readings[i].tm_mon += int(std::int8_t(instants[i] >> 16));
            readings[i].tm_mday += int(std::int8_t(instants[i] >> 24));
        } else if (i % 2 == 1) {
            readings[i].tm_sec += shift;
            // Brought back into range as a reading of its own.
            readings[i] = utc_reading(readings[i]);
        }
    }
    // 4 is no choice: nothing for every reading.
    for (int way = 0; way <= 4; ++way) {
        const civil_choice taken = civil_choice(way);
        const std::size_t refused =
            batch_choose_instant(value, readings.data(), count, taken, back.data());
        std::size_t expected_refused = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::optional<time_t> one = value.choose_instant(readings[i], taken);
            expected_refused += one ? 0 : 1;
            FUZZ_CHECK(back[i] == one.value_or(FAILURE_INSTANT));
        }
        FUZZ_CHECK(refused == expected_refused);
    }
}

}  // namespace ztime::fuzz

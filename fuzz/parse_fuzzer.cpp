// The readers with an arbitrary text: a format and a text, ISO 8601, RFC
// 3339 and RFC 9557 (its brackets naming the fixture zones), under zones of
// every kind and every choice, a known one or not. The text lies in a heap
// block of exactly its length, so a read past its end shows. Checked: a
// refusal's position lies inside what was read and describe() says it in
// full; an accepted reading has its instant, which its offset or the
// zone's civil choice gives again; the batch parses answer as the one at a
// time calls; an RFC 3339 text reads alike as ISO 8601, and written back
// reads as the same instant.
//
// Input: reader byte (0 a format, 1 ISO 8601, 2 RFC 3339, 3 RFC 9557), choice
// byte, zone byte, format length byte, the format, then the text.
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fixture_zones.h"
#include "fuzz_checks.h"
#include "fuzz_entry.h"
#include "fuzz_input.h"
#include "ztime/parse.h"
#include "ztime/ztime.h"

namespace ztime::fuzz {
namespace {

const char* const ZONES[] = {"CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0",
                             "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", "<+0530>-5:30", "UTC0"};
constexpr int ZONE_COUNT = sizeof ZONES / sizeof ZONES[0];

std::unique_ptr<zone[]> zones;

// The text in a block of its own length.
struct exact_text {
    std::unique_ptr<char[]> bytes;
    std::size_t size;
    std::string_view view() const { return std::string_view(bytes.get(), size); }
};

exact_text exactly(const std::string& text) {
    exact_text copy{std::unique_ptr<char[]>(new char[text.size() ? text.size() : 1]), text.size()};
    if (!text.empty()) std::memcpy(copy.bytes.get(), text.data(), text.size());
    return copy;
}

void check_words(const text_reading& reading) {
    char words[512];
    const std::size_t length = describe(reading, words, sizeof words);
    FUZZ_CHECK(length == std::strlen(words));
    FUZZ_CHECK(length < sizeof words);
}

// A refusal stops inside what was read; an acceptance has its instant.
void check_reading(const text_reading& reading, std::size_t text_size, std::size_t format_size) {
    check_words(reading);
    if (!reading) {
        FUZZ_CHECK(reading.position >= 0);
        const std::size_t bound =
            reading.reason == parse_reason::unknown_conversion ? format_size : text_size;
        FUZZ_CHECK(std::size_t(reading.position) <= bound);
        return;
    }
    FUZZ_CHECK(reading.position == 0);
    FUZZ_CHECK(reading.nanosecond >= 0 && reading.nanosecond <= 999999999);
}

// The instant again, from the offset or the zone's answers.
void check_instant(const zone& under, const text_reading& reading) {
    if (!reading || !reading.has_instant) return;
    if (reading.has_offset) {
        tm fields = reading.fields;
        fields.tm_utc_offset = 0;
        const civil_lookup found = zone().lookup(fields);
        FUZZ_CHECK(found.pre - reading.fields.tm_utc_offset == std::int64_t(reading.instant));
        return;
    }
    // The choice's instant, or for %s the zone's reading of its instant:
    // one of the reading's answers either way.
    const civil_lookup found = under.lookup(reading.fields);
    FUZZ_CHECK(std::int64_t(reading.instant) == found.pre ||
               std::int64_t(reading.instant) == found.post);
}

}  // namespace

void initialize() {
    install_fixture_zones();
    zones.reset(new zone[ZONE_COUNT]);
    for (int i = 0; i < ZONE_COUNT; ++i) FUZZ_CHECK(bool(zones[i].load_tz_string(ZONES[i])));
}

void run_one(const std::uint8_t* data, std::size_t size) {
    input_reader input(data, size);
    const int reader = input.byte() % 4;
    const std::uint8_t choice_byte = input.byte();
    const civil_choice choice = civil_choice(choice_byte % 5);  // 4: no choice at all
    const zone& under = zones[input.byte() % ZONE_COUNT];
    const exact_text format = exactly(input.text(input.byte()));
    const exact_text text = exactly(input.rest());
    const bool known_choice = choice_byte % 5 != 4;

    switch (reader) {
        case 0: {
            const text_reading reading = parse_time(under, format.view(), text.view(), choice);
            check_reading(reading, text.size, format.size);
            if (reading) FUZZ_CHECK(reading.has_instant);
            if (!reading.has_offset && reading.abbreviation.empty()) {
                check_instant(under, reading);
            }
            const text_reading alone = read_time(format.view(), text.view());
            check_reading(alone, text.size, format.size);
            // Without a zone a reading is refused only where the zone's was.
            if (reading) FUZZ_CHECK(bool(alone));
            const std::string_view texts[] = {text.view()};
            time_t instant = 7;
            const std::size_t refused =
                batch_parse(under, format.view(), texts, 1, choice, &instant);
            if (known_choice) {
                FUZZ_CHECK(refused == (reading ? 0u : 1u));
                FUZZ_CHECK(instant == (reading ? reading.instant : FAILURE_INSTANT));
            }
            break;
        }
        case 1: {
            const text_reading reading = parse_iso8601(under, text.view(), choice);
            check_reading(reading, text.size, 0);
            if (reading) FUZZ_CHECK(reading.has_instant);
            check_instant(under, reading);
            break;
        }
        case 2: {
            const text_reading reading = parse_rfc3339(text.view());
            check_reading(reading, text.size, 0);
            const std::string_view texts[] = {text.view()};
            time_t instant = 7;
            FUZZ_CHECK(batch_parse_rfc3339(texts, 1, &instant) == (reading ? 0u : 1u));
            FUZZ_CHECK(instant == (reading ? reading.instant : FAILURE_INSTANT));
            if (!reading) break;
            FUZZ_CHECK(reading.has_offset && reading.has_instant);
            check_instant(under, reading);
            const text_reading iso = parse_iso8601(under, text.view(), choice);
            FUZZ_CHECK(iso && iso.instant == reading.instant);
            // Written back under its own offset, the same instant.
            char offset[16];
            const int seconds = reading.fields.tm_utc_offset;
            const int magnitude = seconds < 0 ? -seconds : seconds;
            std::snprintf(offset, sizeof offset, "%c%02d:%02d", seconds < 0 ? '-' : '+',
                          magnitude / 3600, magnitude / 60 % 60);
            zone fixed;
            FUZZ_CHECK(bool(fixed.load_offset(offset)));
            char written[64];
            format_rfc3339(written, sizeof written, fixed, reading.instant);
            const text_reading again = parse_rfc3339(written);
            FUZZ_CHECK(again && again.instant == reading.instant);
            FUZZ_CHECK(again.fields.tm_utc_offset == seconds);
            break;
        }
        default: {
            static zone bracket;
            const offset_conflict conflict = offset_conflict(choice_byte % 4);  // 3: none
            const text_reading reading =
                parse_rfc9557(text.view(), &bracket, conflict, install_fixture_zones().c_str());
            check_reading(reading, text.size, 0);
            if (choice_byte % 4 == 3) FUZZ_CHECK(reading.reason == parse_reason::bad_choice);
            if (reading) {
                FUZZ_CHECK(reading.has_instant);
                // A text with a bracket is no RFC 3339 text.
                FUZZ_CHECK(reading.zone_name.empty() || !parse_rfc3339(text.view()));
            }
            break;
        }
    }
}

}  // namespace ztime::fuzz

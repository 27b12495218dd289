// The batch parses of a zone value (ztime/parse.h): each text through the
// fast read of a fixed-width format (batch/batch_parse.h) where it takes the
// text, else through the one-at-a-time parser, which then decides.
#include <cerrno>
#include <string_view>

#include "batch/batch_parse.h"
#include "batch/reading_window.h"
#include "values/zone_value.h"
#include "zone/civil_lookup.h"
#include "ztime/parse.h"

namespace ztime {

namespace {

// Parses arrays of texts into instants, trying a fixed-width read first and leaving each text it
// does not take to the full parser. A text that fails gets FAILURE_INSTANT in its own slot and
// adds one to the returned count, while the others carry on. An empty batch returns 0 before its
// arguments are looked at; a refused one sets errno, returns count and leaves the output
// untouched.
bool is_choice(civil_choice choice) {
    return choice == civil_choice::compatible || choice == civil_choice::earlier ||
           choice == civil_choice::later || choice == civil_choice::reject;
}

std::size_t parse_texts(const zone& local_zone, std::string_view format,
                        const std::string_view* texts, std::size_t count, civil_choice choice,
                        time_t* instants) {
    const zone_rules& rules = rules_of(local_zone);
    fixed_plan plan;
    // The plan may be used only when this is true; an overlong format is not compiled at all.
    const bool fixed = format.size() <= PARSE_TEXT_MAX && compile_fixed_plan(format, &plan);
    // Only a fixed format without an offset reads through the window.
    const reading_window window(rules, fixed && plan.offset == offset_kind::none ? count : 0);
    std::size_t refused_count = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (fixed) {
            const fast_read read = read_fixed(plan, texts[i]);
            if (read.taken) {
                // A text with its own offset already fixes the instant, so neither the zone nor
                // the choice plays a part.
                if (read.has_offset) {
                    instants[i] = time_t(read.seconds);
                    continue;
                }
                const std::int64_t instant = sole_instant_of_count(window, read.seconds);
                // A negative value means the window settles nothing, so the full lookup and the
                // choice decide. Instants before 1970 are negative as well and can only come from
                // that lookup.
                if (instant >= 0) {
                    instants[i] = time_t(instant);
                    continue;
                }
                const std::optional<time_t> chosen =
                    chosen_instant(look_up_civil(rules, read.seconds), choice);
                // An empty result means the choice yields no instant for this reading, and it
                // counts as a failure.
                instants[i] = chosen ? *chosen : FAILURE_INSTANT;
                refused_count += chosen ? 0 : 1;
                continue;
            }
        }
        // A text not taken is not yet refused: the full parser has the last word.
        const text_reading reading = parse_time(local_zone, format, texts[i], choice);
        instants[i] = reading ? reading.instant : FAILURE_INSTANT;
        refused_count += reading ? 0 : 1;
    }
    return refused_count;
}

std::size_t parse_rfc3339_texts(const std::string_view* texts, std::size_t count,
                                time_t* instants) {
    fixed_plan plan;
    compile_fixed_plan("%Y-%m-%dT%H:%M:%S%z", &plan);
    // The format compiles with the offset kind of %z, which is replaced here before the first
    // read, so the plan goes by the colon form.
    plan.offset = offset_kind::colon;
    std::size_t refused_count = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const fast_read read = read_fixed(plan, texts[i]);
        if (read.taken) {
            // No has_offset test is needed, as this plan always includes an offset: the seconds
            // are already an instant, not a local reading.
            instants[i] = time_t(read.seconds);
            continue;
        }
        const text_reading reading = parse_rfc3339(texts[i]);
        instants[i] = reading ? reading.instant : FAILURE_INSTANT;
        refused_count += reading ? 0 : 1;
    }
    return refused_count;
}

}  // namespace

std::size_t batch_parse(const zone& local_zone, std::string_view format,
                        const std::string_view* texts, std::size_t count, civil_choice choice,
                        time_t* instants) {
    if (count == 0) return 0;
    if (texts == nullptr || instants == nullptr || !is_choice(choice)) {
        errno = EINVAL;
        return count;
    }
    return parse_texts(local_zone, format, texts, count, choice, instants);
}

std::size_t batch_parse_rfc3339(const std::string_view* texts, std::size_t count,
                                time_t* instants) {
    if (count == 0) return 0;
    if (texts == nullptr || instants == nullptr) {
        errno = EINVAL;
        return count;
    }
    return parse_rfc3339_texts(texts, count, instants);
}

}  // namespace ztime

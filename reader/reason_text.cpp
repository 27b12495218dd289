/*
 * Turns the refusal codes of the TZ-string parser and the zone-file reader into English by two
 * switches over string literals. No state is kept and nothing is allocated, so calls may come in
 * any order, and the returned pointers stay valid for the whole run and are never freed. A
 * separate test looks at the raw bytes and depends on no reason code. Some bounds in the words are
 * pasted in from macros at compile time; the others are typed by hand and must change together
 * with the checks they describe.
 */
#include "reader/reason_text.h"

#include <cstring>

#include "reader/zone_file.h"
#include "zone/zone_rules.h"

namespace ztime {

namespace {

// The bounds below are written out in the words; they must be the reader's.
static_assert(MAX_ABBREV_CHARS == 50 && TZIF_HEADER_SIZE == 44,
              "the words name the reader's bounds");
// Two levels are needed because # does not expand its argument: used directly, this one would give
// the text "ZTIME_MAX_LEAPS" and not the number. What is pasted is the macro's replacement text,
// so a bound written as an expression would show up as that expression.
#define ZTIME_WORDS_OF(value) #value
#define ZTIME_WORDS(value) ZTIME_WORDS_OF(value)

// These limits repeat the ones scan_hms enforces, and no assertion ties the two together.
#define ZTIME_OFFSET_FORM "[+|-]hh[:mm[:ss]], hours 0-167, minutes 0-59, seconds 0-60"
#define ZTIME_DATE_FORM \
    "Jn (1-365), n (0-365) or Mm.w.d (m 1-12, w 1-5, d 0-6), then [/hh[:mm[:ss]]]"

}  // namespace

const char* tz_reason_text(tz_reason reason) {
    switch (reason) {
        case tz_reason::accepted: return "accepted";
        case tz_reason::unterminated_std_name:
            return "the standard name opens with '<' and has no closing '>'";
        case tz_reason::missing_std_offset:
            return "the text ends after the standard name; an offset must follow it";
        case tz_reason::bad_std_offset:
            return "the standard offset is malformed (" ZTIME_OFFSET_FORM ")";
        case tz_reason::unterminated_dst_name:
            return "the daylight name opens with '<' and has no closing '>'";
        case tz_reason::bad_dst_offset:
            return "the daylight offset is malformed (" ZTIME_OFFSET_FORM ")";
        case tz_reason::junk_after_dst_offset:
            return "the daylight offset is followed by neither the end, ',' nor ';'";
        case tz_reason::bad_start_date:
            return "the start date is malformed (" ZTIME_DATE_FORM ")";
        case tz_reason::missing_end_date:
            return "the start date is not followed by ',' and an end date";
        case tz_reason::bad_end_date: return "the end date is malformed (" ZTIME_DATE_FORM ")";
        case tz_reason::junk_after_end_date: return "text follows the end date";
        // The 51 counts the NUL after each name: names of 25 and 24 letters need 25 + 24 + 2 = 51
        // and fit, two of 25 need 52 and are refused.
        case tz_reason::names_too_long:
            return "the names need more than 51 bytes of abbreviation text";
    }
    // Reached only by a value that is no enumerator. With no default above, a compiler that warns
    // about unhandled enumerators can point out a new reason that has no words.
    return "refused";
}

file_check_words file_check_words_of(zone_reason reason) {
    switch (reason) {
        case zone_reason::too_short:
            return {"bytes", "fewer than the 44 of a header", "fewer than the 44 of a header"};
        case zone_reason::leap_count_bad:
            return {"the leap record count (leapcnt)", "it must lie within 0.." ZTIME_WORDS(ZTIME_MAX_LEAPS),
                    "the leap record count (leapcnt) must lie within 0.." ZTIME_WORDS(ZTIME_MAX_LEAPS)};
        case zone_reason::type_count_bad:
            return {"the type count (typecnt)", "it must lie within 1.." ZTIME_WORDS(ZTIME_MAX_TYPES),
                    "the type count (typecnt) must lie within 1.." ZTIME_WORDS(ZTIME_MAX_TYPES)};
        case zone_reason::transition_count_bad:
            return {"the transition count (timecnt)", "it must lie within 0.." ZTIME_WORDS(ZTIME_MAX_TRANSITIONS),
                    "the transition count (timecnt) must lie within 0.." ZTIME_WORDS(ZTIME_MAX_TRANSITIONS)};
        case zone_reason::abbrev_chars_bad:
            return {"the abbreviation byte count (charcnt)", "it must lie within 0..50",
                    "the abbreviation byte count (charcnt) must lie within 0..50"};
        case zone_reason::isstd_count_bad:
            return {"the standard/wall indicator count (isstdcnt)",
                    "it must be 0 or the type count %d",
                    "the standard/wall indicator count (isstdcnt) must be 0 or the type count"};
        case zone_reason::isut_count_bad:
            return {"the UT/local indicator count (isutcnt)", "it must be 0 or the type count %d",
                    "the UT/local indicator count (isutcnt) must be 0 or the type count"};
        case zone_reason::data_short:
            return {"bytes", "fewer than the counts require", "fewer than the counts require"};
        // The %d here takes the type count, giving for example "the type of transition 7 is 5, but
        // there are only 3 types".
        case zone_reason::transition_type_bad:
            return {"the type of transition", "there are only %d types",
                    "the type of a transition must lie below the type count"};
        case zone_reason::dst_flag_bad:
            return {"the daylight flag of type", "it must be 0 or 1",
                    "the daylight flag of a type must be 0 or 1"};
        // Unlike the other rules with a %d, this one takes charcnt and not the type count.
        case zone_reason::abbrev_index_bad:
            return {"the abbreviation index of type", "the abbreviation text has only %d bytes",
                    "the abbreviation index of a type must lie inside the abbreviation text"};
        case zone_reason::isstd_bad:
            return {"the standard/wall indicator of type", "it must be 0 or 1",
                    "the standard/wall indicator of a type must be 0 or 1"};
        case zone_reason::isut_bad:
            return {"the UT/local indicator of type", "it must be 0 or 1",
                    "the UT/local indicator of a type must be 0 or 1"};
        case zone_reason::second_magic_bad:
            return {"the second header", "it must begin with \"TZif\"",
                    "the second header does not begin with \"TZif\""};
        // Success and failures to find, open, read or close the file end here, so a caller must
        // test for null before printing. A new data check without a case would land here too, with
        // no warning from the switch.
        default:
            return {nullptr, nullptr, nullptr};
    }
}

bool lacks_tzif_magic(const unsigned char* image, std::size_t length) {
    // The order matters: memcmp reads four bytes, so null and shorter images must be settled
    // first. Three bytes "TZi" count as lacking the magic.
    return image == nullptr || length < 4 || std::memcmp(image, "TZif", 4) != 0;
}

}  // namespace ztime

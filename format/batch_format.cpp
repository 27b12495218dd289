// Many instants formatted under one format, each into a slot of its own.
//
// A format of plain text and fixed-width numeric fields has the same length
// for every reading of 1901-2174 (every reading of a 32-bit instant under
// an int offset): it is compiled once into a template and the places where
// digits go, and each slot is the template with its digits written in.
// Anything else, and any slot too short for the whole text, is formatted
// by the directive loop.
#include "format/batch_format.h"

#include <cstring>

#include "format/format.h"
#include "zone/batch.h"

namespace ztime {

namespace {

// The template's longest text, its NUL included; and the most digit places.
constexpr std::size_t TEMPLATE_SIZE = 64;
constexpr int MAX_PLACES = 24;

// What a digit place shows: two digits of a value (a single digit for
// yday_hundreds).
enum class place_value : unsigned char {
    century,        // %Y's first two
    year_in_century,
    month,
    mday,
    mday_blank,     // %e: a space for the tens of 1-9
    hour,
    minute,
    second,
    yday_hundreds,  // %j's first digit
    yday_rest,      // %j's last two
};

struct digit_place {
    place_value value;
    unsigned char at;
};

struct numeric_plan {
    char text[TEMPLATE_SIZE];
    std::size_t length;  // without the NUL
    digit_place places[MAX_PLACES];
    int place_count;
};

// "00" to "99", then " 0" to " 9".
struct pair_table {
    char text[110][2];
    constexpr pair_table() : text{} {
        for (int n = 0; n < 100; ++n) {
            text[n][0] = char('0' + n / 10);
            text[n][1] = char('0' + n % 10);
        }
        for (int n = 0; n < 10; ++n) {
            text[100 + n][0] = ' ';
            text[100 + n][1] = char('0' + n);
        }
    }
};
constexpr pair_table pairs;

struct plan_builder {
    numeric_plan& plan;
    bool add_text(char c) {
        if (plan.length + 1 >= TEMPLATE_SIZE) return false;
        plan.text[plan.length++] = c;
        return true;
    }
    bool add_place(place_value value, std::size_t digits) {
        if (plan.place_count == MAX_PLACES || plan.length + digits + 1 > TEMPLATE_SIZE) return false;
        plan.places[plan.place_count++] = digit_place{value, static_cast<unsigned char>(plan.length)};
        for (std::size_t k = 0; k < digits; ++k) plan.text[plan.length++] = '0';
        return true;
    }
    bool add_format(const char* format);
    bool add_conversion(char conversion) {
        switch (conversion) {
            case 'Y': return add_place(place_value::century, 2) &&
                             add_place(place_value::year_in_century, 2);
            case 'y': return add_place(place_value::year_in_century, 2);
            case 'm': return add_place(place_value::month, 2);
            case 'd': return add_place(place_value::mday, 2);
            case 'e': return add_place(place_value::mday_blank, 2);
            case 'H': return add_place(place_value::hour, 2);
            case 'M': return add_place(place_value::minute, 2);
            case 'S': return add_place(place_value::second, 2);
            case 'j': return add_place(place_value::yday_hundreds, 1) &&
                             add_place(place_value::yday_rest, 2);
            case 'F': return add_format("%Y-%m-%d");
            case 'T': return add_format("%H:%M:%S");
            case 'R': return add_format("%H:%M");
            case 'D': return add_format("%m/%d/%y");
            case 'n': return add_text('\n');
            case 't': return add_text('\t');
            case '%': return add_text('%');
            default: return false;  // flags, modifiers, names, %s, %z, %Z, the end
        }
    }
};

bool plan_builder::add_format(const char* format) {
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            if (!add_text(*p)) return false;
            continue;
        }
        ++p;
        if (!add_conversion(*p)) return false;
    }
    return true;
}

bool compile_numeric(const char* format, numeric_plan* plan) {
    plan->length = 0;
    plan->place_count = 0;
    plan_builder builder{*plan};
    if (!builder.add_format(format)) return false;
    plan->text[plan->length] = '\0';
    return true;
}

// Exactly n bytes (n >= 8) in 8-byte stores, the last one overlapping.
inline void copy_exact(char* destination, const char* source, std::size_t n) {
    std::size_t k = 0;
    for (; k + 8 < n; k += 8) std::memcpy(destination + k, source + k, 8);
    std::memcpy(destination + n - 8, source + n - 8, 8);
}

// One reading's text from its words, into a slot with room for it.
inline void write_numeric(const numeric_plan& plan, const block_words& words, std::size_t i,
                          char* slot) {
    const std::size_t size = plan.length + 1;
    if (size >= 8) {
        copy_exact(slot, plan.text, size);
    } else {
        std::memcpy(slot, plan.text, size);
    }
    const std::uint32_t w0 = words.word[0][i];
    const std::uint32_t w1 = words.word[1][i];
    const std::uint32_t year = w0 & 0xffff;
    const std::uint32_t mday = w0 >> 24;
    const std::uint32_t yday = (words.word[2][i] & 0xffff) + 1;
    const std::uint32_t century = year / 100;
    std::uint32_t values[10];
    values[int(place_value::century)] = century;
    values[int(place_value::year_in_century)] = year - century * 100;
    values[int(place_value::month)] = w0 >> 16 & 0xff;
    values[int(place_value::mday)] = mday;
    values[int(place_value::mday_blank)] = mday < 10 ? 100 + mday : mday;
    values[int(place_value::hour)] = w1 & 0xff;
    values[int(place_value::minute)] = w1 >> 8 & 0xff;
    values[int(place_value::second)] = w1 >> 16 & 0xff;
    values[int(place_value::yday_hundreds)] = yday / 100;
    values[int(place_value::yday_rest)] = yday % 100;
    for (int k = 0; k < plan.place_count; ++k) {
        const digit_place place = plan.places[k];
        const std::uint32_t value = values[int(place.value)];
        if (place.value == place_value::yday_hundreds) {
            slot[place.at] = char('0' + value);
        } else {
            std::memcpy(slot + place.at, pairs.text[value], 2);
        }
    }
}

}  // namespace

std::size_t format_instants(const zone_rules& rules, const char* format, const time_t* instants,
                            std::size_t count, char* buffer, std::size_t stride,
                            std::size_t* lengths) {
    numeric_plan plan;
    const bool numeric = fits_block_pass(rules) && compile_numeric(format, &plan) &&
                         plan.length + 1 <= stride;
    std::size_t failed = 0;
    if (numeric) {
        type_lookup lookup;
        prepare_type_lookup(rules, count, &lookup);
        block_words words;
        // An empty text is a format result of 0.
        const std::size_t result = plan.length;
        for (std::size_t done = 0; done < count; done += BATCH_BLOCK) {
            std::size_t block = count - done < BATCH_BLOCK ? count - done : BATCH_BLOCK;
            words_of_block(lookup, instants + done, block, &words);
            char* slot = buffer + done * stride;
            for (std::size_t i = 0; i < block; ++i, slot += stride) {
                write_numeric(plan, words, i, slot);
                if (lengths != nullptr) lengths[done + i] = result;
            }
        }
        return result == 0 ? count : 0;
    }
    tm records[BATCH_BLOCK];
    char scratch[NUMBER_SCRATCH_SIZE];
    for (std::size_t done = 0; done < count; done += BATCH_BLOCK) {
        std::size_t block = count - done < BATCH_BLOCK ? count - done : BATCH_BLOCK;
        // A reading that does not fit a tm (leap records only) leaves its
        // record as it was: zero, not another call's.
        if (rules.leap_count > 0) std::memset(static_cast<void*>(records), 0, sizeof records);
        local_records_of(rules, instants + done, block, records);
        char* slot = buffer + done * stride;
        for (std::size_t i = 0; i < block; ++i, slot += stride) {
            format_output out{slot, stride, scratch, &rules};
            std::size_t result = format_time(out, slot, stride, format, &records[i]);
            if (lengths != nullptr) lengths[done + i] = result;
            failed += result == 0 ? 1 : 0;
        }
    }
    return failed;
}

}  // namespace ztime

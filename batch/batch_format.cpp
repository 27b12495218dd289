// Many instants formatted under one format, each into a slot of its own.
//
// A format of plain text and fixed-width numeric fields has the same length
// for every reading of 1901-2174 (every reading of a 32-bit instant under
// an int offset): it is compiled once into a template and the places where
// digits go, and each slot is the template with its digits written in.
// Anything else, and any slot too short for the whole text, is formatted
// by the directive loop.
#if defined(__GNUC__) && !defined(__clang__)
// The digits pass is written for the vectoriser, which -O2 runs only in
// its cheapest mode.
#pragma GCC optimize("tree-vectorize", "vect-cost-model=dynamic")
#endif

#include "batch/batch_format.h"

#include <cstring>

#include "batch/batch.h"
#include "batch/batch_scratch.h"
#include "batch/block_loops.h"
#include "format/format.h"
#include "mktime/mktime.h"
#include "platform/processor.h"

namespace ztime {

namespace {

// The template's longest text, its NUL included; and the most digit places.
constexpr std::size_t TEMPLATE_SIZE = 64;
constexpr int MAX_PLACES = 24;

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

struct plan_builder {
    numeric_plan& plan;
    bool add_text(char c) {
        if (plan.length + 1 >= TEMPLATE_SIZE) return false;
        plan.text[plan.length++] = c;
        return true;
    }
    bool add_place(place_value value, std::size_t digits) {
        if (plan.place_count == MAX_PLACES || plan.length + digits + 1 > TEMPLATE_SIZE)
            return false;
        plan.places[plan.place_count++] =
            digit_place{value, static_cast<unsigned char>(plan.length)};
        for (std::size_t k = 0; k < digits; ++k) plan.text[plan.length++] = '0';
        return true;
    }
    bool add_format(const char* format);
    bool add_conversion(char conversion) {
        switch (conversion) {
            case 'Y':
                return add_place(place_value::century, 2) &&
                       add_place(place_value::year_in_century, 2);
            case 'y':
                return add_place(place_value::year_in_century, 2);
            case 'm':
                return add_place(place_value::month, 2);
            case 'd':
                return add_place(place_value::mday, 2);
            case 'e':
                return add_place(place_value::mday_blank, 2);
            case 'H':
                return add_place(place_value::hour, 2);
            case 'M':
                return add_place(place_value::minute, 2);
            case 'S':
                return add_place(place_value::second, 2);
            case 'j':
                return add_place(place_value::yday_hundreds, 1) &&
                       add_place(place_value::yday_rest, 2);
            case 'F':
                return add_format("%Y-%m-%d");
            case 'T':
                return add_format("%H:%M:%S");
            case 'R':
                return add_format("%H:%M");
            case 'D':
                return add_format("%m/%d/%y");
            case 'n':
                return add_text('\n');
            case 't':
                return add_text('\t');
            case '%':
                return add_text('%');
            default:
                return false;  // flags, modifiers, names, %s, %z, %Z, the end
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

// Out of line, as fields_portable is: the dispatch stays a few instructions.
__attribute__((noinline)) void digits_portable(const block_words& words, std::size_t count,
                                               block_digits* digits) {
    digits_loop(words, count, digits);
}

}  // namespace

void digits_of_block(vector_path path, const block_words& words, std::size_t count,
                     block_digits* digits) {
#if ZTIME_VECTOR_CODE
    if (path == vector_path::avx512) {
        digits_avx512(words, count, digits);
        return;
    }
    if (path == vector_path::avx2) {
        digits_avx2(words, count, digits);
        return;
    }
#else
    (void)path;
#endif
    digits_portable(words, count, digits);
}

namespace {

// The block's texts: the template into every slot, then each place's
// digits down the slots, in the order of the places (so that a single
// digit's spare byte is overwritten by the place after it).
void write_numeric(const numeric_plan& plan, const block_digits& digits, std::size_t count,
                   char* slots, std::size_t stride) {
    const std::size_t size = plan.length + 1;
    char* slot = slots;
    for (std::size_t i = 0; i < count; ++i, slot += stride) {
        if (size >= 8) {
            copy_exact(slot, plan.text, size);
        } else {
            std::memcpy(slot, plan.text, size);
        }
    }
    for (int k = 0; k < plan.place_count; ++k) {
        const digit_place place = plan.places[k];
        const std::uint16_t* pairs_of_place = digits.pair[int(place.value)];
        char* at = slots + place.at;
        for (std::size_t i = 0; i < count; ++i, at += stride) {
            std::memcpy(at, &pairs_of_place[i], 2);
        }
    }
}

// The two paths in frames of their own, so that a call's stack is the
// deeper one's, not their sum.
// The plan comes by value: a copy of its own, which the slots' stores
// cannot reach, stays in registers through the loops.
__attribute__((noinline)) std::size_t format_numeric(const zone_rules& rules,
                                                     const numeric_plan plan,
                                                     const time_t* instants, std::size_t count,
                                                     char* buffer, std::size_t stride,
                                                     std::size_t* lengths) {
    const vector_path path = allowed_vector_path();
    const scratch_lease scratch(wants_type_tables(rules, count));
    type_lookup lookup;
    prepare_type_lookup(rules, count, scratch.lookup_tables(), &lookup);
    block_words words;
    block_digits digits;
    // An empty text is a format result of 0.
    const std::size_t result = plan.length;
    for (std::size_t done = 0; done < count; done += BATCH_BLOCK) {
        std::size_t block = count - done < BATCH_BLOCK ? count - done : BATCH_BLOCK;
        words_of_block(lookup, path, instants + done, block, &words);
        digits_of_block(path, words, block, &digits);
        write_numeric(plan, digits, block, buffer + done * stride, stride);
        if (lengths != nullptr) {
            for (std::size_t i = 0; i < block; ++i) lengths[done + i] = result;
        }
    }
    return result == 0 ? count : 0;
}

__attribute__((noinline)) std::size_t format_by_directives(const zone_rules& rules,
                                                           const char* format,
                                                           const time_t* instants,
                                                           std::size_t count, char* buffer,
                                                           std::size_t stride,
                                                           std::size_t* lengths) {
    std::size_t failed = 0;
    // The directive loop's cost is the record's, not its reading's: a few
    // records at a time keep the stack small.
    constexpr std::size_t RECORD_BLOCK = 16;
    tm records[RECORD_BLOCK];
    char scratch[NUMBER_SCRATCH_SIZE];
    for (std::size_t done = 0; done < count; done += RECORD_BLOCK) {
        std::size_t block = count - done < RECORD_BLOCK ? count - done : RECORD_BLOCK;
        // A reading that does not fit a tm (leap records only) leaves its
        // record as it was: zero, not another call's.
        if (rules.leap_count > 0) std::memset(static_cast<void*>(records), 0, sizeof records);
        local_records_of(rules, instants + done, block, records);
        char* slot = buffer + done * stride;
        for (std::size_t i = 0; i < block; ++i, slot += stride) {
            format_output out{slot, stride, scratch, make_instant_in, &rules};
            out.colon_offsets = true;
            std::size_t result = format_time(out, slot, stride, format, &records[i]);
            if (lengths != nullptr) lengths[done + i] = result;
            failed += result == 0 ? 1 : 0;
        }
    }
    return failed;
}

}  // namespace

std::size_t format_instants(const zone_rules& rules, const char* format, const time_t* instants,
                            std::size_t count, char* buffer, std::size_t stride,
                            std::size_t* lengths) {
    numeric_plan plan;
    if (fits_block_pass(rules) && compile_numeric(format, &plan) && plan.length + 1 <= stride)
        return format_numeric(rules, plan, instants, count, buffer, stride, lengths);
    return format_by_directives(rules, format, instants, count, buffer, stride, lengths);
}

}  // namespace ztime

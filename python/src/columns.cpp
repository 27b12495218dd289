// The columns' loops: read a chunk into the batch calls' layout, call, and
// write the answers out (python/src/columns.h).
#include "columns.h"

#include <cstring>
#include <limits>
#include <vector>

namespace ztime::python {

namespace {

// Elements a batch call takes at once: large enough that a call's set-up
// (the zone's bucket words) is spread thin, small enough that the chunk's
// instants and fields stay in the second-level cache.
constexpr std::size_t CHUNK = 16384;

// The smallest int64 is the value NumPy's datetime64 keeps for NaT. It is tested for before any
// arithmetic on a ticks column; in a seconds_i64 column the same bits are an ordinary, very early
// second.
constexpr std::int64_t NOT_A_TIME = std::numeric_limits<std::int64_t>::min();
// FAILURE_INSTANT is both the batch calls' failure mark and the last instant that can be read. It
// is widened to int64 here so that signed 64-bit seconds compare with it without wrapping.
constexpr std::int64_t LAST_INSTANT = std::int64_t(FAILURE_INSTANT);

// Seconds and the ticks below the second, rounding towards minus infinity
// (a tick before 1970 lies in the second before). TICKS is a constant so
// that the division is a multiplication.
template <std::int64_t TICKS>
inline std::int64_t split_ticks(std::int64_t ticks, std::int64_t* below) {
    // Division in C++ truncates towards zero, so a negative remainder means the quotient is one
    // too high. With TICKS 1000, -1 gives 0 and -1 at first, then -1 second and 999 ticks. The
    // ticks below therefore stay in 0 to TICKS - 1 for either sign.
    std::int64_t seconds = ticks / TICKS;
    std::int64_t rest = ticks - seconds * TICKS;
    if (rest < 0) {
        seconds -= 1;
        rest += TICKS;
    }
    *below = rest;
    return seconds;
}

// What one element reads as: seconds since 1970 and ticks below the second,
// or the fault that stops it.
template <instant_layout LAYOUT, std::int64_t TICKS>
inline element_fault read_element(const char* at, std::int64_t* seconds, std::int64_t* below,
                                  std::int64_t* value) {
    // One branch is compiled per layout. This one never writes value, so the caller has to set it
    // beforehand. The bytes are copied with memcpy because a stride can put elements at addresses
    // not aligned for their type.
    if constexpr (LAYOUT == instant_layout::seconds_u32) {
        std::uint32_t instant;
        std::memcpy(&instant, at, sizeof instant);
        *seconds = instant;
        *below = 0;
        return element_fault::none;
    } else if constexpr (LAYOUT == instant_layout::seconds_i64) {
        std::memcpy(value, at, sizeof *value);
        *seconds = *value;
        *below = 0;
    } else {
        std::memcpy(value, at, sizeof *value);
        // NaT leaves here with seconds and below still unwritten, so the caller must give them
        // values before using them.
        if (*value == NOT_A_TIME) return element_fault::not_a_time;
        *seconds = split_ticks<TICKS>(*value, below);
    }
    return element_fault::none;
}

// Reads the instants of elements [start, start + count) into instants
// (and their ticks below the second into below, unless null). A fault
// either marks the mask and reads as instant 0, or stops the read.
template <instant_layout LAYOUT, std::int64_t TICKS>
bool read_instants(const instant_column& in, std::size_t start, std::size_t count,
                   time_t* instants, std::int64_t* below, std::uint8_t* mask,
                   column_outcome* outcome) {
    // The stride counts bytes, not elements. The position in the column is start + k, while
    // instants and below are indexed from the start of the chunk; the mask, like the reported
    // position, covers the whole column.
    const char* at = in.data + std::ptrdiff_t(start) * in.stride;
    for (std::size_t k = 0; k < count; ++k, at += in.stride) {
        std::int64_t seconds;
        std::int64_t rest;
        std::int64_t value = 0;
        element_fault fault = read_element<LAYOUT, TICKS>(at, &seconds, &rest, &value);
        // Each uint32 is a valid instant, so that layout skips the range check. The others are
        // checked after the split: at 1000 ticks a second, -1 becomes second -1 and is out of
        // range, although it lies only a millisecond before 1970.
        if (LAYOUT != instant_layout::seconds_u32 && fault == element_fault::none &&
            (seconds < 0 || seconds > LAST_INSTANT)) {
            fault = element_fault::out_of_range;
        }
        if (fault != element_fault::none) {
            // Without a mask the first fault ends the call, reported with its position in the
            // column and its raw value. Results of earlier chunks have been written by then.
            if (mask == nullptr) {
                *outcome = {fault, start + k, value};
                return false;
            }
            // The mask is only ever set here, never cleared, and the callers take any nonzero
            // entry as a fault, so it has to arrive zeroed. Seconds and rest are then reset
            // because NaT left them unset, and because the batch call still needs a valid instant
            // in this place.
            mask[start + k] = 1;
            seconds = 0;
            rest = 0;
        }
        instants[k] = time_t(seconds);
        if (below != nullptr) below[k] = rest;
    }
    return true;
}

using instant_reader = bool (*)(const instant_column&, std::size_t, std::size_t, time_t*,
                                std::int64_t*, std::uint8_t*, column_outcome*);

// The reader for a column's layout and unit.
instant_reader reader_for(const instant_column& in) {
    switch (in.layout) {
    case instant_layout::seconds_u32:
        return read_instants<instant_layout::seconds_u32, 1>;
    case instant_layout::seconds_i64:
        return read_instants<instant_layout::seconds_i64, 1>;
    case instant_layout::ticks:
        break;
    }
    // The unit is chosen once per column, which turns it into the compile-time TICKS of the loop.
    // The two seconds layouts have returned or been read above without looking at
    // ticks_per_second.
    switch (in.ticks_per_second) {
    case 1: return read_instants<instant_layout::ticks, 1>;
    case 1000: return read_instants<instant_layout::ticks, 1000>;
    case 1000000: return read_instants<instant_layout::ticks, 1000000>;
    case 1000000000: return read_instants<instant_layout::ticks, 1000000000>;
    case 1000000000000: return read_instants<instant_layout::ticks, 1000000000000>;
    case 1000000000000000: return read_instants<instant_layout::ticks, 1000000000000000>;
    // Any value not listed is read as 10^18 ticks a second, so a new unit needs its own case here
    // and in wall_reader_for. At this unit an int64 reaches only about 9.2 seconds either side of
    // 1970.
    default: return read_instants<instant_layout::ticks, 1000000000000000000>;
    }
}

// Wall-clock seconds (any, before 1970 too) and ticks below, for the way
// back: NaT is the only fault here.
template <std::int64_t TICKS>
bool read_walls(const instant_column& in, std::size_t start, std::size_t count,
                std::int64_t* seconds, std::int64_t* below, std::uint8_t* mask,
                column_outcome* outcome) {
    // Elements are copied as int64 whatever the layout, and only a ticks column can hold NaT.
    // Seconds before 1970 or past the last instant pass through, since a wall reading is judged
    // later, with its zone.
    const bool may_be_nat = in.layout == instant_layout::ticks;
    const char* at = in.data + std::ptrdiff_t(start) * in.stride;
    for (std::size_t k = 0; k < count; ++k, at += in.stride) {
        std::int64_t value;
        std::memcpy(&value, at, sizeof value);
        if (may_be_nat && value == NOT_A_TIME) {
            if (mask == nullptr) {
                *outcome = {element_fault::not_a_time, start + k, value};
                return false;
            }
            mask[start + k] = 1;
            // Zero stands in for NaT so that the rest of the chunk can be converted. choose_chunk
            // sees the mask and writes NaT over whatever this placeholder gives.
            value = 0;
        }
        seconds[k] = split_ticks<TICKS>(value, &below[k]);
    }
    return true;
}

using wall_reader = bool (*)(const instant_column&, std::size_t, std::size_t, std::int64_t*,
                             std::int64_t*, std::uint8_t*, column_outcome*);

wall_reader wall_reader_for(const instant_column& in) {
    // A seconds column is split with one tick a second, so its ticks below are 0.
    // column_to_instant makes the same choice when it scales the answers; the two must agree.
    if (in.layout != instant_layout::ticks) return read_walls<1>;
    switch (in.ticks_per_second) {
    case 1: return read_walls<1>;
    case 1000: return read_walls<1000>;
    case 1000000: return read_walls<1000000>;
    case 1000000000: return read_walls<1000000000>;
    case 1000000000000: return read_walls<1000000000000>;
    case 1000000000000000: return read_walls<1000000000000000>;
    default: return read_walls<1000000000000000000>;
    }
}

// The proleptic Gregorian date of a count of days since 1970-01-01, by
// 400-year eras counted from 0000-03-01 (so that the leap day ends a year).
void civil_from_days(std::int64_t days, std::int64_t* year, int* month, int* day) {
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. For days 0 the steps below give
    // era 4, day of era 135080, year of era 369, day of year 306 and month 10 from March, which is
    // 1 January 1970.
    const std::int64_t shifted = days + 719468;
    // An era has 146097 days. Taking 146096 off a negative count makes the truncating division
    // round down: -1 gives era -1 and day of era 146096, so the day of era is never negative.
    const std::int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const std::int64_t day_of_era = shifted - era * 146097;
    // The corrections take out the leap days passed so far, so that dividing by 365 does not run
    // ahead. Day 1460 of an era is the leap day that ends year 3: 1460 - 1 is 1459, which gives 3,
    // where 1460 / 365 would give 4.
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // From March on, each run of five months has 153 days, so this linear formula finds the month
    // without a table. January and February come out as 10 and 11 and belong to the next calendar
    // year, hence the 1 added to the year.
    const std::int64_t month_from_march = (5 * day_of_year + 2) / 153;
    *day = int(day_of_year - (153 * month_from_march + 2) / 5 + 1);
    *month = int(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
    *year = year_of_era + era * 400 + (*month <= 2 ? 1 : 0);
}

// A reading far outside the range: no instant of 1970-2106 has it, and its
// year would not fit a tm.
constexpr std::int64_t WALL_LIMIT = std::int64_t(1) << 40;

// The caller keeps wall within WALL_LIMIT, about 34,800 years either side of 1970, so the year
// fits an int. The weekday and the day of the year are left at 0.
void reading_of_wall(std::int64_t wall, tm* reading) {
    std::int64_t days = wall / 86400;
    std::int64_t second_of_day = wall - days * 86400;
    // Rounds down to the day that holds the second: wall -1 becomes day -1 and second 86399, that
    // is 1969-12-31 23:59:59.
    if (second_of_day < 0) {
        days -= 1;
        second_of_day += 86400;
    }
    std::int64_t year;
    int month;
    int day;
    civil_from_days(days, &year, &month, &day);
    *reading = tm{};
    reading->tm_year = int(year - 1900);
    reading->tm_mon = month - 1;
    reading->tm_mday = day;
    reading->tm_hour = int(second_of_day / 3600);
    reading->tm_min = int(second_of_day / 60 % 60);
    reading->tm_sec = int(second_of_day % 60);
    // By the C convention a negative tm_isdst means that it is not known whether daylight time
    // applies.
    reading->tm_isdst = -1;
}

// Why the batch call gave FAILURE_INSTANT for reading: nothing (the range's
// last instant itself), out of range, or the gap or fold that "raise" and
// "NaT" refuse.
element_fault failure_of(const zone& local_zone, const tm& reading, back_choice choice) {
    // Both of these choices go to the batch call as reject, so a gap, a fold and an unreachable
    // reading all come back as the same mark. The lookup separates the first two; choose_instant
    // then tells the true last instant from a reading outside the range.
    if (choice == back_choice::raise || choice == back_choice::not_a_time) {
        civil_kind kind = local_zone.lookup(reading).kind;
        if (kind == civil_kind::skipped) return element_fault::skipped;
        if (kind == civil_kind::repeated) return element_fault::repeated;
        return local_zone.choose_instant(reading, civil_choice::compatible) ? element_fault::none
                                                                            : element_fault::out_of_range;
    }
    civil_choice taken = choice == back_choice::earlier ? civil_choice::earlier
                         : choice == back_choice::later ? civil_choice::later
                                                        : civil_choice::compatible;
    // choose_instant can return no value at all, so unlike the batch call it does not confuse the
    // last instant with a failure.
    return local_zone.choose_instant(reading, taken) ? element_fault::none
                                                     : element_fault::out_of_range;
}

civil_choice batch_choice(back_choice choice) {
    switch (choice) {
    case back_choice::earlier: return civil_choice::earlier;
    case back_choice::later: return civil_choice::later;
    case back_choice::compatible: return civil_choice::compatible;
    default: return civil_choice::reject;
    }
}

// The batch call over a chunk of readings, and the answers as ticks. A
// reading with no answer is NaT under the choice "NaT" when it is a gap or
// a fold; any other fault marks the mask or stops the call.
bool choose_chunk(const zone& local_zone, const tm* readings, const std::int64_t* below,
                  const std::uint8_t* out_of_reach, std::size_t start, std::size_t count,
                  back_choice choice, std::int64_t ticks_per_second, time_t* found,
                  std::int64_t* instants, std::uint8_t* mask, const std::int64_t* values,
                  column_outcome* outcome) {
    // Placeholder readings for masked and far elements go through the batch call too, and their
    // answers are dropped below. When the returned count is 0, no element needs the slower check
    // in failure_of.
    std::size_t failed = batch_choose_instant(local_zone, readings, count, batch_choice(choice),
                                              found);
    for (std::size_t k = 0; k < count; ++k) {
        std::size_t position = start + k;
        // Comes first because the reading of such an element may be a placeholder, whose perfectly
        // good answer would otherwise be stored.
        if (mask != nullptr && mask[position] != 0) {
            instants[position] = NOT_A_TIME;
            continue;
        }
        element_fault fault = element_fault::none;
        if (out_of_reach[k] != 0) {
            fault = element_fault::out_of_range;
        } else if (failed != 0 && found[k] == FAILURE_INSTANT) {
            fault = failure_of(local_zone, readings[k], choice);
        }
        if (fault == element_fault::none) {
            // The ticks split off before the search are put back: instant 1000 with 250 below, at
            // 1000 ticks a second, gives 1000250.
            instants[position] = std::int64_t(found[k]) * ticks_per_second + below[k];
            continue;
        }
        // Under this choice a gap or a fold is an expected answer, so it gives NaT without marking
        // the mask or ending the call. An out-of-range reading still counts as a fault.
        if (choice == back_choice::not_a_time &&
            (fault == element_fault::skipped || fault == element_fault::repeated)) {
            instants[position] = NOT_A_TIME;
            continue;
        }
        // values holds what the caller wants reported: whole wall seconds from column_to_instant,
        // the year from fields_to_instant.
        if (mask == nullptr) {
            *outcome = {fault, position, values[k]};
            return false;
        }
        mask[position] = 1;
        instants[position] = NOT_A_TIME;
    }
    return true;
}

}  // namespace

column_outcome column_to_fields(const zone& local_zone, const instant_column& in,
                                local_fields* results, std::int64_t* subsecond,
                                std::uint8_t* mask) {
    column_outcome outcome;
    // The batch call's own layout: no copy at all.
    if (in.layout == instant_layout::seconds_u32 && in.stride == sizeof(time_t)) {
        // Four-byte instants laid end to end are passed straight through, which relies on in.data
        // being aligned for time_t. No value of this layout can be a fault, so the mask is left
        // alone.
        batch_to_local_fields(local_zone, reinterpret_cast<const time_t*>(in.data), in.count,
                              results);
        if (subsecond != nullptr) std::memset(subsecond, 0, in.count * sizeof *subsecond);
        return outcome;
    }
    instant_reader read = reader_for(in);
    // Sized for one chunk and reused by each. An empty column allocates no elements and never
    // enters the loop.
    std::vector<time_t> instants(std::min(in.count, CHUNK));
    for (std::size_t start = 0; start < in.count; start += CHUNK) {
        std::size_t count = std::min(CHUNK, in.count - start);
        // subsecond is moved to the chunk because the reader indexes it from 0; the mask is passed
        // whole because the reader adds start itself. A marked element ends up with the fields of
        // instant 0, and only the mask tells it apart.
        if (!read(in, start, count, instants.data(),
                  subsecond != nullptr ? subsecond + start : nullptr, mask, &outcome)) {
            return outcome;
        }
        batch_to_local_fields(local_zone, instants.data(), count, results + start);
    }
    return outcome;
}

column_outcome column_to_wall(const zone& local_zone, const instant_column& in,
                              std::int64_t* wall, std::uint8_t* mask) {
    column_outcome outcome;
    instant_reader read = reader_for(in);
    std::size_t room = std::min(in.count, CHUNK);
    std::vector<time_t> instants(room);
    std::vector<std::int64_t> below(room);
    std::vector<local_fields> fields(room);
    // The answers are in this unit for a seconds column as well, unlike in column_to_instant,
    // which uses 1 there.
    const std::int64_t ticks = in.ticks_per_second;
    for (std::size_t start = 0; start < in.count; start += CHUNK) {
        std::size_t count = std::min(CHUNK, in.count - start);
        if (!read(in, start, count, instants.data(), below.data(), mask, &outcome)) {
            return outcome;
        }
        batch_to_local_fields(local_zone, instants.data(), count, fields.data());
        std::int64_t* out = wall + start;
        for (std::size_t k = 0; k < count; ++k) {
            // The offset is added in seconds before scaling: instant 1000 at offset 3600, with
            // 1000 ticks a second and 250 below, gives 4600250.
            out[k] = (std::int64_t(instants[k]) + fields[k].utc_offset) * ticks + below[k];
        }
        // Marked elements were converted as instant 0 and now hold a plausible wall time, so NaT
        // has to be written after the loop above.
        if (mask != nullptr) {
            for (std::size_t k = 0; k < count; ++k) {
                if (mask[start + k] != 0) out[k] = NOT_A_TIME;
            }
        }
    }
    return outcome;
}

column_outcome column_format(const zone& local_zone, const char* format,
                             const instant_column& in, char* slots, std::size_t stride,
                             bool* needs_wider, std::uint8_t* mask) {
    column_outcome outcome;
    *needs_wider = false;
    instant_reader read = reader_for(in);
    std::size_t room = std::min(in.count, CHUNK);
    std::vector<time_t> instants(room);
    std::vector<std::size_t> lengths(room);
    for (std::size_t start = 0; start < in.count; start += CHUNK) {
        std::size_t count = std::min(CHUNK, in.count - start);
        const time_t* chunk = instants.data();
        // Uses the column's own memory as the chunk when its layout already matches, so instants
        // stays unused and nothing can be marked.
        if (in.layout == instant_layout::seconds_u32 && in.stride == sizeof(time_t)) {
            chunk = reinterpret_cast<const time_t*>(in.data) + start;
        } else if (!read(in, start, count, instants.data(), nullptr, mask, &outcome)) {
            return outcome;
        }
        char* out = slots + start * stride;
        std::size_t empty =
            batch_format(local_zone, format, chunk, count, out, stride, lengths.data());
        // The pass over the chunk is needed only to blank marked slots or to find texts of length
        // 0.
        if (empty == 0 && mask == nullptr) continue;
        for (std::size_t k = 0; k < count; ++k) {
            if (mask != nullptr && mask[start + k] != 0) {
                // Wipes the text that the placeholder instant 0 produced. Being tested first, a
                // marked element never asks for wider slots.
                std::memset(out + k * stride, 0, stride);
            } else if (lengths[k] == 0) {
                *needs_wider = true;
            }
        }
    }
    return outcome;
}

column_outcome column_format_ucs4(const zone& local_zone, const char* format,
                                  const instant_column& in, std::uint32_t* slots,
                                  std::size_t width, bool* needs_wider, bool* any_high_byte,
                                  std::uint8_t* mask) {
    column_outcome outcome;
    *needs_wider = false;
    *any_high_byte = false;
    instant_reader read = reader_for(in);
    // batch_format works on char slots with room for a terminating NUL, while the UCS-4 slots hold
    // width characters and no terminator. The extra byte lets a text fill its slot completely.
    const std::size_t stride = width + 1;
    std::size_t room = std::min(in.count, CHUNK);
    std::vector<time_t> instants(room);
    std::vector<std::size_t> lengths(room);
    std::vector<char> text(room * stride);
    unsigned char high = 0;
    for (std::size_t start = 0; start < in.count; start += CHUNK) {
        std::size_t count = std::min(CHUNK, in.count - start);
        const time_t* chunk = instants.data();
        if (in.layout == instant_layout::seconds_u32 && in.stride == sizeof(time_t)) {
            chunk = reinterpret_cast<const time_t*>(in.data) + start;
        } else if (!read(in, start, count, instants.data(), nullptr, mask, &outcome)) {
            return outcome;
        }
        batch_format(local_zone, format, chunk, count, text.data(), stride, lengths.data());
        for (std::size_t k = 0; k < count; ++k) {
            // Nothing is written for a marked element, nor past the length of a text, so the
            // caller's slots must hold their padding, such as zeros, beforehand.
            if (mask != nullptr && mask[start + k] != 0) continue;
            std::size_t length = lengths[k];
            if (length == 0) *needs_wider = true;
            const unsigned char* from =
                reinterpret_cast<const unsigned char*>(text.data() + k * stride);
            std::uint32_t* to = slots + (start + k) * width;
            // Each byte becomes one character of its own, which is right for ASCII only. The bytes
            // are gathered in high, whose top bit then shows whether any was 0x80 or above, so
            // that the caller can tell when a multibyte text was split up.
            for (std::size_t c = 0; c < length; ++c) {
                to[c] = from[c];
                high |= from[c];
            }
        }
    }
    *any_high_byte = (high & 0x80) != 0;
    return outcome;
}

column_outcome column_to_instant(const zone& local_zone, const instant_column& in,
                                 back_choice choice, std::int64_t* instants,
                                 std::uint8_t* mask) {
    column_outcome outcome;
    wall_reader read = wall_reader_for(in);
    std::size_t room = std::min(in.count, CHUNK);
    std::vector<std::int64_t> walls(room);
    std::vector<std::int64_t> below(room);
    std::vector<tm> readings(room);
    std::vector<std::uint8_t> out_of_reach(room);
    std::vector<time_t> found(room);
    const std::int64_t ticks = in.layout == instant_layout::ticks ? in.ticks_per_second : 1;
    for (std::size_t start = 0; start < in.count; start += CHUNK) {
        std::size_t count = std::min(CHUNK, in.count - start);
        if (!read(in, start, count, walls.data(), below.data(), mask, &outcome)) return outcome;
        for (std::size_t k = 0; k < count; ++k) {
            // A far reading is replaced by 0 before the date is computed, so that its year cannot
            // overflow tm_year. The flag makes choose_chunk report it as out of range whatever the
            // placeholder finds.
            bool far = walls[k] > WALL_LIMIT || walls[k] < -WALL_LIMIT;
            out_of_reach[k] = far ? 1 : 0;
            reading_of_wall(far ? 0 : walls[k], &readings[k]);
        }
        if (!choose_chunk(local_zone, readings.data(), below.data(), out_of_reach.data(), start,
                          count, choice, ticks, found.data(), instants, mask, walls.data(),
                          &outcome)) {
            return outcome;
        }
    }
    return outcome;
}

column_outcome fields_to_instant(const zone& local_zone, const field_columns& in,
                                 back_choice choice, std::int64_t* instants,
                                 std::uint8_t* mask) {
    column_outcome outcome;
    std::size_t room = std::min(in.count, CHUNK);
    std::vector<std::int64_t> below(room);
    std::vector<std::int64_t> values(room);
    std::vector<tm> readings(room);
    std::vector<std::uint8_t> out_of_reach(room);
    std::vector<time_t> found(room);
    // Fields far outside their ranges would overflow a tm's int: no instant
    // of the range has them.
    constexpr std::int64_t FIELD_LIMIT = std::int64_t(1) << 30;
    // The margin to the int range also covers the 1900 taken off the year and the 1 taken off the
    // month below.
    auto fits = [](std::int64_t value) { return value > -FIELD_LIMIT && value < FIELD_LIMIT; };
    for (std::size_t start = 0; start < in.count; start += CHUNK) {
        std::size_t count = std::min(CHUNK, in.count - start);
        for (std::size_t k = 0; k < count; ++k) {
            std::size_t i = start + k;
            std::int64_t sub = in.subsecond != nullptr ? in.subsecond[i] : 0;
            // A subsecond must lie in 0 to ticks_per_second - 1, because it is added to the answer
            // unchanged: at 1000 ticks a second, 1000 would run into the next second. It is
            // refused in the same way as a field that is too large.
            bool far = !fits(in.year[i]) || !fits(in.month[i]) || !fits(in.day[i]) ||
                       !fits(in.hour[i]) || !fits(in.minute[i]) || !fits(in.second[i]) ||
                       sub < 0 || sub >= in.ticks_per_second;
            out_of_reach[k] = far ? 1 : 0;
            tm& reading = readings[k];
            // readings is reused from chunk to chunk, so each is cleared first. A far element
            // keeps the cleared reading, which is never used for an answer.
            reading = tm{};
            reading.tm_isdst = -1;
            if (!far) {
                reading.tm_year = int(in.year[i] - 1900);
                reading.tm_mon = int(in.month[i] - 1);
                reading.tm_mday = int(in.day[i]);
                reading.tm_hour = int(in.hour[i]);
                reading.tm_min = int(in.minute[i]);
                reading.tm_sec = int(in.second[i]);
            }
            below[k] = far ? 0 : sub;
            // The year is what a stopped call reports, even when another field caused the fault.
            values[k] = in.year[i];
        }
        if (!choose_chunk(local_zone, readings.data(), below.data(), out_of_reach.data(), start,
                          count, choice, in.ticks_per_second, found.data(), instants, mask,
                          values.data(), &outcome)) {
            return outcome;
        }
    }
    return outcome;
}

}  // namespace ztime::python

// The Python module's columns: numpy's layouts read and written around
// ztime's batch calls, with no Python in sight, so that every call runs
// with the interpreter's lock released. A column is read in chunks that
// the batch calls take whole; nothing is copied where the layout is already
// the batch calls' own (contiguous uint32 instants in, local_fields out).
#ifndef ZTIME_PYTHON_COLUMNS_H
#define ZTIME_PYTHON_COLUMNS_H

#include <cstddef>
#include <cstdint>

#include <ztime/ztime.h>

namespace ztime::python {

// How an element of an input column holds its instant.
enum class instant_layout {
    seconds_u32,  // uint32 seconds since 1970 (the batch calls' own)
    seconds_i64,  // int64 seconds since 1970
    ticks,        // int64 counts of 1/ticks_per_second s (datetime64); INT64_MIN is NaT
};

struct instant_column {
    const char* data;
    std::ptrdiff_t stride;  // bytes from one element to the next
    std::size_t count;
    instant_layout layout;
    std::int64_t ticks_per_second;  // 1 but for ticks
};

// Why an element has no answer.
enum class element_fault {
    none,
    not_a_time,    // NaT
    out_of_range,  // before 1970-01-01 00:00:00 or after 2106-02-07 06:28:15 UTC
    skipped,       // a local time the clocks jumped over, under the choice "raise" or "NaT"
    repeated,      // a local time the clocks showed twice, under "raise" or "NaT"
};

// A call's outcome: the first element without an answer and why, when the
// call stops there (a mask was not given). With a mask, every such element
// is marked in it and the call goes on.
struct column_outcome {
    element_fault fault = element_fault::none;
    std::size_t position = 0;
    std::int64_t value = 0;  // the element as read: seconds, ticks or wall seconds
};

// The civil choice of the way back, the batch call's and the module's two.
enum class back_choice { compatible, earlier, later, raise, not_a_time };

// Local fields of each instant into results (local_fields, contiguous).
// subsecond, unless null, receives each element's ticks below the second.
column_outcome column_to_fields(const zone& local_zone, const instant_column& in,
                                local_fields* results, std::int64_t* subsecond,
                                std::uint8_t* mask);

// Wall-clock ticks of each instant ((instant + offset) * ticks_per_second
// plus the ticks below the second); INT64_MIN where the mask is set.
column_outcome column_to_wall(const zone& local_zone, const instant_column& in,
                              std::int64_t* wall, std::uint8_t* mask);

// Each instant formatted into a slot of stride bytes (NUL-padded: the
// caller gives zeroed storage). Returns through *needs_wider whether some
// text did not fit its slot, and through *any_high_byte whether a text holds
// a byte above 127.
column_outcome column_format(const zone& local_zone, const char* format,
                             const instant_column& in, char* slots, std::size_t stride,
                             bool* needs_wider, std::uint8_t* mask);

// The same into numpy's str layout: width UCS-4 code points a slot, the
// bytes widened as they are (the caller checks they were ASCII).
column_outcome column_format_ucs4(const zone& local_zone, const char* format,
                                  const instant_column& in, std::uint32_t* slots,
                                  std::size_t width, bool* needs_wider, bool* any_high_byte,
                                  std::uint8_t* mask);

// Wall-clock readings back to instants, as ticks of the same unit (the
// ticks below the second put back). in is a ticks or seconds column of wall
// clock readings.
column_outcome column_to_instant(const zone& local_zone, const instant_column& in,
                                 back_choice choice, std::int64_t* instants,
                                 std::uint8_t* mask);

// Local fields back to instants: six int64 columns (year as written, month
// 1-12, day, hour, minute, second, out-of-range values carried as a civil
// time is), contiguous, and the ticks below the second (or null) of
// ticks_per_second.
struct field_columns {
    const std::int64_t* year;
    const std::int64_t* month;
    const std::int64_t* day;
    const std::int64_t* hour;
    const std::int64_t* minute;
    const std::int64_t* second;
    const std::int64_t* subsecond;
    std::size_t count;
    std::int64_t ticks_per_second;
};
column_outcome fields_to_instant(const zone& local_zone, const field_columns& in,
                                 back_choice choice, std::int64_t* instants,
                                 std::uint8_t* mask);

}  // namespace ztime::python

#endif  // ZTIME_PYTHON_COLUMNS_H

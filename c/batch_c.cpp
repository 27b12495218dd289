// The C interface's batch calls over the C++ ones.
#include "c/c_records.h"

using namespace ztime::c_interface;

// ---- Many instants at once: the C records pass through blocks of the C++
// ones, the compact fields byte for byte (the layouts are the same).

namespace {

// ztime_zone_batch_to_local_fields copies whole blocks with memcpy, so both structs must have the
// same size and the same places for yday and utc_offset. A change to one side alone that moves
// either field stops the build here.
static_assert(sizeof(ztime_local_fields) == sizeof(ztime::local_fields) &&
                  offsetof(ztime_local_fields, yday) == offsetof(ztime::local_fields, yday) &&
                  offsetof(ztime_local_fields, utc_offset) ==
                      offsetof(ztime::local_fields, utc_offset),
              "the C and C++ compact readings agree");

// The C records pass through a few C++ ones at a time, on the stack (56
// bytes each on a 64-bit machine), beside what the C++ call takes.
constexpr size_t C_BLOCK = 32;

// True means refused, with errno set. Null arrays pass when count is 0, but the zone is tested
// even then: an unusable zone with count 0 makes the callers return 0, and only errno tells it
// from an empty batch.
bool batch_refused(const ztime_zone* zone, size_t count, const void* input, const void* output) {
    if (usable(zone) && (count == 0 || (input != nullptr && output != nullptr))) return false;
    errno = EINVAL;
    return true;
}

}  // namespace

// Returns the sum of what the C++ call counts in each block. A refused call returns count with no
// record touched.
size_t ztime_zone_batch_to_local(const ztime_zone* zone, const ztime_time_t* instants,
                                 size_t count, ztime_tm* results) {
    if (batch_refused(zone, count, instants, results)) return count;
    size_t unfit = 0;
    ztime::tm block[C_BLOCK];
    for (size_t done = 0; done < count; done += C_BLOCK) {
        // The last block takes what is left: a count of 70 runs as 32, 32 and 6.
        size_t n = count - done < C_BLOCK ? count - done : C_BLOCK;
        // The caller's records go in first, so a field the C++ call leaves alone comes back as the
        // caller had it, not as the previous block left it.
        for (size_t i = 0; i < n; ++i) block[i] = cpp_record(results[done + i]);
        unfit += ztime::batch_to_local(*zone_in(zone), instants + done, n, block);
        for (size_t i = 0; i < n; ++i) copy_out(block[i], &results[done + i]);
    }
    return unfit;
}

size_t ztime_zone_batch_to_local_fields(const ztime_zone* zone, const ztime_time_t* instants,
                                        size_t count, ztime_local_fields* results) {
    if (batch_refused(zone, count, instants, results)) return count;
    size_t unfit = 0;
    ztime::local_fields block[C_BLOCK];
    for (size_t done = 0; done < count; done += C_BLOCK) {
        size_t n = count - done < C_BLOCK ? count - done : C_BLOCK;
        unfit += ztime::batch_to_local_fields(*zone_in(zone), instants + done, n, block);
        // Only the n readings of this block are copied, so a short last block writes nothing past
        // results[count - 1].
        std::memcpy(static_cast<void*>(results + done), block, n * sizeof block[0]);
    }
    return unfit;
}

size_t ztime_zone_batch_format(const ztime_zone* zone, const char* format,
                               const ztime_time_t* instants, size_t count, char* buffer,
                               size_t stride, size_t* lengths) {
    // Only the zone is tested here; the other arguments go on as they came. Unlike batch_refused,
    // an unusable zone with count 0 leaves errno alone.
    if (!usable(zone)) {
        if (count != 0) errno = EINVAL;
        return count;
    }
    return ztime::batch_format(*zone_in(zone), format, instants, count, buffer, stride, lengths);
}

// The readings are copied into the block and never copied back, so the caller's records stay
// unchanged.
size_t ztime_zone_batch_to_instant(const ztime_zone* zone, const ztime_tm* readings, size_t count,
                                   ztime_time_t* instants) {
    if (batch_refused(zone, count, readings, instants)) return count;
    size_t failed = 0;
    ztime::tm block[C_BLOCK];
    for (size_t done = 0; done < count; done += C_BLOCK) {
        size_t n = count - done < C_BLOCK ? count - done : C_BLOCK;
        for (size_t i = 0; i < n; ++i) block[i] = cpp_record(readings[done + i]);
        failed += ztime::batch_to_instant(*zone_in(zone), block, n, instants + done);
    }
    return failed;
}

size_t ztime_zone_batch_choose_instant(const ztime_zone* zone, const ztime_tm* readings,
                                       size_t count, ztime_civil_choice choice,
                                       ztime_time_t* instants) {
    if (batch_refused(zone, count, readings, instants)) return count;
    // The choice is tested before any instant is written, and also for an empty batch, which then
    // returns 0 with EINVAL.
    const std::optional<ztime::civil_choice> held = choice_held(choice);
    if (!held) {
        errno = EINVAL;
        return count;
    }
    size_t refused = 0;
    ztime::tm block[C_BLOCK];
    for (size_t done = 0; done < count; done += C_BLOCK) {
        size_t n = count - done < C_BLOCK ? count - done : C_BLOCK;
        for (size_t i = 0; i < n; ++i) block[i] = cpp_record(readings[done + i]);
        refused += ztime::batch_choose_instant(*zone_in(zone), block, n, *held, instants + done);
    }
    return refused;
}

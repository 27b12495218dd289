// The zone-value face's batch calls: the arguments checked, then the core's
// batch conversions over the zone's rule set.
#include <cerrno>
#include <cstring>

#include "batch/batch_format.h"
#include "values/zone_value.h"
#include "batch/batch.h"
#include "platform/processor.h"

namespace ztime {

namespace {

// Checks the arguments of the batch calls, then passes the arrays to the core conversions together
// with the zone's rule set. The two UTC calls take no zone and work here instead, in blocks of at
// most BATCH_BLOCK: each block is first computed as words, then stored as fields. A null array
// with elements to handle sets errno to EINVAL, and the calls that return a number then return
// count, as if every element had failed.
constexpr char UTC_NAME[] = "UTC";

// A null array with elements to read or write: refused.
bool refused(std::size_t count, const void* input, const void* output) {
    // With no elements, null pointers are accepted. A caller with a single pointer to check passes
    // it twice.
    if (count == 0 || (input != nullptr && output != nullptr)) return false;
    errno = EINVAL;
    return true;
}

// UTC readings of a block as words: offset 0, type 0, no daylight saving.
void utc_block_words(vector_path path, const time_t* instants, std::size_t count,
                     block_words* words) {
    std::uint32_t lifted_offsets[BATCH_BLOCK];
    std::uint32_t type_words[BATCH_BLOCK] = {};
    // The offsets go in with OFFSET_LIFT already added, so a zero offset is OFFSET_LIFT itself and
    // not 0.
    for (std::size_t i = 0; i < count; ++i) lifted_offsets[i] = OFFSET_LIFT;
    fields_of_block(path, instants, lifted_offsets, type_words, count, words);
}

}  // namespace

std::size_t batch_to_local(const zone& local_zone, const time_t* instants, std::size_t count,
                           tm* results) {
    if (refused(count, instants, results)) return count;
    return local_records_of(rules_of(local_zone), instants, count, results);
}

std::size_t batch_to_local_fields(const zone& local_zone, const time_t* instants, std::size_t count,
                                  local_fields* results) {
    if (refused(count, instants, results)) return count;
    return local_fields_of(rules_of(local_zone), instants, count, results);
}

void batch_to_utc(const time_t* instants, std::size_t count, tm* results) {
    if (refused(count, instants, results)) return;
    const vector_path path = allowed_vector_path();
    block_words words;
    local_fields fields[BATCH_BLOCK];  // 2 KB
    for (std::size_t done = 0; done < count; done += BATCH_BLOCK) {
        // The last block may be short: if BATCH_BLOCK were 64, 130 instants would go as 64, 64 and
        // 2. Comparing what is left, rather than done + BATCH_BLOCK, avoids a sum that could
        // overflow.
        std::size_t block = count - done < BATCH_BLOCK ? count - done : BATCH_BLOCK;
        utc_block_words(path, instants + done, block, &words);
        store_fields(words, block, fields);
        for (std::size_t i = 0; i < block; ++i) {
            const local_fields& field = fields[i];
            tm& record = results[done + i];
            record.tm_sec = field.second;
            record.tm_min = field.minute;
            record.tm_hour = field.hour;
            record.tm_mday = field.mday;
            // A tm counts months from 0 and years from 1900, so July 2024 is stored as 6 and 124.
            record.tm_mon = field.month - 1;
            record.tm_year = field.year - 1900;
            record.tm_wday = field.wday;
            record.tm_yday = field.yday;
            record.tm_isdst = 0;
            // The record keeps a pointer, not a copy, so the name has to outlive the call;
            // UTC_NAME has static storage.
            record.tm_zone_name = UTC_NAME;
            record.tm_utc_offset = 0;
        }
    }
}

void batch_to_utc_fields(const time_t* instants, std::size_t count, local_fields* results) {
    if (refused(count, instants, results)) return;
    const vector_path path = allowed_vector_path();
    block_words words;
    for (std::size_t done = 0; done < count; done += BATCH_BLOCK) {
        std::size_t block = count - done < BATCH_BLOCK ? count - done : BATCH_BLOCK;
        utc_block_words(path, instants + done, block, &words);
        // The fields go straight into the caller's array, with no copy in between as the tm
        // records need.
        store_fields(words, block, results + done);
    }
}

std::size_t batch_format(const zone& local_zone, const char* format, const time_t* instants,
                         std::size_t count, char* buffer, std::size_t stride,
                         std::size_t* lengths) {
    // Nothing to format needs no format either: a null one is refused only
    // where there are elements.
    if (count == 0) return 0;
    // The format stands in for the output array in the first check. The second looks at the buffer
    // only when there are bytes to write, so a stride of 0 may come with a null one.
    if (refused(count, instants, format) || refused(count * stride, buffer, buffer)) return count;
    return format_instants(rules_of(local_zone), format, instants, count, buffer, stride, lengths);
}

std::size_t batch_to_instant(const zone& local_zone, const tm* readings, std::size_t count,
                             time_t* instants) {
    if (refused(count, readings, instants)) return count;
    return instants_of_readings(rules_of(local_zone), readings, count, instants);
}

std::size_t batch_choose_instant(const zone& local_zone, const tm* readings, std::size_t count,
                                 civil_choice choice, time_t* instants) {
    if (refused(count, readings, instants)) return count;
    // The range check relies on reject being the last enumerator: a choice added after it would be
    // refused until this line changes.
    if (int(choice) < 0 || int(choice) > int(civil_choice::reject)) {
        // Unlike a null array, a bad choice still leaves a defined result in every slot.
        for (std::size_t i = 0; i < count; ++i) instants[i] = FAILURE_INSTANT;
        errno = EINVAL;
        return count;
    }
    return chosen_instants_of_readings(rules_of(local_zone), readings, count, choice, instants);
}

// Kept for one release, for programs built against the old name.
std::size_t batch_to_instant(const zone& local_zone, const tm* readings, std::size_t count,
                             civil_choice choice, time_t* instants) {
    // Only forwards, so refusals and results are those of the new name.
    return batch_choose_instant(local_zone, readings, count, choice, instants);
}

}  // namespace ztime

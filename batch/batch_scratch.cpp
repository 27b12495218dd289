// The batch calls' scratch slots.
#include "batch/batch_scratch.h"

#include <atomic>

#include "zone/transition_index.h"

namespace ztime {

namespace {

#if ZTIME_BATCH_SCRATCH_SLOTS > 0
batch_tables scratch_slots[ZTIME_BATCH_SCRATCH_SLOTS];
// Flag i guards scratch_slots[i]; static storage starts each one false, so every slot begins free.
std::atomic<bool> slot_taken[ZTIME_BATCH_SCRATCH_SLOTS];
#endif

}  // namespace

scratch_lease::scratch_lease(bool wanted) : tables_(nullptr), slot_(-1) {
#if ZTIME_BATCH_SCRATCH_SLOTS > 0
    if (!wanted) return;
    for (int slot = 0; slot < ZTIME_BATCH_SCRATCH_SLOTS; ++slot) {
        // A look first: a taken slot costs no write to its line.
        if (slot_taken[slot].load(std::memory_order_relaxed)) continue;
        // The exchange returns the old value, so of several threads that saw the slot free just
        // one gets false and owns it.
        if (!slot_taken[slot].exchange(true, std::memory_order_acquire)) {
            slot_ = slot;
            // The tables still hold what the last lease left; nothing here clears them.
            tables_ = &scratch_slots[slot];
            return;
        }
    }
#else
    (void)wanted;
#endif
}

scratch_lease::~scratch_lease() {
#if ZTIME_BATCH_SCRATCH_SLOTS > 0
    // Release pairs with the constructor's acquire, so the next holder sees this call's writes
    // finished.
    if (slot_ >= 0) slot_taken[slot_].store(false, std::memory_order_release);
#endif
}

bool wants_type_tables(const zone_rules& rules, std::size_t count) {
    // With 100 transitions, 164 instants are enough even when BUCKETED_CALL is larger.
    return index_in_force(rules) &&
           (count >= BUCKETED_CALL || count >= std::size_t(rules.transition_count) + 64);
}

}  // namespace ztime

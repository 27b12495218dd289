// The slots of the threads that convert under local_rules, and the moves of
// a re-selection around them (posix/local_readers.h says how they meet).
#include "posix/local_readers.h"

#include <cstring>

#if defined(__linux__) && __has_include(<linux/membarrier.h>)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#define ZTIME_HAS_MEMBARRIER 1
#endif

#if (defined(__unix__) || defined(__APPLE__)) && !defined(__wasi__)
#include <pthread.h>
#define ZTIME_HAS_THREAD_KEYS 1
#endif

#include "platform/environment.h"
#include "posix/kept_names.h"

namespace ztime {

zone_rules local_rules;
zone_rules spare_rules;
reader_slot reader_slots[READER_SLOTS];

rules_in_force_line rules_in_force{{&local_rules}};
#if defined(__GNUC__)
__thread reader_slot* fast_slot ZTIME_FAST_THREAD_LOCAL = nullptr;
#else
thread_local reader_slot* fast_slot = nullptr;
#endif

namespace {

// The slot of a thread that found none free, or whose slot went back as it
// ended: it converts under the environment lock.
reader_slot no_slot;

// This thread's slot, claimed or not: null before its first conversion,
// else its own or &no_slot.
thread_local reader_slot* this_thread_slot = nullptr;

// Whether every reader fences after its announcement: until the selection
// can make every running thread pass a barrier (heavy_barrier). Decided at
// the first claim of a slot, under the environment lock.
bool readers_fence = true;

// Under the environment lock.
bool heavy_barrier_ready = false;
bool heavy_barrier_tried = false;

// Makes every thread that runs pass a full barrier, so that an announcement
// stored before it is seen by the loads after it, or the reader's own check
// that follows its announcement sees what was stored before it.
void heavy_barrier() {
#ifdef ZTIME_HAS_MEMBARRIER
    if (!heavy_barrier_ready) return;
    if (syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0) return;
    // The registration holds for the process image; should the kernel
    // refuse all the same, it is asked for again.
    syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0);
    syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
#endif
}

void prepare_heavy_barrier() {
    if (heavy_barrier_tried) return;
    heavy_barrier_tried = true;
#ifdef ZTIME_HAS_MEMBARRIER
    long commands = syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
    if (commands > 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
        syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0) {
        heavy_barrier_ready = true;
        readers_fence = false;
    }
#endif
}

#ifdef ZTIME_HAS_THREAD_KEYS
// A key whose destructor gives a thread's slot back as the thread ends.
// pthread keys, not a thread_local destructor: registering one of those
// takes the heap.
pthread_key_t slot_key;
bool slot_key_made = false;

void give_back_slot(void* slot) {
    fast_slot = nullptr;
    this_thread_slot = &no_slot;
    static_cast<reader_slot*>(slot)->claimed.store(false, std::memory_order_release);
}
#endif

void remember_slot(reader_slot* slot) {
#ifdef ZTIME_HAS_THREAD_KEYS
    if (!slot_key_made) slot_key_made = pthread_key_create(&slot_key, give_back_slot) == 0;
    if (slot_key_made) pthread_setspecific(slot_key, slot);
#else
    (void)slot;
#endif
}

// A thread's first conversion. Under the environment lock, so that a
// selection that finds no other slot claimed knows that no other thread
// can start to read before it is done.
reader_slot* claim_slot() {
    environment_lock_guard guard;
    prepare_heavy_barrier();
    for (reader_slot& slot : reader_slots) {
        if (!slot.claimed.load(std::memory_order_relaxed)) {
            slot.claimed.store(true, std::memory_order_relaxed);
            this_thread_slot = &slot;
            if (!readers_fence) fast_slot = &slot;
            remember_slot(&slot);
            return &slot;
        }
    }
    this_thread_slot = &no_slot;
    return &no_slot;
}

bool other_threads_may_read() {
    for (const reader_slot& slot : reader_slots) {
        if (&slot != this_thread_slot && slot.claimed.load(std::memory_order_acquire)) return true;
    }
    return false;
}

void wait_until_unread(const zone_rules* rules) {
    for (const reader_slot& slot : reader_slots) {
        while (slot.reading.load(std::memory_order_seq_cst) == rules) yield_processor();
    }
}

}  // namespace

local_rules_read::local_rules_read() {
    reader_slot* slot = this_thread_slot;
    if (slot == nullptr) slot = claim_slot();
    if (slot == &no_slot) {
        lock_environment();
        slot_ = nullptr;
        rules_ = &local_rules;
        return;
    }
    slot_ = slot;
    const zone_rules* rules = rules_in_force.rules.load(std::memory_order_acquire);
    for (;;) {
        // As read_local_rules, with the fence where no heavy barrier exists.
        if (readers_fence) {
            slot->reading.store(rules, std::memory_order_seq_cst);
        } else {
            slot->reading.store(rules, std::memory_order_release);
            std::atomic_signal_fence(std::memory_order_seq_cst);
        }
        const zone_rules* now = rules_in_force.rules.load(std::memory_order_seq_cst);
        if (now == rules) break;
        rules = now;
    }
    rules_ = rules;
}

local_rules_read::~local_rules_read() {
    if (slot_ == nullptr) {
        unlock_environment();
        return;
    }
    slot_->reading.store(nullptr, std::memory_order_release);
}

bool begin_rebuild() {
    if (!other_threads_may_read()) return false;
    // Readers of the copy the last rebuild made may still be at it.
    heavy_barrier();
    wait_until_unread(&spare_rules);
    std::memcpy(&spare_rules, &local_rules, sizeof local_rules);
    spare_names = local_names;
    rules_in_force.rules.store(&spare_rules, std::memory_order_seq_cst);
    heavy_barrier();
    wait_until_unread(&local_rules);
    return true;
}

void end_rebuild(bool moved) {
    if (moved) rules_in_force.rules.store(&local_rules, std::memory_order_seq_cst);
}

}  // namespace ztime

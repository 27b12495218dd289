// Threads that convert under the process's local rule set, and the
// selection that rebuilds it while they do.
//
// local_rules is the rule set in force. A thread that converts announces
// which rule set it reads in a slot of its own (a cache line no other
// thread writes), then checks that this set is still the one in force. A
// re-selection while other threads may convert first copies local_rules
// into spare_rules and sends new readers there, waits until no slot names
// local_rules, rebuilds local_rules in place, and sends readers back. So a
// conversion reads the zone before or the zone after, never a rule set
// being written; with TZ unchanged it takes no lock and writes only its
// own slot.
//
// The reader's announcement needs no fence of its own where the selection
// can make every running thread pass one (Linux's membarrier); elsewhere
// each reader fences.
#ifndef ZTIME_POSIX_LOCAL_READERS_H
#define ZTIME_POSIX_LOCAL_READERS_H

#include <atomic>
#include <cstddef>

#include "zone/zone_rules.h"
#include "ztime/export.h"

namespace ztime {

// Threads that may convert at once with a slot of their own; threads
// beyond them convert under the environment lock, as a selection runs. A
// slot is given back when its thread ends.
constexpr int READER_SLOTS = 64;

struct alignas(64) reader_slot {
    std::atomic<const zone_rules*> reading;  // null between conversions
    std::atomic<bool> claimed;
};

extern zone_rules local_rules;
// The zone before a re-selection, read by the threads that convert while
// local_rules is rebuilt.
extern zone_rules spare_rules;

// What a new conversion reads: local_rules, but spare_rules while a
// selection rebuilds local_rules. Every conversion loads it: a cache line
// of its own, so that no write near it (tzname's) takes the line away.
struct alignas(64) rules_in_force_line {
    std::atomic<const zone_rules*> rules;
};
extern rules_in_force_line rules_in_force;

// This thread's slot while it may announce itself without a fence: null
// before its first conversion, without a slot of its own (it then converts
// under the environment lock), where every reader fences, and once its
// slot went back as it ended. __thread where the compiler has it: no
// initialisation check on each access.
//
// The TLS model. In a program the compiler takes the exec models itself,
// and the static library, even compiled position-independent, is relaxed to
// them when a program links it. The same archive linked into a plugin (a
// Python module, a database extension) lands in a shared object that is
// opened with dlopen, where initial-exec would put the whole object's
// thread-locals into the little static TLS room glibc keeps for late
// loads: a plugin with a large thread-local of its own would then fail to
// load. So the static library keeps the compiler's model (dynamic in a
// shared object, one __tls_get_addr a conversion). libztime.so is a module
// whose only thread-locals are ztime's two pointers, which fit that room
// even when it is opened late, and there initial-exec saves the call.
#if defined(__ELF__) && ZTIME_SHARED_LIBRARY
#define ZTIME_FAST_THREAD_LOCAL __attribute__((tls_model("initial-exec")))
#else
#define ZTIME_FAST_THREAD_LOCAL
#endif
#if defined(__GNUC__)
extern __thread reader_slot* fast_slot ZTIME_FAST_THREAD_LOCAL;
#else
extern thread_local reader_slot* fast_slot;
#endif

// For the duration of one conversion, the general way: the rule set to
// read, and whether it is local_rules (only a reading of local_rules
// publishes tzname, so that tzname never points into spare_rules once a
// selection is over). It serves a thread's first conversion, a thread
// without a slot, readers that fence, and a check that met a selection;
// read_local_rules below takes the common case inline.
class local_rules_read {
public:
    local_rules_read();
    ~local_rules_read();
    local_rules_read(const local_rules_read&) = delete;
    local_rules_read& operator=(const local_rules_read&) = delete;

    const zone_rules& rules() const { return *rules_; }
    bool in_force() const { return rules_ == &local_rules; }

private:
    reader_slot* slot_;  // null: converting under the environment lock
    const zone_rules* rules_;
};

// read_local_rules when the inline case does not hold: out of line, so
// that the common case keeps few registers.
template <class Read>
__attribute__((noinline)) auto read_local_rules_otherwise(Read read)
    -> decltype(read(local_rules, true)) {
    local_rules_read other;
    return read(other.rules(), other.in_force());
}

// read(rules, in_force) under the rule set in force. The common case, a
// thread with a slot and no selection running, costs two stores and a load
// beside the call.
template <class Read>
inline auto read_local_rules(Read read) -> decltype(read(local_rules, true)) {
    reader_slot* slot = fast_slot;
    if (slot != nullptr) {
        // Announce, then check that the announced set is still in force: a
        // selection that moves readers away meanwhile either sees the
        // announcement and waits, or is seen here.
        slot->reading.store(&local_rules, std::memory_order_release);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (rules_in_force.rules.load(std::memory_order_seq_cst) == &local_rules) {
            auto result = read(local_rules, true);
            slot->reading.store(nullptr, std::memory_order_release);
            return result;
        }
    }
    return read_local_rules_otherwise(read);
}

// Called by the selection, which holds the environment lock, before it
// writes local_rules: with other threads able to convert, moves them to a
// copy of the zone in force and waits until none reads local_rules. Returns
// whether it did, for end_rebuild.
bool begin_rebuild();
void end_rebuild(bool moved);

// The slots themselves, for the tests' look at who reads what.
extern reader_slot reader_slots[READER_SLOTS];

}  // namespace ztime

#endif  // ZTIME_POSIX_LOCAL_READERS_H

// The work tables of the batch calls that are too large for a small stack:
// the type pass's tables by transition or by bucket, and the AVX-512
// lanes' tables. They live in a few slots of static storage; a call takes
// a free slot for its duration and gives it back, without waiting: when
// every slot is taken (more calls at once than slots) it works without
// tables, which gives the same answers a step slower. A slot is taken
// with one atomic exchange and given back with a release store, so calls
// on any number of threads share the slots without a lock or a race, and
// a call's stack stays within the figure its header states.
#ifndef ZTIME_BATCH_BATCH_SCRATCH_H
#define ZTIME_BATCH_BATCH_SCRATCH_H

#include <cstddef>

#include "batch/batch.h"

// How many calls at once may hold tables (a build option; 0 leaves every
// call without them).
#ifndef ZTIME_BATCH_SCRATCH_SLOTS
#define ZTIME_BATCH_SCRATCH_SLOTS 4
#endif

namespace ztime {

// One slot: the type lookup's tables or the lanes', never both in one call
// (the lanes take no table of the lookup's).
union batch_tables {
    type_tables lookup;
#if ZTIME_VECTOR_CODE
    lane_tables lanes;
#endif
};

// A slot taken for the life of the lease, or none (tables() null).
class scratch_lease {
public:
    // Takes a slot only when wanted: a call too short for any table takes
    // none, and leaves the slots to the calls that use them.
    explicit scratch_lease(bool wanted);
    ~scratch_lease();
    scratch_lease(const scratch_lease&) = delete;
    scratch_lease& operator=(const scratch_lease&) = delete;

    batch_tables* tables() const { return tables_; }
    type_tables* lookup_tables() const { return tables_ != nullptr ? &tables_->lookup : nullptr; }

private:
    batch_tables* tables_;
    int slot_;
};

// Whether a call of count instants under rules would fill a type table:
// what the lease asks before it takes a slot.
bool wants_type_tables(const zone_rules& rules, std::size_t count);

}  // namespace ztime

#endif  // ZTIME_BATCH_BATCH_SCRATCH_H

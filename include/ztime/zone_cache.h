// Zones by name for a server: a cache the caller owns, of a fixed capacity,
// that loads each name once and hands out the loaded zone afterwards, on
// any thread, without a lock or an allocation.
#ifndef ZTIME_ZONE_CACHE_H
#define ZTIME_ZONE_CACHE_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ztime/export.h"
#include "ztime/zone.h"

namespace ztime {

// One entry of a zone_cache: the name it was asked by and its zone.
struct zone_cache_entry {
    std::atomic<std::uint32_t> ready{0};  // set, with a release store, once filled
    std::uint32_t hash = 0;
    std::uint32_t length = 0;
    char name[ZONE_NAME_SIZE] = {};
    zone value;
};

// The cache's work, over its entries: see zone_cache::find.
ZTIME_API const zone* find_cached_zone(zone_cache_entry* entries, std::size_t capacity,
                                       std::atomic<bool>& filling, std::string_view name,
                                       zone_result* result);

// Up to Capacity zones, each loaded by zone::load at the first find of its
// name (an IANA name, a path or a TZ string, under the zone directory a load
// without one finds) and kept for the life of the cache: a find of a name
// already kept hashes it, probes the entries and compares the name, with no
// lock, no system call and no write (under 50 ns). Entries take Capacity
// times about 16.6 KB, inside the cache: give it static storage or the
// heap of the caller's choice, not a small stack.
//
// Limits:
// - A name is kept once its load succeeds; a name whose load fails is not
//   kept, and every find of it loads it again.
// - When all Capacity entries hold other names, a new name is neither
//   loaded nor kept: find returns null, and full() says why. Nothing is ever
//   evicted, so a zone handed out stays valid while the cache lives.
// - A kept zone is the file as it was read at the first find: a zone file
//   replaced on disk later is not read again (as cctz's cache); load a zone
//   value of your own for the file as it is now.
// - A name of ZONE_NAME_SIZE bytes or more is refused as text_refused.
//
// Threads: find may run on any number of threads at once; the first find
// of a name loads it under the cache's own lock, which only other first
// finds wait for. The zones handed out are read-only: use their const
// members from any thread.
template <std::size_t Capacity>
class zone_cache {
    static_assert(Capacity > 0, "a zone cache holds at least one zone");

public:
    zone_cache() = default;
    zone_cache(const zone_cache&) = delete;
    zone_cache& operator=(const zone_cache&) = delete;

    // The zone of name, loaded at its first find; null when its load failed
    // (*result, when given, says why, as zone::load does) or when the cache
    // is full (*result then has status ok and no path: nothing was loaded).
    // *result is set only when null is returned.
    const zone* find(std::string_view name, zone_result* result = nullptr) {
        return find_cached_zone(entries_, Capacity, filling_, name, result);
    }

    // Whether every entry holds a zone.
    bool full() const {
        for (const zone_cache_entry& entry : entries_) {
            if (entry.ready.load(std::memory_order_acquire) == 0) return false;
        }
        return true;
    }

    static constexpr std::size_t capacity() { return Capacity; }

private:
    std::atomic<bool> filling_{false};
    zone_cache_entry entries_[Capacity];
};

}  // namespace ztime

#endif  // ZTIME_ZONE_CACHE_H

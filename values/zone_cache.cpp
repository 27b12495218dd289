// find_cached_zone: a zone by name from the caller's cache, loaded at its
// first find. Entries are filled once and never change afterwards, so a find
// that meets a filled entry reads it without a lock.
#include "ztime/zone_cache.h"

#include <cstring>

#include "platform/environment.h"

namespace ztime {

namespace {

// FNV-1a: a few cycles a byte for names of twenty or so, and no table.
std::uint32_t name_hash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

// The first entry of the probe for hash: the hash scaled into the capacity
// (a multiplication, not a division).
std::size_t first_probe(std::uint32_t hash, std::size_t capacity) {
    return std::size_t((std::uint64_t(hash) * capacity) >> 32);
}

bool holds(const zone_cache_entry& entry, std::uint32_t hash, std::string_view name) {
    // An empty view may have no data at all, which memcmp must not be given.
    return entry.hash == hash && entry.length == name.size() &&
           (name.empty() || std::memcmp(entry.name, name.data(), name.size()) == 0);
}

// Probes from the hash's entry on: the filled entry of name, else the first
// empty entry (null past it: a probe ends at an empty entry, since none is
// ever emptied), else null with *empty null when every entry is filled.
const zone_cache_entry* probe(zone_cache_entry* entries, std::size_t capacity,
                              std::uint32_t hash, std::string_view name,
                              zone_cache_entry** empty) {
    *empty = nullptr;
    std::size_t at = first_probe(hash, capacity);
    for (std::size_t step = 0; step < capacity; ++step) {
        zone_cache_entry& entry = entries[at];
        if (entry.ready.load(std::memory_order_acquire) == 0) {
            *empty = &entry;
            return nullptr;
        }
        if (holds(entry, hash, name)) return &entry;
        if (++at == capacity) at = 0;
    }
    return nullptr;
}

struct filling_lock {
    std::atomic<bool>& filling;
    explicit filling_lock(std::atomic<bool>& flag) : filling(flag) {
        while (filling.exchange(true, std::memory_order_acquire)) yield_processor();
    }
    ~filling_lock() { filling.store(false, std::memory_order_release); }
    filling_lock(const filling_lock&) = delete;
    filling_lock& operator=(const filling_lock&) = delete;
};

}  // namespace

const zone* find_cached_zone(zone_cache_entry* entries, std::size_t capacity,
                             std::atomic<bool>& filling, std::string_view name,
                             zone_result* result) {
    if (name.size() >= ZONE_NAME_SIZE) {
        if (result != nullptr) {
            *result = zone_result{};
            result->status = zone_status::text_refused;
            result->position = std::int32_t(ZONE_NAME_SIZE - 1);
            result->file_status = zone_status::text_refused;
        }
        return nullptr;
    }
    const std::uint32_t hash = name_hash(name);
    zone_cache_entry* empty;
    if (const zone_cache_entry* kept = probe(entries, capacity, hash, name, &empty)) {
        return &kept->value;
    }

    filling_lock lock(filling);
    // Another first find may have kept it, or taken the empty entry, meanwhile.
    if (const zone_cache_entry* kept = probe(entries, capacity, hash, name, &empty)) {
        return &kept->value;
    }
    if (empty == nullptr) {
        if (result != nullptr) *result = zone_result{};
        return nullptr;
    }
    // Nobody reads an entry before its ready flag is set.
    zone_result loaded = empty->value.load(name);
    if (!loaded) {
        if (result != nullptr) *result = loaded;
        return nullptr;
    }
    empty->hash = hash;
    empty->length = std::uint32_t(name.size());
    if (!name.empty()) std::memcpy(empty->name, name.data(), name.size());
    empty->name[name.size()] = '\0';
    empty->ready.store(1, std::memory_order_release);
    return &empty->value;
}

}  // namespace ztime

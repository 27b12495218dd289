// take_kept_leaps: the leap records of "posixrules" from what a face keeps,
// one stat per use, the file read again only when it changed.
#include "reader/kept_posixrules.h"

#include <cstring>

#include "platform/environment.h"

namespace ztime {

namespace {

constexpr char POSIXRULES_PATH_PART[] = "/posixrules";

struct keep_lock {
    kept_posixrules& kept;
    explicit keep_lock(kept_posixrules& record) : kept(record) {
        while (kept.busy.exchange(true, std::memory_order_acquire)) yield_processor();
    }
    ~keep_lock() { kept.busy.store(false, std::memory_order_release); }
    keep_lock(const keep_lock&) = delete;
    keep_lock& operator=(const keep_lock&) = delete;
};

// "<directory>/posixrules" as read_zone_file joins it; false when the
// context has no directory or the path would not fit.
bool posixrules_path(load_context& context, char* path) {
    if (context.directory == nullptr && context.find_directory != nullptr) {
        context.directory = &context.find_directory();
    }
    if (context.directory == nullptr) return false;
    const zone_directory_text& directory = *context.directory;
    if (directory.length + sizeof POSIXRULES_PATH_PART - 1 > ZONE_PATH_MAX) return false;
    std::memcpy(path, directory.text, directory.length);
    std::memcpy(path + directory.length, POSIXRULES_PATH_PART, sizeof POSIXRULES_PATH_PART);
    return true;
}

void copy_leaps(zone_rules* rules, int count, const leap_record* leaps) {
    rules->leap_count = count;
    if (count > 0) std::memcpy(rules->leaps, leaps, sizeof leaps[0] * std::size_t(count));
}

}  // namespace

int take_kept_leaps(load_context& context, zone_rules* rules) {
    if (context.kept == nullptr || context.events != nullptr || context.load_file == nullptr ||
        context.buffers == nullptr) {
        return 0;
    }
    char path[ZONE_PATH_MAX + 1];
    if (!posixrules_path(context, path)) return 0;
    // No file's bytes are in the image during a TZ string's parse: the stat
    // resolves the path there.
    char* scratch = reinterpret_cast<char*>(context.buffers->image);
    file_identity identity;
    read_file_identity(path, &identity, scratch);
    kept_posixrules& kept = *context.kept;
    {
        keep_lock lock(kept);
        if (kept.filled && kept.table == context.table_zones &&
            same_file_identity(kept.identity, identity) && std::strcmp(kept.path, path) == 0) {
            copy_leaps(rules, kept.leap_count, kept.leaps);
            if (kept.loaded) rules->start_moved = kept.start_moved;
            return 1;
        }
    }
    // Read after the stat: a file replaced in between is kept under the
    // identity before it, which the next use finds changed and reads again.
    const bool loaded =
        context.load_file(context, "posixrules", rules, 0).reason == zone_reason::loaded;
    if (!loaded) rules->leap_count = 0;
    keep_lock lock(kept);
    kept.filled = true;
    std::memcpy(kept.path, path, sizeof kept.path);
    kept.table = context.table_zones;
    kept.identity = identity;
    kept.loaded = loaded;
    kept.start_moved = rules->start_moved;
    kept.leap_count = rules->leap_count;
    std::memcpy(kept.leaps, rules->leaps, sizeof kept.leaps[0] * std::size_t(rules->leap_count));
    return 1;
}

}  // namespace ztime

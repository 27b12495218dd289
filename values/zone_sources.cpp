// Where a zone value's loads look: the zone directory a program gives or
// the system's, the path a load tried, the names of zones (the local one's
// from TZ or /etc/localtime), and the std::string_view forms of the loads.
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/environment.h"
#include "platform/file.h"
#include "reader/abbreviations.h"
#include "reader/zone_directory.h"
#include "reader/zone_file.h"
#include "values/zone_value.h"

namespace ztime {

void bounded_text::add(const char* text, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k, ++length) {
        if (length + 1 < size) buffer[length] = text[k];
    }
    if (size > 0) buffer[length < size ? length : size - 1] = '\0';
}

void bounded_text::add(const char* text) { add(text, std::strlen(text)); }

void bounded_text::add_number(std::int64_t value) {
    char digits[24];
    char* first = digits + sizeof digits;
    std::uint64_t magnitude = value < 0 ? 0 - std::uint64_t(value) : std::uint64_t(value);
    do {
        *--first = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--first = '-';
    add(first, std::size_t(digits + sizeof digits - first));
}

namespace {

constexpr char ZONEINFO_PART[] = "/zoneinfo/";
// The longest TZ string a string_view form copies, the NUL not counted.
constexpr std::size_t TZ_TEXT_MAX = 511;

// The default local zone's file: $ZTDIR/etc/localtime, or /etc/localtime.
void default_zone_file(bounded_text* path) {
    if (const char* ztdir = read_zone_directory_variables().ztdir) path->add(ztdir);
    path->add(DEFAULT_ZONE_LINK);
}

// The part of a link target below a zone directory: after the directory a
// value would use, else after a "/zoneinfo/" in it; null when neither.
const char* below_zone_directory(const char* target) {
    zone_directory_text directory;
    find_value_directory(&directory, nullptr);
    if (directory.length > 0 && directory.length <= ZONE_PATH_MAX &&
        std::strncmp(target, directory.text, directory.length) == 0 &&
        target[directory.length] == '/') {
        return target + directory.length + 1;
    }
    const char* part = std::strstr(target, ZONEINFO_PART);
    return part != nullptr ? part + sizeof ZONEINFO_PART - 1 : nullptr;
}

// A string_view's text as a C string in buffer (room bytes with the NUL),
// or the byte at which it does not fit or holds a NUL.
bool copy_text(std::string_view text, char* buffer, std::size_t room, std::size_t* refused_at) {
    const void* nul = text.empty() ? nullptr : std::memchr(text.data(), '\0', text.size());
    if (nul != nullptr) {
        *refused_at = std::size_t(static_cast<const char*>(nul) - text.data());
        return false;
    }
    if (text.size() >= room) {
        *refused_at = room - 1;
        return false;
    }
    if (!text.empty()) std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

// What a refused string_view leaves: UTC, as after any failed load.
zone_result refused_text(zone& value, std::size_t at) {
    zone_directory_text directory;
    find_value_directory(&directory, nullptr);
    load_storage storage;
    const load_buffers buffers = storage.buffers();
    load_context context = make_value_load_context(&directory, &buffers);
    zone_rules* rules = &rules_of(value);
    rules->start_moved = 0;
    read_utc_rules(context, rules);
    set_zone_name(value, "UTC");
    zone_result result{};
    result.status = zone_status::text_refused;
    result.position = std::int32_t(at);
    result.file_status = zone_status::text_refused;
    return result;
}

}  // namespace

namespace {

// Whether the system's zone directory is there, asked once per run (a stat
// at every load cost as much as the rest of a TZ string's): the run number
// and the answer in one word, so loads on any thread read both at once.
std::atomic<std::int64_t> system_directory_of_run{0};

bool system_directory_there(const char* path) {
    const std::int64_t known = system_directory_of_run.load(std::memory_order_relaxed);
    if (known >> 1 == run_number) return (known & 1) != 0;
    const bool there = is_directory(path);
    system_directory_of_run.store(std::int64_t(run_number) << 1 | (there ? 1 : 0),
                                  std::memory_order_relaxed);
    return there;
}

}  // namespace

void find_value_directory(zone_directory_text* directory, const char* given) {
    find_zone_directory(directory, given, true, system_directory_there);
}

void note_tried_path(const zone_directory_text& directory, const char* name,
                     zone_result* result) {
    bounded_text path{result->path, sizeof result->path};
    if (name == nullptr) {
        default_zone_file(&path);
        return;
    }
    if (name[0] == ':') ++name;
    // As the reader joins them: absolute paths, drive letters and the empty
    // name stand as they are.
    bool as_is = name[0] == '\0' || name[0] == '/' || name[0] == '\\' || name[1] == ':';
    if (!as_is) {
        // A directory too long to keep leaves no path to show.
        if (directory.length > ZONE_PATH_MAX) return;
        path.add(directory.text);
        path.add("/");
    }
    path.add(name);
}

std::size_t default_zone_name(char* buffer, std::size_t size) {
    char link[ZONE_PATH_MAX + 1];
    bounded_text link_path{link, sizeof link};
    default_zone_file(&link_path);
    char target[ZONE_PATH_MAX + 1];
    const char* name = nullptr;
    if (link_path.length < sizeof link && read_link(link, target, sizeof target) >= 0) {
        name = below_zone_directory(target);
    }
    bounded_text out{buffer, size};
    if (size > 0) buffer[0] = '\0';
    if (name != nullptr) out.add(name);
    return out.length;
}

std::size_t local_zone_name(char* buffer, std::size_t size) {
    if (size > 0 && buffer == nullptr) {
        errno = EINVAL;
        return 0;
    }
    if (const char* tz = ztime::getenv("TZ")) {
        if (tz[0] == ':') ++tz;
        bounded_text out{buffer, size};
        if (size > 0) buffer[0] = '\0';
        out.add(tz);
        return out.length;
    }
    return default_zone_name(buffer, size);
}

zone_result zone::load(std::string_view value, std::string_view directory) {
    char value_text[TZ_TEXT_MAX + 1];
    char directory_text[ZONE_PATH_SIZE];
    std::size_t at = 0;
    if (!copy_text(value, value_text, sizeof value_text, &at)) return refused_text(*this, at);
    if (!copy_text(directory, directory_text, sizeof directory_text, &at)) {
        return refused_text(*this, at);
    }
    return load(value_text, directory_text);
}

zone_result zone::load_file(std::string_view name, std::string_view directory) {
    char name_text[ZONE_PATH_SIZE];
    char directory_text[ZONE_PATH_SIZE];
    std::size_t at = 0;
    if (!copy_text(name, name_text, sizeof name_text, &at)) return refused_text(*this, at);
    if (!copy_text(directory, directory_text, sizeof directory_text, &at)) {
        return refused_text(*this, at);
    }
    return load_file(name_text, directory_text);
}

zone_result zone::load_tz_string(std::string_view text) {
    char copy[TZ_TEXT_MAX + 1];
    std::size_t at = 0;
    if (!copy_text(text, copy, sizeof copy, &at)) return refused_text(*this, at);
    return load_tz_string(copy);
}

}  // namespace ztime

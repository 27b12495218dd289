// Arbitrary bytes as a compiled zone image: decoded from memory with and
// without its footer, written to the regular file "posixrules" of a scratch
// zone directory (made once per process, overwritten for each input) and
// read back through the file layer by its absolute path and through the
// zone directory, and taken as the "posixrules" of TZ strings and of tzset,
// so that the footer's nested load reads the same bytes again.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "fixture_zones.h"
#include "fuzz_checks.h"
#include "fuzz_entry.h"
#include "platform/file.h"
#include "posix/posix_state.h"
#include "reader/load_context.h"
#include "reader/zone_file.h"
#include "zone/zone_rules.h"

namespace ztime::fuzz {
namespace {

std::string posixrules_path;

std::int32_t read_int32(const std::uint8_t* bytes) {
    return std::int32_t(std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
                        std::uint32_t(bytes[2]) << 8 | std::uint32_t(bytes[3]));
}

std::int64_t read_int64(const std::uint8_t* bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value = value << 8 | bytes[i];
    return std::int64_t(value);
}

// A file whose times ascend as signed values in the block the load took, as
// the format asks, loads with times that ascend as unsigned values; any
// other file's times are taken as written.
bool times_ascend_as_written(const std::uint8_t* data, std::size_t size) {
    if (size < std::size_t(TZIF_HEADER_SIZE)) return false;
    std::int32_t count = read_int32(data + 32);
    if (count < 0 || count > MAX_TRANSITIONS) return false;
    if (size < std::size_t(TZIF_HEADER_SIZE) + 4 * std::size_t(count)) return false;
    for (std::int32_t k = 1; k < count; ++k) {
        if (read_int32(data + TZIF_HEADER_SIZE + 4 * k) <
            read_int32(data + TZIF_HEADER_SIZE + 4 * (k - 1))) {
            return false;
        }
    }
    return true;
}

// The same for the 64-bit block, which follows the first block of a file
// that loaded.
bool second_times_ascend(const std::uint8_t* data, std::size_t size) {
    std::size_t header = std::size_t(TZIF_HEADER_SIZE) + 5 * std::size_t(read_int32(data + 32)) +
                         6 * std::size_t(read_int32(data + 36)) + std::size_t(read_int32(data + 40)) +
                         8 * std::size_t(read_int32(data + 28)) + std::size_t(read_int32(data + 24)) +
                         std::size_t(read_int32(data + 20));
    std::int32_t count = read_int32(data + header + 32);
    const std::uint8_t* times = data + header + TZIF_HEADER_SIZE;
    FUZZ_CHECK(header + std::size_t(TZIF_HEADER_SIZE) + 8 * std::size_t(count) <= size);
    for (std::int32_t k = 1; k < count; ++k) {
        if (read_int64(times + 8 * k) < read_int64(times + 8 * (k - 1))) return false;
    }
    return true;
}

void write_posixrules(const std::uint8_t* data, std::size_t size) {
    int descriptor =
        ::open(posixrules_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    FUZZ_CHECK(descriptor >= 0);
    for (std::size_t written = 0; written < size;) {
        ssize_t result = ::write(descriptor, data + written, size - written);
        FUZZ_CHECK(result > 0);
        written += std::size_t(result);
    }
    // A time of its own for each input: what was kept of "posixrules" is
    // read again only when the file's identity changed, and an input of the
    // same size written within one tick of the clock would look unchanged.
    static long long inputs = 0;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = 1000000000 + (++inputs / 1000000000);
    times[1].tv_nsec = long(inputs % 1000000000);
    FUZZ_CHECK(::futimens(descriptor, times) == 0);
    FUZZ_CHECK(::close(descriptor) == 0);
}

void check_decoding(const std::uint8_t* data, std::size_t size) {
    zone_rules plain;
    zone_rules merged;
    zone_load_result plain_result = load_zone_image(data, size, &plain, 0);
    zone_load_result merged_result = load_zone_image(data, size, &merged, 1);
    // A footer never decides whether the file loads, nor which block it gives.
    FUZZ_CHECK(plain_result.reason == merged_result.reason);
    FUZZ_CHECK(plain_result.second_block == merged_result.second_block);
    if (plain_result.reason != zone_reason::loaded) {
        FUZZ_CHECK(plain_result.second_block == data_block::version_one_only);
        return;
    }
    bool second = plain_result.second_block == data_block::version_two_used;
    if (data[4] < '2') FUZZ_CHECK(plain_result.second_block == data_block::version_one_only);
    bool ascend = second ? second_times_ascend(data, size) : times_ascend_as_written(data, size);

    FUZZ_CHECK(plain_result.footer == footer_outcome::not_wanted);
    check_rules(plain, ascend, "zone image without footer");
    check_rules(merged, ascend, "zone image with footer");
    if (second) {
        // Leap records outside the range of instants are dropped.
        FUZZ_CHECK(plain.leap_count <= MAX_LEAPS);
    } else {
        FUZZ_CHECK(plain.leap_count == read_int32(data + 28));
    }
    if (merged_result.footer != footer_outcome::merged) {
        FUZZ_CHECK(same_rule_set(plain, merged));
        return;
    }
    // The footer only adds: two types, their abbreviations, later transitions.
    FUZZ_CHECK(merged.type_count == plain.type_count + 2);
    FUZZ_CHECK(merged.transition_count >= plain.transition_count);
    FUZZ_CHECK(merged.abbrev_length > plain.abbrev_length);
    std::size_t kept = std::size_t(plain.transition_count);
    FUZZ_CHECK(std::memcmp(merged.transition_times, plain.transition_times,
                           kept * sizeof plain.transition_times[0]) == 0);
    FUZZ_CHECK(std::memcmp(merged.transition_types, plain.transition_types, kept) == 0);
    time_t last = kept > 0 ? plain.transition_times[kept - 1] : 0;
    for (int k = plain.transition_count; k < merged.transition_count; ++k) {
        FUZZ_CHECK(merged.transition_types[k] >= plain.type_count);
        FUZZ_CHECK(merged.transition_times[k] > last);
    }
    FUZZ_CHECK(std::memcmp(merged.abbrevs, plain.abbrevs, std::size_t(plain.abbrev_length)) == 0);
    FUZZ_CHECK(std::memcmp(merged.types, plain.types,
                           std::size_t(plain.type_count) * sizeof plain.types[0]) == 0);
}

// The TZ strings that take their rules or their leap seconds from
// "posixrules" are built whatever that file holds.
void check_tz_strings(const zone_rules& defaults, bool defaults_loaded) {
    zone_rules rules;
    FUZZ_CHECK(parse_tz_rule("JST-9", &rules, 0) == 0);
    check_rules(rules, true, "JST-9");
    FUZZ_CHECK(rules.type_count == 1 && rules.transition_count == 0);
    FUZZ_CHECK(rules.types[0].utc_offset == 32400 && std::strcmp(rules.abbrevs, "JST") == 0);
    FUZZ_CHECK(rules.leap_count == (defaults_loaded ? defaults.leap_count : 0));
    for (int k = 0; k < rules.leap_count; ++k) {
        FUZZ_CHECK(rules.leaps[k].leap_time == defaults.leaps[k].leap_time &&
                   rules.leaps[k].correction == defaults.leaps[k].correction);
    }

    for (const char* text : {"EST5EDT", "CST6CDT", "<-0330>3:30<-0230>"}) {
        FUZZ_CHECK(parse_tz_rule(text, &rules, 0) == 0);
        check_rules(rules, true, text);
        FUZZ_CHECK(rules.type_count == 2);
        // Re-timed instants past the end of the range are dropped, none added.
        FUZZ_CHECK(rules.transition_count <= (defaults_loaded ? defaults.transition_count : 272));
    }

    FUZZ_CHECK(parse_tz_rule("EST5EDT,M3.2.0,M11.1.0", &rules, 0) == 0);
    check_rules(rules, true, "EST5EDT,M3.2.0,M11.1.0");
    // 1970 to 2105, and no change of 2106 falls before 2106-02-07.
    FUZZ_CHECK(rules.transition_count == 272);
}

void check_local_time(const zone_rules& from_file, bool loaded) {
    ztime::putenv("TZ=");
    tzset();
    FUZZ_CHECK(ztime::putenv("TZ=:posixrules") == 0);
    tzset();
    check_published_zone();
    if (loaded) {
        FUZZ_CHECK(local_rules.transition_count == from_file.transition_count);
        FUZZ_CHECK(local_rules.type_count == from_file.type_count);
    } else {
        FUZZ_CHECK(local_rules.transition_count == 0 && local_rules.type_count == 1);
    }
    time_t instants[8] = {0, 1, 2147483648u, 4294967295u, 0, 0, 0, 0};
    if (local_rules.transition_count > 0) {
        time_t first = local_rules.transition_times[0];
        time_t last = local_rules.transition_times[local_rules.transition_count - 1];
        instants[4] = first;
        instants[5] = first - 1;
        instants[6] = last;
        instants[7] = last + 1;
    }
    for (time_t instant : instants) {
        tm reading;
        FUZZ_CHECK(localtime_r(&instant, &reading) == &reading);
        check_reading(reading, local_rules);
    }
}

}  // namespace

void initialize() {
    posixrules_path = install_empty_zone_dir() + "/posixrules";
}

void run_one(const std::uint8_t* data, std::size_t size) {
    write_posixrules(data, size);
    check_decoding(data, size);

    // Through the file layer the reader sees the first ZONE_READ_MAX bytes.
    std::size_t read_size = size < std::size_t(ZONE_READ_MAX) ? size : std::size_t(ZONE_READ_MAX);
    zone_rules from_file;
    zone_rules from_memory;
    zone_load_result file_result = load_zone_file_explained("posixrules", &from_file, 1);
    zone_load_result memory_result = load_zone_image(data, read_size, &from_memory, 1);
    FUZZ_CHECK(!file_result.used_builtin);
    FUZZ_CHECK(file_result.reason == memory_result.reason);
    FUZZ_CHECK(file_result.footer == memory_result.footer);
    FUZZ_CHECK(file_result.second_block == memory_result.second_block);
    bool loaded = file_result.reason == zone_reason::loaded;
    if (loaded) FUZZ_CHECK(same_rule_set(from_file, from_memory));

    // The file layer alone, by absolute path: open, fstat, one read.
    static unsigned char read_back[ZONE_READ_MAX];
    std::size_t read_length = 0;
    FUZZ_CHECK(read_file(posixrules_path.c_str(), read_back, sizeof read_back, &read_length) ==
               file_status::ok);
    FUZZ_CHECK(read_length == read_size);
    FUZZ_CHECK(read_size == 0 || std::memcmp(read_back, data, read_size) == 0);
    zone_rules by_path;
    zone_load_result path_result = load_zone_file_explained(posixrules_path.c_str(), &by_path, 1);
    FUZZ_CHECK(!path_result.used_builtin);
    FUZZ_CHECK(path_result.reason == file_result.reason);
    FUZZ_CHECK(path_result.footer == file_result.footer);
    if (loaded) FUZZ_CHECK(same_rule_set(by_path, from_file));

    zone_rules defaults;
    bool defaults_loaded = load_zone_file("posixrules", &defaults, 0) == 0;
    FUZZ_CHECK(defaults_loaded == loaded);
    check_tz_strings(defaults, defaults_loaded);
    check_local_time(from_file, loaded);
}

}  // namespace ztime::fuzz

// read_zone_file: the path rules, and the decoder of a compiled zone image
// (TZif) with its version-2 footer. Everything a load needs from its caller
// comes in its load_context.
#include "reader/zone_file.h"

#include <cstring>

#include "platform/file.h"
#include "reader/abbreviations.h"
#include "reader/builtin_posixrules.h"
#include "reader/reason_text.h"
#include "reader/tz_rule.h"
#include "reader/zone_directory.h"
#include "zone/transition_index.h"

namespace ztime {

namespace {

constexpr char POSIXRULES_NAME[] = "posixrules";
constexpr char UTC_NAME[] = "GMT";

// A footer longer than this is no TZ string the engine could keep: the
// longest accepted text has two quoted 51-byte names, offsets and two dates.
constexpr std::size_t FOOTER_MAX = 511;

bool is_unchanged_path(const char* name) {
    return name[0] == '\0' || name[0] == '/' || name[0] == '\\' || name[1] == ':';
}

// The text after the last '/' or '\\'; without either, after a drive letter.
const char* base_name(const char* path) {
    const char* base = path;
    if (path[0] != '\0' && path[1] == ':') base = path + 2;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') base = p + 1;
    }
    return base;
}

// The image's integers are big-endian and unaligned: on a little-endian
// host one load and one byte swap each, elsewhere byte by byte.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
std::uint32_t read_uint32(const unsigned char* bytes) {
    std::uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return __builtin_bswap32(value);
}

std::uint64_t read_uint64(const unsigned char* bytes) {
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return __builtin_bswap64(value);
}
#else
std::uint32_t read_uint32(const unsigned char* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | std::uint32_t(bytes[3]);
}

std::uint64_t read_uint64(const unsigned char* bytes) {
    return std::uint64_t(read_uint32(bytes)) << 32 | read_uint32(bytes + 4);
}
#endif

std::int32_t read_int32(const unsigned char* bytes) { return std::int32_t(read_uint32(bytes)); }

struct tzif_counts {
    std::int32_t isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt;
};

tzif_counts read_counts(const unsigned char* header) {
    return {read_int32(header + 20), read_int32(header + 24), read_int32(header + 28),
            read_int32(header + 32), read_int32(header + 36), read_int32(header + 40)};
}

zone_load_result refusal(zone_reason reason, std::size_t offset) {
    zone_load_result result{};
    result.reason = reason;
    result.offset = std::int32_t(offset);
    result.footer = footer_outcome::absent;
    return result;
}

// A transition before 1970 reads as a large unsigned instant. The last one
// before 1970 moves to instant 0, so that its type is in force from the start
// of the range, and the ones before it are dropped. The search runs once.
void clean_up_for_unsigned(zone_rules* rules) {
    int count = rules->transition_count;
    int first_kept = -1;
    for (int k = 0; k < count; ++k) {
        bool out_of_order = k < count - 1
                                ? rules->transition_times[k] > rules->transition_times[k + 1]
                                : rules->transition_times[k] >= 0x80000000u;
        if (out_of_order) {
            first_kept = k;
            break;
        }
    }
    if (first_kept < 0) return;
    rules->transition_times[first_kept] = 0;
    rules->start_moved = 1;
    int kept = count - first_kept;
    std::memmove(rules->transition_times, rules->transition_times + first_kept,
                 sizeof rules->transition_times[0] * std::size_t(kept));
    std::memmove(rules->transition_types, rules->transition_types + first_kept, std::size_t(kept));
    rules->transition_count = kept;
}

// The footer's names go at abbrevs[abbrev_length], where the decoder put the
// NUL after the file's text. That NUL must stay when the file's last name
// has no NUL of its own ("ABC" would read "ABCXYZ") or when a type names the
// empty abbreviation there: 1 when a NUL goes before the footer's names.
int footer_separator(const zone_rules& rules) {
    if (rules.abbrev_length > 0 && rules.abbrevs[rules.abbrev_length - 1] != '\0') return 1;
    for (int t = 0; t < rules.type_count; ++t) {
        if (rules.types[t].abbrev_index == rules.abbrev_length) return 1;
    }
    return 0;
}

std::int64_t read_int64(const unsigned char* bytes) { return std::int64_t(read_uint64(bytes)); }

constexpr std::int64_t LAST_INSTANT = 4294967295;
constexpr int SECOND_TIME_SIZE = 8;
constexpr int SECOND_LEAP_SIZE = 12;  // an 8-byte time, a 4-byte correction

struct block_check {
    zone_reason reason;
    std::size_t offset;
};

// The checks and limits of a data block, on its header at `header`: 4-byte
// times in the first block, 8-byte ones in the second. Nothing is stored,
// so the first block is checked whole before anything is decoded and a
// refused second block leaves the record alone. On success *end is where
// the block ends.
block_check check_block(const unsigned char* image, std::size_t length, std::size_t header,
                        int time_size, std::size_t* end) {
    tzif_counts counts = read_counts(image + header);
    if (std::uint32_t(counts.leapcnt) > MAX_LEAPS) return {zone_reason::leap_count_bad, header + 28};
    if (counts.typecnt < 1 || counts.typecnt > MAX_TYPES) {
        return {zone_reason::type_count_bad, header + 36};
    }
    if (counts.timecnt < 0 || counts.timecnt > MAX_TRANSITIONS) {
        return {zone_reason::transition_count_bad, header + 32};
    }
    if (counts.charcnt < 0 || counts.charcnt > MAX_ABBREV_CHARS) {
        return {zone_reason::abbrev_chars_bad, header + 40};
    }
    if (counts.isstdcnt != 0 && counts.isstdcnt != counts.typecnt) {
        return {zone_reason::isstd_count_bad, header + 24};
    }
    if (counts.isutcnt != 0 && counts.isutcnt != counts.typecnt) {
        return {zone_reason::isut_count_bad, header + 20};
    }
    std::size_t time_bytes = std::size_t(time_size);
    std::size_t needed = header + std::size_t(TZIF_HEADER_SIZE) +
                         (time_bytes + 1) * std::size_t(counts.timecnt) +
                         6 * std::size_t(counts.typecnt) + std::size_t(counts.charcnt) +
                         (time_bytes + 4) * std::size_t(counts.leapcnt) +
                         std::size_t(counts.isstdcnt) + std::size_t(counts.isutcnt);
    if (length < needed) return {zone_reason::data_short, length};

    const unsigned char* p = image + header + TZIF_HEADER_SIZE + time_bytes * std::size_t(counts.timecnt);
    auto offset_of = [image](const unsigned char* at) { return std::size_t(at - image); };
    // Whether any transition names a bad type, in a loop without an early
    // exit; the search for the first one only when there is one.
    unsigned bad_types = 0;
    for (int k = 0; k < counts.timecnt; ++k) bad_types |= p[k] >= counts.typecnt;
    if (bad_types != 0) {
        for (int k = 0; k < counts.timecnt; ++k, ++p) {
            if (*p >= counts.typecnt) return {zone_reason::transition_type_bad, offset_of(p)};
        }
    }
    p += counts.timecnt;
    for (int t = 0; t < counts.typecnt; ++t, p += 6) {
        if (p[4] > 1) return {zone_reason::dst_flag_bad, offset_of(p + 4)};
        if (p[5] > counts.charcnt) return {zone_reason::abbrev_index_bad, offset_of(p + 5)};
    }
    p += std::size_t(counts.charcnt) + (time_bytes + 4) * std::size_t(counts.leapcnt);
    for (int t = 0; t < counts.isstdcnt; ++t, ++p) {
        if (*p > 1) return {zone_reason::isstd_bad, offset_of(p)};
    }
    for (int t = 0; t < counts.isutcnt; ++t, ++p) {
        if (*p > 1) return {zone_reason::isut_bad, offset_of(p)};
    }
    *end = needed;
    return {zone_reason::loaded, 0};
}

// The second header at `header` and its 64-bit block, checked as the first.
block_check check_second_block(const unsigned char* image, std::size_t length,
                               std::size_t header) {
    if (length - header < std::size_t(TZIF_HEADER_SIZE)) return {zone_reason::too_short, header};
    if (std::memcmp(image + header, "TZif", 4) != 0) {
        return {zone_reason::second_magic_bad, header};
    }
    std::size_t end;
    return check_block(image, length, header, SECOND_TIME_SIZE, &end);
}

// The types and the abbreviation text of a checked block, from p (the
// indicators come later and are filled in then); returns what follows them.
const unsigned char* decode_types_and_text(const unsigned char* p, const tzif_counts& counts,
                                           zone_rules* rules) {
    for (int t = 0; t < counts.typecnt; ++t, p += 6) {
        local_time_type& type = rules->types[t];
        type.utc_offset = read_int32(p);
        type.is_dst = p[4];
        type.abbrev_index = p[5];
        type.is_std = 0;
        type.is_ut = 0;
    }
    std::memcpy(rules->abbrevs, p, std::size_t(counts.charcnt));
    rules->abbrevs[counts.charcnt] = '\0';
    return p + counts.charcnt;
}

// Stores a checked 64-bit block in place of the version-1 data, cleaned up
// for unsigned instants on the signed 64-bit times: the last transition
// before 1970 moves to instant 0, so that its type is in force from the
// start of the range, and the ones before it are dropped; transitions and
// leap records past 4294967295, and leap records before 1970, are dropped.
// In a block whose times ascend the kept times ascend as unsigned values.
void decode_second_block(const unsigned char* header, zone_rules* rules) {
    tzif_counts counts = read_counts(header);
    const unsigned char* times = header + TZIF_HEADER_SIZE;
    const unsigned char* types = times + SECOND_TIME_SIZE * counts.timecnt;
    // One pass: a time before 1970 starts the kept ones afresh, so the last
    // such time is the first kept.
    int kept = 0;
    for (int k = 0; k < counts.timecnt; ++k) {
        std::int64_t when = read_int64(times + SECOND_TIME_SIZE * k);
        if (when > LAST_INSTANT) continue;
        if (when < 0) {
            kept = 0;
            when = 0;
            rules->start_moved = 1;
        }
        rules->transition_times[kept] = time_t(when);
        rules->transition_types[kept] = types[k];
        ++kept;
    }
    rules->transition_count = kept;

    const unsigned char* p = decode_types_and_text(types + counts.timecnt, counts, rules);
    rules->type_count = counts.typecnt;
    rules->abbrev_length = counts.charcnt;
    int leaps_kept = 0;
    for (int k = 0; k < counts.leapcnt; ++k, p += SECOND_LEAP_SIZE) {
        std::int64_t when = read_int64(p);
        if (when < 0 || when > LAST_INSTANT) continue;
        rules->leaps[leaps_kept].leap_time = time_t(when);
        rules->leaps[leaps_kept].correction = read_int32(p + SECOND_TIME_SIZE);
        ++leaps_kept;
    }
    rules->leap_count = leaps_kept;
    for (int t = 0; t < counts.isstdcnt; ++t, ++p) rules->types[t].is_std = *p;
    for (int t = 0; t < counts.isutcnt; ++t, ++p) rules->types[t].is_ut = *p;
}

// A version-2 or later image keeps a second header right after the first
// block, at `header`; its 64-bit data is decoded in place of the first
// block's when it passes the same checks. Returns whether it was.
bool take_second_block(const unsigned char* image, std::size_t length, std::size_t header,
                       zone_rules* rules, zone_load_result* result) {
    result->second_block = data_block::version_one_only;
    if (image[4] < '2') return false;
    block_check check = check_second_block(image, length, header);
    if (check.reason != zone_reason::loaded) {
        result->second_block = data_block::version_two_refused;
        result->second_reason = check.reason;
        result->second_offset = std::int32_t(check.offset);
        return false;
    }
    decode_second_block(image + header, rules);
    result->second_block = data_block::version_two_used;
    return true;
}

// Stores the checked first block, cleaned up for unsigned instants.
void decode_first_block(const unsigned char* image, zone_rules* rules) {
    tzif_counts counts = read_counts(image);
    const unsigned char* p = image + TZIF_HEADER_SIZE;
    for (int k = 0; k < counts.timecnt; ++k, p += 4) {
        rules->transition_times[k] = read_uint32(p);
    }
    std::memcpy(rules->transition_types, p, std::size_t(counts.timecnt));
    p += counts.timecnt;
    p = decode_types_and_text(p, counts, rules);
    for (int k = 0; k < counts.leapcnt; ++k, p += 8) {
        rules->leaps[k].leap_time = read_uint32(p);
        rules->leaps[k].correction = read_int32(p + 4);
    }
    for (int t = 0; t < counts.isstdcnt; ++t, ++p) rules->types[t].is_std = *p;
    for (int t = 0; t < counts.isutcnt; ++t, ++p) rules->types[t].is_ut = *p;
    clean_up_for_unsigned(rules);
}

// Bytes of the data block after a header: 32-bit times in the first, 64-bit
// ones in the second. -1 for a negative count.
std::int64_t block_size(const tzif_counts& counts, int time_size) {
    if (counts.isutcnt < 0 || counts.isstdcnt < 0 || counts.leapcnt < 0 || counts.timecnt < 0 ||
        counts.typecnt < 0 || counts.charcnt < 0) {
        return -1;
    }
    return std::int64_t(counts.timecnt) * (time_size + 1) + std::int64_t(counts.typecnt) * 6 +
           counts.charcnt + std::int64_t(counts.leapcnt) * (time_size + 4) + counts.isstdcnt +
           counts.isutcnt;
}

int find_footer_after(const unsigned char* image, std::size_t length, std::int64_t second_header,
                      const char** text, std::size_t* text_length) {
    if (second_header + TZIF_HEADER_SIZE > std::int64_t(length)) return 0;
    std::int64_t second_block = block_size(read_counts(image + second_header), 8);
    if (second_block < 0) return 0;
    std::int64_t footer_start = second_header + TZIF_HEADER_SIZE + second_block;
    if (footer_start >= std::int64_t(length) || image[footer_start] != '\n') return 0;
    const unsigned char* begin = image + footer_start + 1;
    const unsigned char* end = image + length;
    const unsigned char* close =
        static_cast<const unsigned char*>(std::memchr(begin, '\n', std::size_t(end - begin)));
    if (close == nullptr) return 0;
    // A NUL would end the TZ string early and let a prefix of it be taken.
    if (std::memchr(begin, '\0', std::size_t(close - begin)) != nullptr) return 0;
    *text = reinterpret_cast<const char*>(begin);
    *text_length = std::size_t(close - begin);
    return 1;
}

// Appends the footer's rules: its two types and abbreviations, and its
// transitions after last, the file's last one.
void merge_footer(zone_rules* rules, const zone_rules& footer_rules, time_t last) {
    rules->abbrev_length += footer_separator(*rules);  // its NUL is in place
    int old_abbrev_length = rules->abbrev_length;
    int old_type_count = rules->type_count;
    std::memcpy(rules->abbrevs + old_abbrev_length, footer_rules.abbrevs,
                std::size_t(footer_rules.abbrev_length));
    rules->abbrev_length += footer_rules.abbrev_length;

    if (footer_rules.transition_count > 0) {
        int k = 0;
        while (k < footer_rules.transition_count && footer_rules.transition_times[k] <= last) ++k;
        if (k < footer_rules.transition_count && rules->transition_count <= MAX_TRANSITIONS - 1) {
            for (; k < footer_rules.transition_count && rules->transition_count < MAX_TRANSITIONS;
                 ++k) {
                rules->transition_times[rules->transition_count] = footer_rules.transition_times[k];
                rules->transition_types[rules->transition_count] =
                    static_cast<unsigned char>(old_type_count + footer_rules.transition_types[k]);
                ++rules->transition_count;
            }
        }
    }
    for (int t = 0; t < 2; ++t) {
        local_time_type type = footer_rules.types[t];
        type.abbrev_index += old_abbrev_length;
        rules->types[old_type_count + t] = type;
    }
    rules->type_count += 2;
}

// Whether the file's last transition lies after the last instant, so that
// its footer speaks for no instant of the range. Only the second block can
// say so: the first one's times end in 2038.
bool last_transition_past_range(const unsigned char* image, std::size_t second_header) {
    tzif_counts counts = read_counts(image + second_header);
    if (counts.timecnt <= 0) return false;
    const unsigned char* last =
        image + second_header + TZIF_HEADER_SIZE + SECOND_TIME_SIZE * std::size_t(counts.timecnt - 1);
    return read_int64(last) > LAST_INSTANT;
}

footer_outcome take_footer_after(load_context& context, const char* footer,
                                 std::size_t footer_length, zone_rules* rules,
                                 tz_parse_result* parse, time_t last);

// second_header: where the decoder found the first block to end. A footer
// speaks only for instants after the file's last transition, wherever that
// lies: after one past the range it adds its types and no transition.
footer_outcome take_footer(load_context& context, const unsigned char* image,
                           std::size_t length, std::size_t second_header, zone_rules* rules,
                           tz_parse_result* parse, bool second_block_used) {
    const char* footer;
    std::size_t footer_length;
    if (image[4] < '2' ||
        !find_footer_after(image, length, std::int64_t(second_header), &footer, &footer_length)) {
        return footer_outcome::absent;
    }
    time_t last = rules->transition_count > 0 ? rules->transition_times[rules->transition_count - 1]
                                              : 0;
    if (second_block_used && last_transition_past_range(image, second_header)) last = LAST_INSTANT;
    return take_footer_after(context, footer, footer_length, rules, parse, last);
}

footer_outcome take_footer_after(load_context& context, const char* footer,
                                 std::size_t footer_length, zone_rules* rules,
                                 tz_parse_result* parse, time_t last) {
    if (footer_length > FOOTER_MAX) return footer_outcome::too_long;
    // A file may say nothing of the times after its last transition; that
    // is no TZ string to parse, and no refusal.
    if (footer_length == 0) return footer_outcome::empty;
    if (rules->type_count > MAX_TYPES - 2) return footer_outcome::too_many_types;

    // A context made without buffers merges no footer.
    if (context.buffers == nullptr) return footer_outcome::too_long;
    char text[FOOTER_MAX + 1];
    std::memcpy(text, footer, footer_length);
    text[footer_length] = '\0';
    // The footer's own rule set: a record as large as the zone's, kept off
    // the stack by the face.
    zone_rules& footer_rules = *context.buffers->footer_rules;
    *parse = parse_footer_rule(context, text, &footer_rules, last);
    if (parse->reason != tz_reason::accepted) return footer_outcome::refused;
    if (footer_rules.type_count != 2) return footer_outcome::not_two_types;
    if (rules->abbrev_length + footer_separator(*rules) + footer_rules.abbrev_length >
        MAX_ABBREV_CHARS) {
        return footer_outcome::abbrevs_too_long;
    }
    merge_footer(rules, footer_rules, last);
    return footer_outcome::merged;
}

}  // namespace

footer_outcome take_footer_text(load_context& context, const char* footer,
                                std::size_t footer_length, zone_rules* rules,
                                tz_parse_result* parse) {
    time_t last = rules->transition_count > 0 ? rules->transition_times[rules->transition_count - 1]
                                              : 0;
    return take_footer_after(context, footer, footer_length, rules, parse, last);
}

// Standard time before the first transition: the type the zone had before
// it changed, found below a daylight first type, else the lowest standard
// type.
int choose_default_type(const zone_rules& rules) {
    bool type_zero_used = false;
    for (int k = 0; k < rules.transition_count; ++k) {
        if (rules.transition_types[k] == 0) {
            type_zero_used = true;
            break;
        }
    }
    if (!type_zero_used) return 0;
    int first = rules.transition_types[0];
    if (rules.types[first].is_dst) {
        for (int t = first - 1; t >= 0; --t) {
            if (!rules.types[t].is_dst) return t;
        }
    }
    for (int t = 0; t < rules.type_count; ++t) {
        if (!rules.types[t].is_dst) return t;
    }
    return 0;
}

namespace {

zone_reason open_failure_reason(file_status status) {
    switch (status) {
        case file_status::not_found:
            return zone_reason::not_found;
        case file_status::permission_denied:
            return zone_reason::permission_denied;
        case file_status::too_many_links:
            return zone_reason::too_many_links;
        default:
            return zone_reason::open_failed;
    }
}

void report(const load_context& context, const char* path, const zone_load_result& result) {
    if (context.events == nullptr) return;
    zone_event event{};
    event.kind = zone_event_kind::file_load;
    event.depth = context.depth;
    event.text = path;
    event.load = result;
    context.events(event);
}

}  // namespace

load_context make_load_context(const zone_directory_text* directory,
                               const load_buffers* buffers,
                               const zone_directory_text& (*find_directory)(),
                               zone_event_sink events, zone_table_lookup table) {
    return load_context{directory, find_directory, events,  0,
                        table,     read_zone_file, nullptr, nullptr, buffers};
}

int find_zone_footer(const unsigned char* image, std::size_t length, const char** text,
                     std::size_t* text_length) {
    if (length < TZIF_HEADER_SIZE || image[4] < '2') return 0;
    std::int64_t first_block = block_size(read_counts(image), 4);
    if (first_block < 0) return 0;
    return find_footer_after(image, length, TZIF_HEADER_SIZE + first_block, text, text_length);
}

namespace {

zone_load_result decode_image(load_context& context, const unsigned char* image,
                              std::size_t length, zone_rules* rules, int want_footer) {
    if (length < TZIF_HEADER_SIZE) return refusal(zone_reason::too_short, length);

    tzif_counts counts = read_counts(image);
    // The counts are stored before they are checked.
    rules->leap_count = counts.leapcnt;
    rules->transition_count = counts.timecnt;
    rules->type_count = counts.typecnt;
    rules->abbrev_length = counts.charcnt;

    std::size_t first_end;
    block_check first = check_block(image, length, 0, 4, &first_end);
    if (first.reason != zone_reason::loaded) return refusal(first.reason, first.offset);
    rules->start_moved = 0;

    zone_load_result result{};
    result.reason = zone_reason::loaded;
    result.offset = 0;
    result.footer = footer_outcome::not_wanted;
    const bool second_block_used = take_second_block(image, length, first_end, rules, &result);
    if (!second_block_used) decode_first_block(image, rules);
    if (want_footer) {
        result.footer = take_footer(context, image, length, first_end, rules, &result.footer_parse,
                                    second_block_used);
    }
    rules->default_type = choose_default_type(*rules);
    return result;
}

}  // namespace

zone_load_result decode_zone_image(load_context& context, const unsigned char* image,
                                   std::size_t length, zone_rules* rules, int want_footer) {
    zone_load_result result = decode_image(context, image, length, rules, want_footer);
    if (result.reason != zone_reason::loaded) result.not_tzif = lacks_tzif_magic(image, length);
    if (context.depth == 0) finish_rule_set(rules, result.reason == zone_reason::loaded);
    return result;
}

zone_load_result read_zone_file(load_context& context, const char* name, zone_rules* rules,
                                int want_footer) {
    if (name == nullptr) name = DEFAULT_ZONE_FILE;
    if (name[0] == ':') ++name;

    char path_buffer[ZONE_PATH_MAX + 1];
    const char* path = name;
    if (!is_unchanged_path(name)) {
        if (context.directory == nullptr && context.find_directory != nullptr) {
            context.directory = &context.find_directory();
        }
        if (context.directory == nullptr) {
            // A context without a zone directory opens no relative name.
            zone_load_result result = refusal(zone_reason::not_found, 0);
            report(context, name, result);
            return result;
        }
        const zone_directory_text& directory = *context.directory;
        std::size_t name_length = std::strlen(name);
        if (directory.length + name_length + 1 > ZONE_PATH_MAX) {
            zone_load_result result = refusal(zone_reason::path_too_long, 0);
            report(context, name, result);
            return result;
        }
        std::memcpy(path_buffer, directory.text, directory.length);
        path_buffer[directory.length] = '/';
        std::memcpy(path_buffer + directory.length + 1, name, name_length + 1);
        path = path_buffer;
    }

    // "posixrules" read inside this file's footer takes the same image: the
    // footer's text has been copied out, and nothing here reads the bytes
    // after the decoder returns.
    if (context.buffers == nullptr) {
        zone_load_result result = refusal(zone_reason::open_failed, 0);
        report(context, path, result);
        return result;
    }
    unsigned char* image = context.buffers->image;
    ++context.depth;
    std::size_t length = 0;
    zone_load_result result{};
    bool decoded = true;  // false where the record is left as it was
    file_status status = read_file_in(path, image, ZONE_READ_MAX, &length);
    switch (status) {
        case file_status::ok:
            result = decode_zone_image(context, image, length, rules, want_footer);
            break;
        // The built-in "posixrules" stands in whenever the file cannot be
        // opened; a file that opens but is no regular file is refused like
        // one that cannot be read.
        case file_status::not_found:
        case file_status::permission_denied:
        case file_status::too_many_links:
        case file_status::open_failed: {
            zone_reason open_failure = open_failure_reason(status);
            if (path != name && context.table != nullptr &&
                context.table(context, name, rules, want_footer, &result)) {
                result.open_failure = open_failure;
                break;
            }
            if (std::strcmp(base_name(path), POSIXRULES_NAME) != 0) {
                result = refusal(open_failure, 0);
                decoded = false;
                break;
            }
            result = decode_zone_image(context, builtin_posixrules, BUILTIN_POSIXRULES_SIZE,
                                       rules, want_footer);
            result.used_builtin = 1;
            result.open_failure = open_failure;
            break;
        }
        case file_status::path_too_long:
            result = refusal(zone_reason::path_too_long, 0);
            decoded = false;
            break;
        case file_status::not_regular:
            result = refusal(zone_reason::not_regular_file, 0);
            decoded = false;
            break;
        case file_status::read_failed:
            result = refusal(zone_reason::read_failed, 0);
            decoded = false;
            break;
        case file_status::close_failed:
            result = refusal(zone_reason::close_failed, 0);
            decoded = false;
            break;
    }
    --context.depth;
    if (decoded && context.depth == 0) {
        finish_rule_set(rules, result.reason == zone_reason::loaded);
    }
    report(context, path, result);
    return result;
}

void read_utc_rules(load_context& context, zone_rules* rules) {
    if (read_zone_file(context, UTC_NAME, rules, 1).reason != zone_reason::loaded) {
        parse_tz_string(context, UTC_NAME, rules, 1);
    }
}

void build_empty_value_utc(zone_rules* rules) {
    rules->leap_count = 0;
    rules->transition_count = 0;
    rules->type_count = 1;
    rules->types[0] = local_time_type{0, 0, 0, 0, 0};
    std::memcpy(rules->abbrevs, UTC_NAME, sizeof UTC_NAME);
    rules->abbrev_length = sizeof UTC_NAME;
    rules->default_type = 0;
    finish_rule_set(rules, true);
}

}  // namespace ztime

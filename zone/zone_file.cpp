// load_zone_file: the zone directory, the path rules, and the decoder of a
// compiled zone image (TZif) with its version-2 footer.
#include <cstring>

#include "platform/environment.h"
#include "platform/file.h"
#include "zone/engine.h"

namespace ztime {

// Turns a zone name into a filled rule set: the name becomes a path, the file's bytes land in a
// stack buffer, and the decoder checks them, copies them into zone_rules, merges the footer and
// picks the default type last. A refusal carries a reason and a byte offset, and the rule set may
// then be partly written. Two pieces of state outlive a call: the zone directory, rebuilt when
// run_number changes, and this nesting depth, raised while a load is under way so that steps
// inside it report one level deeper.
int event_nesting = 0;

namespace {

constexpr char DEFAULT_ZONE_FILE[] = "/dev/env/ZTDIR/etc/localtime";
constexpr char ZONEINFO_SUFFIX[] = "/zoneinfo";
constexpr char FALLBACK_DIRECTORY[] = "./";
constexpr char POSIXRULES_NAME[] = "posixrules";

// A footer longer than this is no TZ string the engine could keep: the
// longest accepted text has two quoted 51-byte names, offsets and two dates.
constexpr std::size_t FOOTER_MAX = 511;

// The zone directory of the current run. length may exceed the text's room:
// such a directory cannot be joined to any name, so only its length is kept.
struct zone_directory_cache {
    char text[ZONE_PATH_MAX + 1];
    std::size_t length;
    int run;  // 0 matches no run, so the first relative load builds it
};
// Starts zeroed, as static storage does, so its run of 0 marks it as not yet built.
zone_directory_cache zone_dir;

// Joins the two parts and records their full length even when they don't fit, because the caller's
// path check relies on that length. "/usr/share" and "/zoneinfo" give 10 + 9 = 19; the second copy
// takes one byte more for the NUL.
void set_zone_dir(const char* first, const char* second) {
    std::size_t first_length = std::strlen(first);
    std::size_t second_length = std::strlen(second);
    zone_dir.length = first_length + second_length;
    if (zone_dir.length > ZONE_PATH_MAX) {
        zone_dir.text[0] = '\0';
        return;
    }
    std::memcpy(zone_dir.text, first, first_length);
    std::memcpy(zone_dir.text + first_length, second, second_length + 1);
}

// Built once per run; an empty TZDIR leaves it empty, so the next relative
// load looks at the environment again.
void build_zone_dir() {
    if (zone_dir.run != run_number) {
        zone_dir.run = run_number;
        zone_dir.text[0] = '\0';
        zone_dir.length = 0;
    }
    // A non-zero length means this run's directory is settled, including one too long to store,
    // whose text is empty.
    if (zone_dir.length != 0) return;
    // Only null counts as unset: a TZDIR that is set but empty still wins, and ZTDIR is not
    // consulted.
    if (const char* tzdir = ztime::getenv("TZDIR")) {
        set_zone_dir(tzdir, "");
    } else if (const char* ztdir = ztime::getenv("ZTDIR")) {
        set_zone_dir(ztdir, ZONEINFO_SUFFIX);
    } else {
        set_zone_dir(FALLBACK_DIRECTORY, "");
    }
}

// Names used as they stand, without the zone directory: empty, rooted, or with a drive letter such
// as "C:zone". The empty test must come first, since it keeps name[1] from being read past the
// terminator.
bool is_unchanged_path(const char* name) {
    return name[0] == '\0' || name[0] == '/' || name[0] == '\\' || name[1] == ':';
}

// The text after the last '/' or '\\'; without either, after a drive letter.
const char* base_name(const char* path) {
    const char* base = path;
    // "C:posixrules" gives "posixrules" here; a separator found later in the path overrides this.
    if (path[0] != '\0' && path[1] == ':') base = path + 2;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') base = p + 1;
    }
    return base;
}

// Big-endian, whatever the host's byte order. The shifts are done unsigned so that a high first
// byte never shifts into a sign bit; FF FF FF FF becomes -1.
std::int32_t read_int32(const unsigned char* bytes) {
    return std::int32_t(std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
                        std::uint32_t(bytes[2]) << 8 | std::uint32_t(bytes[3]));
}

// The fields stand in the order the header stores them, and read_counts fills them by position, so
// reordering them would mix up the counts.
struct tzif_counts {
    std::int32_t isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt;
};

// Reads bytes 20 to 43, so the caller must have made sure that a whole header is there. Nothing is
// checked here: counts may come back negative or huge.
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
        // In unsigned order the negative times are the largest, so a drop from one time to the
        // next marks the step across 1970. Times -500, -100, 100 read as two huge values and then
        // 100: the drop is at k = 1, and 0, 100 remain. The last transition has no successor, so
        // its top bit is tested instead, which catches a file whose transitions all lie before
        // 1970.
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
    int kept = count - first_kept;
    std::memmove(rules->transition_times, rules->transition_times + first_kept,
                 sizeof rules->transition_times[0] * std::size_t(kept));
    std::memmove(rules->transition_types, rules->transition_types + first_kept, std::size_t(kept));
    rules->transition_count = kept;
}

// Bytes of the data block after a header: 32-bit times in the first, 64-bit
// ones in the second. -1 for a negative count.
std::int64_t block_size(const tzif_counts& counts, int time_size) {
    // A negative count must be caught before the sum, where it could cancel out a positive one and
    // give a plausible size.
    if (counts.isutcnt < 0 || counts.isstdcnt < 0 || counts.leapcnt < 0 || counts.timecnt < 0 ||
        counts.typecnt < 0 || counts.charcnt < 0) {
        return -1;
    }
    // The 64-bit sum holds even for the largest 32-bit counts. With 2 transitions, 2 types, 8
    // abbreviation bytes and nothing else, it is 10 + 12 + 8 = 30 for 4-byte times and 18 + 12 + 8
    // = 38 for 8-byte ones.
    return std::int64_t(counts.timecnt) * (time_size + 1) + std::int64_t(counts.typecnt) * 6 +
           counts.charcnt + std::int64_t(counts.leapcnt) * (time_size + 4) + counts.isstdcnt +
           counts.isutcnt;
}

// Skips the second header and its 64-bit block by their counts alone, then takes what lies between
// two newlines. The positions stay 64-bit and are compared with length before any byte there is
// read. On success the text points into image, has no terminator and may be empty; on failure the
// outputs are left untouched.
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
// transitions after the file's last one.
void merge_footer(zone_rules* rules, const zone_rules& footer_rules) {
    // Both old sizes are saved before anything grows, because the footer's indices are shifted by
    // them. The caller has already checked that there is room for two types and for the
    // abbreviations.
    int old_abbrev_length = rules->abbrev_length;
    int old_type_count = rules->type_count;
    std::memcpy(rules->abbrevs + old_abbrev_length, footer_rules.abbrevs,
                std::size_t(footer_rules.abbrev_length));
    rules->abbrev_length += footer_rules.abbrev_length;

    if (footer_rules.transition_count > 0) {
        time_t last = rules->transition_count > 0
                          ? rules->transition_times[rules->transition_count - 1]
                          : 0;
        // The file's own data wins up to its last transition; footer transitions at or before it
        // are skipped, which keeps the joined times in order. When the table fills up, the
        // remaining footer transitions are dropped.
        int k = 0;
        while (k < footer_rules.transition_count && footer_rules.transition_times[k] <= last) ++k;
        if (k < footer_rules.transition_count && rules->transition_count <= MAX_TRANSITIONS - 1) {
            for (; k < footer_rules.transition_count && rules->transition_count < MAX_TRANSITIONS;
                 ++k) {
                rules->transition_times[rules->transition_count] = footer_rules.transition_times[k];
                // With 5 types in the file, the footer's types 0 and 1 become 5 and 6, where the
                // loop below puts them.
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

// second_header: where the decoder found the first block to end.
footer_outcome take_footer(const unsigned char* image, std::size_t length,
                           std::size_t second_header, zone_rules* rules, tz_parse_result* parse) {
    const char* footer;
    std::size_t footer_length;
    if (image[4] < '2' ||
        !find_footer_after(image, length, std::int64_t(second_header), &footer, &footer_length)) {
        return footer_outcome::absent;
    }
    // Must precede the copy, since text has room for FOOTER_MAX bytes and a NUL.
    if (footer_length > FOOTER_MAX) return footer_outcome::too_long;
    if (rules->type_count > MAX_TYPES - 2) return footer_outcome::too_many_types;

    char text[FOOTER_MAX + 1];
    std::memcpy(text, footer, footer_length);
    text[footer_length] = '\0';
    // The footer is parsed into a rule set of its own and merged once the last check has passed,
    // so a refused footer leaves the file's rules as they were decoded.
    zone_rules footer_rules;
    time_t last = rules->transition_count > 0 ? rules->transition_times[rules->transition_count - 1]
                                              : 0;
    *parse = parse_footer_rule_explained(text, &footer_rules, last);
    if (parse->reason != tz_reason::accepted) return footer_outcome::refused;
    if (footer_rules.type_count != 2) return footer_outcome::not_two_types;
    if (rules->abbrev_length + footer_rules.abbrev_length > MAX_ABBREV_CHARS) {
        return footer_outcome::abbrevs_too_long;
    }
    merge_footer(rules, footer_rules);
    return footer_outcome::merged;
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
    // Type 0 that no transition uses is taken to describe the time before the first one. This also
    // covers a rule set without transitions, so transition_types[0] below exists. Footer
    // transitions can't mark type 0 as used, because their types are numbered after the file's.
    if (!type_zero_used) return 0;
    int first = rules.transition_types[0];
    if (rules.types[first].is_dst) {
        // If the first transition goes to daylight type 2 and type 1 is standard, the answer is 1,
        // even when type 0 is standard too.
        for (int t = first - 1; t >= 0; --t) {
            if (!rules.types[t].is_dst) return t;
        }
    }
    for (int t = 0; t < rules.type_count; ++t) {
        if (!rules.types[t].is_dst) return t;
    }
    return 0;
}

// The event is built on the stack and path may point into the loader's own buffer, so a sink must
// copy what it wants to keep.
void report(const char* path, const zone_load_result& result) {
    if (zone_events == nullptr) return;
    zone_event event{};
    event.kind = zone_event_kind::file_load;
    event.depth = event_nesting;
    event.text = path;
    event.load = result;
    zone_events(event);
}

}  // namespace

// Returns the shared buffer, whose text changes when a later run rebuilds it. The text is empty if
// the directory was too long.
const char* zone_directory() {
    build_zone_dir();
    return zone_dir.text;
}

// Works from the raw header, without the decoder's limits on the counts, so it can find a footer
// in an image that decode_zone_image refuses.
int find_zone_footer(const unsigned char* image, std::size_t length, const char** text,
                     std::size_t* text_length) {
    if (length < TZIF_HEADER_SIZE || image[4] < '2') return 0;
    std::int64_t first_block = block_size(read_counts(image), 4);
    if (first_block < 0) return 0;
    return find_footer_after(image, length, TZIF_HEADER_SIZE + first_block, text, text_length);
}

// Checks the counts against the table sizes first, then the image's length once against their sum;
// the reading loops depend on both and test only the values they read.
zone_load_result decode_zone_image(const unsigned char* image, std::size_t length,
                                   zone_rules* rules, int want_footer) {
    if (length < TZIF_HEADER_SIZE) return refusal(zone_reason::too_short, length);

    tzif_counts counts = read_counts(image);
    // The counts are stored before they are checked.
    rules->leap_count = counts.leapcnt;
    rules->transition_count = counts.timecnt;
    rules->type_count = counts.typecnt;
    rules->abbrev_length = counts.charcnt;

    // The cast turns a negative count into a huge one (-1 becomes 4294967295), so one comparison
    // covers both ends.
    if (std::uint32_t(counts.leapcnt) > MAX_LEAPS) return refusal(zone_reason::leap_count_bad, 28);
    if (counts.typecnt < 1 || counts.typecnt > MAX_TYPES) {
        return refusal(zone_reason::type_count_bad, 36);
    }
    if (counts.timecnt < 0 || counts.timecnt > MAX_TRANSITIONS) {
        return refusal(zone_reason::transition_count_bad, 32);
    }
    if (counts.charcnt < 0 || counts.charcnt > MAX_ABBREV_CHARS) {
        return refusal(zone_reason::abbrev_chars_bad, 40);
    }
    if (counts.isstdcnt != 0 && counts.isstdcnt != counts.typecnt) {
        return refusal(zone_reason::isstd_count_bad, 24);
    }
    if (counts.isutcnt != 0 && counts.isutcnt != counts.typecnt) {
        return refusal(zone_reason::isut_count_bad, 20);
    }
    // The counts are bounded by now, so this can't overflow. It is also where a second header
    // would begin, and is passed on to take_footer for that.
    std::size_t needed = std::size_t(TZIF_HEADER_SIZE) + 5 * std::size_t(counts.timecnt) +
                         6 * std::size_t(counts.typecnt) + std::size_t(counts.charcnt) +
                         8 * std::size_t(counts.leapcnt) + std::size_t(counts.isstdcnt) +
                         std::size_t(counts.isutcnt);
    if (length < needed) return refusal(zone_reason::data_short, length);

    const unsigned char* p = image + TZIF_HEADER_SIZE;
    auto offset_of = [image](const unsigned char* at) { return std::size_t(at - image); };
    for (int k = 0; k < counts.timecnt; ++k, p += 4) {
        rules->transition_times[k] = time_t(read_int32(p));
    }
    for (int k = 0; k < counts.timecnt; ++k, ++p) {
        if (*p >= counts.typecnt) return refusal(zone_reason::transition_type_bad, offset_of(p));
        rules->transition_types[k] = *p;
    }
    for (int t = 0; t < counts.typecnt; ++t, p += 6) {
        local_time_type& type = rules->types[t];
        type.utc_offset = read_int32(p);
        if (p[4] > 1) return refusal(zone_reason::dst_flag_bad, offset_of(p + 4));
        type.is_dst = p[4];
        // An index equal to charcnt is accepted: it meets the NUL stored right after the
        // characters.
        if (p[5] > counts.charcnt) return refusal(zone_reason::abbrev_index_bad, offset_of(p + 5));
        type.abbrev_index = p[5];
        // Cleared here because the indicator arrays may be absent, in which case the loops below
        // don't run.
        type.is_std = 0;
        type.is_ut = 0;
    }
    std::memcpy(rules->abbrevs, p, std::size_t(counts.charcnt));
    rules->abbrevs[counts.charcnt] = '\0';
    p += counts.charcnt;
    for (int k = 0; k < counts.leapcnt; ++k, p += 8) {
        rules->leaps[k].leap_time = time_t(read_int32(p));
        rules->leaps[k].correction = read_int32(p + 4);
    }
    for (int t = 0; t < counts.isstdcnt; ++t, ++p) {
        if (*p > 1) return refusal(zone_reason::isstd_bad, offset_of(p));
        rules->types[t].is_std = *p;
    }
    for (int t = 0; t < counts.isutcnt; ++t, ++p) {
        if (*p > 1) return refusal(zone_reason::isut_bad, offset_of(p));
        rules->types[t].is_ut = *p;
    }

    // Must come before the footer: a last transition before 1970 would otherwise read as a huge
    // instant, and the merge would skip footer transitions below it.
    clean_up_for_unsigned(rules);

    zone_load_result result{};
    result.reason = zone_reason::loaded;
    result.offset = 0;
    result.footer = footer_outcome::not_wanted;
    if (want_footer) {
        result.footer = take_footer(image, length, needed, rules, &result.footer_parse);
    }
    // Runs after the merge, so it sees the final transitions and types, and whatever became of the
    // footer.
    rules->default_type = choose_default_type(*rules);
    return result;
}

zone_load_result load_zone_file_explained(const char* name, zone_rules* rules, int want_footer) {
    if (name == nullptr) name = DEFAULT_ZONE_FILE;
    if (name[0] == ':') ++name;

    char path_buffer[ZONE_PATH_MAX + 1];
    const char* path = name;
    if (!is_unchanged_path(name)) {
        build_zone_dir();
        std::size_t name_length = std::strlen(name);
        // The 1 is for the slash; the NUL has its own byte in path_buffer. A directory of 250
        // bytes takes a name of 9 (250 + 9 + 1 = 260) but not of 10. An oversized directory fails
        // here too, before its length is used for a copy.
        if (zone_dir.length + name_length + 1 > ZONE_PATH_MAX) {
            zone_load_result result = refusal(zone_reason::path_too_long, 0);
            report(name, result);
            return result;
        }
        std::memcpy(path_buffer, zone_dir.text, zone_dir.length);
        path_buffer[zone_dir.length] = '/';
        std::memcpy(path_buffer + zone_dir.length + 1, name, name_length + 1);
        path = path_buffer;
    }

    ++event_nesting;
    unsigned char image[ZONE_READ_MAX];
    std::size_t length = 0;
    zone_load_result result{};
    switch (read_file(path, image, sizeof image, &length)) {
        case file_status::ok:
            result = decode_zone_image(image, length, rules, want_footer);
            break;
        case file_status::open_failed:
            // Only the last part of the path counts, so "posixrules" in any directory falls back
            // to the built-in image, which goes through the same decoder and checks.
            if (std::strcmp(base_name(path), POSIXRULES_NAME) != 0) {
                result = refusal(zone_reason::not_found, 0);
                break;
            }
            result = decode_zone_image(builtin_posixrules, BUILTIN_POSIXRULES_SIZE, rules,
                                       want_footer);
            // Set after the call, since assigning the decoder's result overwrites the whole
            // struct.
            result.used_builtin = 1;
            break;
        case file_status::read_failed:
            result = refusal(zone_reason::read_failed, 0);
            break;
        case file_status::close_failed:
            result = refusal(zone_reason::close_failed, 0);
            break;
    }
    // Lowered before reporting, so this load appears at its own depth and the steps inside it one
    // further in.
    --event_nesting;
    report(path, result);
    return result;
}

// Success depends on the reason alone: a zone whose footer was refused or absent still returns 0.
int load_zone_file(const char* name, zone_rules* rules, int want_footer) {
    return load_zone_file_explained(name, rules, want_footer).reason == zone_reason::loaded ? 0
                                                                                             : -1;
}

}  // namespace ztime

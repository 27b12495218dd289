// ztime explain [VALUE]: the road zone selection takes, one line a step,
// in plain words built from the reader's and the parser's reasons.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli.h"
#include "cli/selection.h"
#include "platform/file.h"
#include "posix/posix_state.h"
#include "reader/load_context.h"
#include "reader/reason_text.h"
#include "reader/zone_directory.h"
#include "reader/zone_file.h"
#include "zone/zone_rules.h"

namespace ztime::cli {

namespace {

// ---- Why a zone file was refused ---------------------------------------------

std::int32_t read_int32(const unsigned char* bytes) {
    return std::int32_t(std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
                        std::uint32_t(bytes[2]) << 8 | std::uint32_t(bytes[3]));
}

// The refused file read again, for the values its checks looked at: the
// reasons say which check fired and where, not what was there. The counts
// are those of one header: the first, or the second with 64-bit times.
struct refused_image {
    unsigned char bytes[ZONE_READ_MAX];
    std::size_t length = 0;
    bool has_header = false;
    std::int64_t header = 0;
    int time_size = 4;
    std::int32_t isutcnt = 0, isstdcnt = 0, leapcnt = 0, timecnt = 0, typecnt = 0, charcnt = 0;

    void read(const std::string& path) {
        if (read_file(path.c_str(), bytes, sizeof bytes, &length) != file_status::ok) length = 0;
        use_block(0, 4);
    }
    // The header at `at`, whose block has times of `size` bytes.
    void use_block(std::int64_t at, int size) {
        header = at;
        time_size = size;
        has_header = at >= 0 && std::int64_t(length) - at >= TZIF_HEADER_SIZE;
        if (!has_header) return;
        const unsigned char* counts = bytes + at;
        isutcnt = read_int32(counts + 20);
        isstdcnt = read_int32(counts + 24);
        leapcnt = read_int32(counts + 28);
        timecnt = read_int32(counts + 32);
        typecnt = read_int32(counts + 36);
        charcnt = read_int32(counts + 40);
    }
    bool holds(std::int32_t offset) const {
        return has_header && offset >= 0 && std::size_t(offset) < length;
    }
    // Where the sections of the data block begin.
    std::int64_t transition_types_start() const {
        return header + TZIF_HEADER_SIZE + time_size * std::int64_t(timecnt);
    }
    std::int64_t types_start() const { return transition_types_start() + timecnt; }
    std::int64_t is_std_start() const {
        return types_start() + 6 * std::int64_t(typecnt) + charcnt +
               (time_size + 4) * std::int64_t(leapcnt);
    }
    std::int64_t needed() const { return is_std_start() + isstdcnt + isutcnt; }
};

std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string format_text(const char* format, ...) {
    char text[512];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

// The checks that compare a header count with its bounds.
std::string count_refusal(const refused_image& image, std::int32_t offset, const char* field,
                          const char* bounds) {
    std::string found =
        image.holds(offset) ? format_text("%d", read_int32(image.bytes + offset)) : "?";
    return format_text("%s is %s, but %s", field, found.c_str(), bounds);
}

// The checks on one byte of the data block: which entry, and what it held.
std::string byte_refusal(const refused_image& image, std::int32_t offset, const char* what,
                         std::int64_t section_start, int entry_size, const char* rule) {
    if (!image.holds(offset) || offset < section_start) {
        return format_text("%s %s", what, rule);
    }
    return format_text("%s %lld is %d, but %s", what,
                       static_cast<long long>((offset - section_start) / entry_size),
                       image.bytes[offset], rule);
}

// Why a file could not be opened, or was not read.
const char* open_failure_text(zone_reason reason) {
    switch (reason) {
        case zone_reason::not_found:
            return "not found";
        case zone_reason::permission_denied:
            return "permission denied";
        case zone_reason::too_many_links:
            return "too many symbolic links";
        case zone_reason::not_regular_file:
            return "not a regular file";
        default:
            return "cannot be opened";
    }
}

// What a check of the decoder found, without where; empty for a reason
// that is no decoder check. The words are the reader's (reader/reason_text.h),
// with the values this file holds.
std::string check_text(const refused_image& image, zone_reason reason, std::int32_t offset) {
    const file_check_words words = file_check_words_of(reason);
    if (words.subject == nullptr) return "";
    // A rule that names one of the file's counts: the type count, or the
    // abbreviation text's length.
    auto rule = [&](int count) { return format_text(words.rule, count); };
    switch (reason) {
        case zone_reason::too_short:
            if (image.header > 0) {
                return format_text("%lld %s after the first block, %s",
                                   static_cast<long long>(std::int64_t(image.length) -
                                                          image.header),
                                   words.subject, words.rule);
            }
            return format_text("%d %s, %s", offset, words.subject, words.rule);
        case zone_reason::leap_count_bad:
        case zone_reason::type_count_bad:
        case zone_reason::transition_count_bad:
        case zone_reason::abbrev_chars_bad:
            return count_refusal(image, offset, words.subject, words.rule);
        case zone_reason::isstd_count_bad:
        case zone_reason::isut_count_bad:
            return count_refusal(image, offset, words.subject, rule(image.typecnt).c_str());
        case zone_reason::data_short:
            if (!image.has_header) return std::string("fewer ") + words.subject + " than the counts require";
            return format_text("the counts require %lld bytes, but the file has %d",
                               static_cast<long long>(image.needed()), offset);
        case zone_reason::transition_type_bad:
            return byte_refusal(image, offset, words.subject, image.transition_types_start(), 1,
                                rule(image.typecnt).c_str());
        case zone_reason::dst_flag_bad:
            return byte_refusal(image, offset, words.subject, image.types_start() + 4, 6,
                                words.rule);
        case zone_reason::abbrev_index_bad:
            return byte_refusal(image, offset, words.subject, image.types_start() + 5, 6,
                                rule(image.charcnt).c_str());
        case zone_reason::isstd_bad:
            return byte_refusal(image, offset, words.subject, image.is_std_start(), 1,
                                words.rule);
        case zone_reason::isut_bad:
            return byte_refusal(image, offset, words.subject,
                                image.is_std_start() + image.isstdcnt, 1, words.rule);
        default:
            return words.summary;
    }
}

std::string refusal_text(const selection_step& step) {
    const zone_load_result& load = step.load;
    const std::int32_t offset = load.offset;
    switch (load.reason) {
        case zone_reason::loaded:
            return "loaded";
        case zone_reason::path_too_long:
            if (std::string variable = env_path_variable(step.text); !variable.empty()) {
                // The file layer's limits on what /dev/env/ stands for.
                if (variable.size() > 255) {
                    return format_text("not opened: the name after /dev/env/ has %zu "
                                       "characters, more than a variable name may have (255)",
                                       variable.size());
                }
                return format_text("not opened: the value of %s and the rest of the path pass "
                                   "4095 characters",
                                   escaped(variable).c_str());
            }
            return format_text(
                "not opened: the zone directory (%zu characters), '/' and the name (%zu) "
                "pass the limit of %d characters",
                std::string(zone_directory()).size(), step.text.size(), ZONE_PATH_MAX);
        case zone_reason::not_found:
        case zone_reason::permission_denied:
        case zone_reason::too_many_links:
        case zone_reason::open_failed:
        case zone_reason::not_regular_file:
            return open_failure_text(load.reason);
        case zone_reason::close_failed:
            return "refused: closing the file failed";
        case zone_reason::read_failed:
            return "refused: the read failed";
        default:
            break;
    }

    // Text, or anything else that is no zone file: which check fired says
    // little, the missing magic says it all.
    if (load.not_tzif) return std::string("refused: ") + NOT_TZIF_TEXT;

    // The decoder's checks: the bytes they looked at.
    static refused_image image;
    image.read(step.text);
    std::string check = check_text(image, load.reason, offset);
    if (check.empty()) return "refused";
    if (load.reason == zone_reason::too_short || load.reason == zone_reason::data_short) {
        return "refused: " + check;
    }
    return format_text("refused at byte %d: ", offset) + check;
}

}  // namespace

std::string second_block_text(const selection_step& step) {
    switch (step.load.second_block) {
        case data_block::version_one_only:
            return "version 1 only";
        case data_block::version_two_used:
            return "version-2 data used";
        case data_block::version_two_refused:
            break;
    }
    static refused_image image;
    image.read(step.text);
    // The second header follows the first block.
    image.use_block(image.has_header ? image.needed() : -1, 8);
    std::string check = check_text(image, step.load.second_reason, step.load.second_offset);
    if (check.empty()) check = "refused";
    return format_text("version-2 data refused at byte %d: ", step.load.second_offset) + check +
           "; version-1 data used";
}

namespace {

std::string footer_text(footer_outcome footer) {
    switch (footer) {
        case footer_outcome::not_wanted:
            return "";  // the load of "posixrules" inside a parse never takes one
        case footer_outcome::absent:
            return "; no footer";
        case footer_outcome::empty:
            return "; the footer is empty: it gives no rule for the times after the last "
                   "transition";
        case footer_outcome::too_long:
            return "; footer ignored: longer than any TZ string the engine keeps";
        case footer_outcome::too_many_types:
            return format_text("; footer ignored: no room for its two types beside the file's "
                               "(at most %d in all)",
                               MAX_TYPES);
        case footer_outcome::refused:
            return "; footer ignored: its TZ string was refused";
        case footer_outcome::not_two_types:
            return "; footer ignored: it has no daylight saving (one type, not two)";
        case footer_outcome::abbrevs_too_long:
            return format_text("; footer ignored: its abbreviations and the file's pass %d bytes",
                               MAX_ABBREV_CHARS);
        case footer_outcome::merged:
            return "; footer merged";
    }
    return "";
}

std::string load_text(const selection_step& step) {
    if (step.load.reason != zone_reason::loaded) return refusal_text(step);
    std::string text =
        step.load.used_builtin
            ? std::string(open_failure_text(step.load.open_failure)) +
                  "; the built-in \"posixrules\" image stands in: loaded"
        : step.load.used_embedded
            ? std::string(open_failure_text(step.load.open_failure)) +
                  "; the embedded table holds it: loaded"
            : "loaded";
    return text + "; " + second_block_text(step) + footer_text(step.load.footer);
}

// ---- Printing -------------------------------------------------------------------

void print_indent(int level) {
    for (int i = 0; i < level; ++i) std::fputs("  ", stdout);
}

// The text, then a caret under the character where the parse stopped.
void print_caret(const std::string& text, std::ptrdiff_t position, int level) {
    if (position < 0 || std::size_t(position) > text.size()) return;
    print_indent(level);
    for (char c : text) std::putchar(c >= ' ' && c <= '~' ? c : '?');
    std::putchar('\n');
    print_indent(level);
    std::printf("%*s^\n", int(position), "");
}

// ---- The road ------------------------------------------------------------------

// A step's place on the road, which names what it was for. A footer that
// parses but is not merged is told apart from one that is, so that the
// footer's line does not contradict its file's.
enum class step_role { selection, fall_back, footer, unmerged_footer, defaults };

const char* load_label(step_role role) {
    switch (role) {
        case step_role::defaults:
            return "default rules, zone file";
        case step_role::fall_back:
            return "UTC, zone file";
        default:
            return "zone file";
    }
}

const char* parse_label(step_role role) {
    switch (role) {
        case step_role::footer:
        case step_role::unmerged_footer:
            return "footer TZ string";
        case step_role::fall_back:
            return "UTC, built in: last-ditch TZ string";
        default:
            return "TZ string";
    }
}

void print_parse(const selection_step& step, int level, step_role role) {
    if (step.parse.reason == tz_reason::accepted) {
        std::printf("%s \"%s\": %s\n", parse_label(role), escaped(step.text).c_str(),
                    role == step_role::unmerged_footer ? "a valid TZ string, not merged (see above)"
                                                       : "accepted");
        return;
    }
    std::printf("%s \"%s\": refused at character %td: %s\n", parse_label(role),
                escaped(step.text).c_str(), step.parse.position + 1,
                tz_reason_text(step.parse.reason));
    print_caret(step.text, step.parse.position, level + 2);
}

void print_fall_back(const selection_step& step) {
    if (!step.has_text) {
        std::puts("the default zone cannot be read: UTC");
    } else if (step.text[0] == ':') {
        std::puts("a value that begins with ':' names a zone file only, never a TZ string: UTC");
    } else {
        std::puts("neither a zone file nor a TZ string: UTC");
    }
}

// The first "/dev/env/NAME" path of the road gets a line that says what it
// stands for; the later ones only show where they lead.
bool env_path_told = false;

void print_env_path_note(const std::string& path, int level) {
    std::string name = env_path_variable(path);
    if (name.empty() || env_path_told) return;
    env_path_told = true;
    const char* value = ztime::getenv(name.c_str());
    std::string here = value != nullptr ? "is \"" + escaped(value) + "\"" : "is unset";
    print_indent(level + 1);
    std::printf("(/dev/env/%s stands for the value of the variable %s, followed by the rest of "
                "the path; %s %s here, so the path is %s)\n",
                escaped(name).c_str(), escaped(name).c_str(), escaped(name).c_str(), here.c_str(),
                escaped(resolved_path(path)).c_str());
}

// Set by run_explain: --tzdb embedded without --zonedir, where no zone
// directory is searched and every relative name is the table's.
bool embedded_only = false;


// The default zone's file as the path it is, and where that path came from.
std::string default_zone_text(const std::string& path) {
    const char* ztdir = ztime::getenv("ZTDIR");
    std::string where = ztdir != nullptr
                            ? "the default zone: etc/localtime under ZTDIR \"" + escaped(ztdir) + "\""
                            : std::string("the default zone, as ZTDIR is unset");
    return escaped(resolved_path(path)) + " (" + where + ")";
}

void print_load(const selection_step& step, int level, step_role role) {
    const std::string table_prefix = std::string(EMBEDDED_ONLY_ZONE_DIR) + "/";
    if (embedded_only && step.text.compare(0, table_prefix.size(), table_prefix) == 0) {
        // No directory is searched: the name is looked up in the table alone.
        std::string label = load_label(role);
        label.replace(label.size() - std::strlen("zone file"), std::string::npos,
                      "embedded zone");
        std::string outcome;
        if (step.load.reason == zone_reason::loaded) {
            outcome = "loaded; " + second_block_text(step) + footer_text(step.load.footer);
        } else if (step.load.reason == zone_reason::not_found) {
            outcome = "the embedded table holds no zone of that name";
        } else {
            outcome = refusal_text(step);
        }
        std::printf("%s %s: %s\n", label.c_str(),
                    escaped(step.text.substr(table_prefix.size())).c_str(), outcome.c_str());
        return;
    }
    if (step.text == DEFAULT_ZONE_FILE) {
        std::printf("%s %s: %s\n", load_label(role), default_zone_text(step.text).c_str(),
                    load_text(step).c_str());
        return;
    }
    std::printf("%s %s: %s\n", load_label(role), escaped(shown_path(step.text)).c_str(),
                load_text(step).c_str());
    print_env_path_note(step.text, level);
}

void print_step(const selection_step& step, int level, step_role role) {
    print_indent(level);
    switch (step.kind) {
        case zone_event_kind::default_zone:
            std::puts("TZ is unset: the default zone");
            break;
        case zone_event_kind::empty_value:
            std::puts("TZ is the empty text: UTC, no file read");
            break;
        case zone_event_kind::cached:
            std::puts("TZ equals the value the zone was built from: nothing rebuilt");
            break;
        case zone_event_kind::unchanged_unset:
            std::puts("TZ is unset: the zone in force stays");
            break;
        case zone_event_kind::utc_fallback:
            print_fall_back(step);
            break;
        case zone_event_kind::file_load:
            print_load(step, level, role);
            break;
        case zone_event_kind::tz_string:
            print_parse(step, level, role);
            break;
    }
    // A load holds the parse of its footer; a parse holds the load of its
    // default rules.
    step_role inner_role = step_role::defaults;
    if (step.kind == zone_event_kind::file_load) {
        inner_role = step.load.footer == footer_outcome::merged ? step_role::footer
                                                                : step_role::unmerged_footer;
    }
    for (const selection_step& inner : step.inner) print_step(inner, level + 1, inner_role);
}

// One line: the directory relative zone names are joined to, and why.
void print_zone_dir(const invocation& call) {
    std::string directory = zone_directory();
    std::string why;
    switch (call.zone_dir_from) {
        case zone_dir_origin::option:
            why = "--zonedir, set as TZDIR";
            break;
        case zone_dir_origin::tzdir_variable:
            why = "TZDIR";
            break;
        case zone_dir_origin::ztdir_variable:
            why = "ZTDIR \"" + escaped(ztime::getenv("ZTDIR")) + "\" and /zoneinfo";
            break;
        case zone_dir_origin::system:
            why = std::string("the system's: neither TZDIR, ZTDIR nor --zonedir is given");
            break;
        case zone_dir_origin::embedded_only:
            // Said in words: the directory the engine is given opens nothing.
            std::puts("zone directory: none (--tzdb embedded without --zonedir: every zone "
                      "name comes from the embedded table)");
            return;
        case zone_dir_origin::current_directory:
            why = std::string("the library's default: neither TZDIR, ZTDIR nor --zonedir is "
                              "given, and there is no ") +
                  SYSTEM_ZONE_DIRECTORY;
            break;
    }
    if (directory.empty()) why += "; empty, so a name is joined to the root";
    std::printf("zone directory: %s (%s)\n", escaped(directory).c_str(), why.c_str());
}

}  // namespace

int run_explain(const invocation& call) {
    if (call.arguments.size() > 1) {
        return complain(call.subcommand, "unexpected argument '%s'",
                        escaped(call.arguments[1]).c_str());
    }
    if (call.arguments.size() == 1) {
        int status = set_variable(call.subcommand, "TZ", call.arguments[0]);
        if (status != STATUS_OK) return status;
    }
    const char* value = ztime::getenv("TZ");
    if (value != nullptr) {
        std::printf("TZ=\"%s\"\n", escaped(value).c_str());
    } else {
        std::puts("TZ unset");
    }
    print_zone_dir(call);

    embedded_only = call.zone_dir_from == zone_dir_origin::embedded_only;
    std::vector<selection_step> steps = select_zone_recorded();
    step_role role = step_role::selection;
    for (const selection_step& step : steps) {
        if (step.kind == zone_event_kind::utc_fallback) role = step_role::fall_back;
        print_step(step, 0, role);
    }
    if (fell_back_to_utc(steps)) {
        std::string hint = did_you_mean(suggestions_for(call, value != nullptr ? value : ""));
        if (!hint.empty()) std::printf("%s\n", hint.c_str());
    }
    std::string outcome = selection_outcome(steps);
    std::printf("result: %s; tzname \"%s\" \"%s\"\n", outcome.c_str(),
                ztime::tzname[0], ztime::tzname[1]);
    return STATUS_OK;
}

}  // namespace ztime::cli

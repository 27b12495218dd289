// Zones as arguments: the names a user can give (ztime zones), the zones
// among a subcommand's arguments, "did you mean" for a name that is none,
// and a subcommand run once for each zone given.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/json.h"
#include "posix/posix_state.h"
#ifdef ZTIME_CLI_EMBEDDED_ZONES
#include "ztime/tzdb.h"
#endif

namespace ztime::cli {

namespace {

// Trees of a zone directory that repeat its zones under other rules (with
// leap seconds, or the POSIX ones), and files in it that are no zone a user
// picks by name.
bool is_skipped(const std::string& relative) {
    return relative == "posix" || relative == "right" || relative == "posixrules" ||
           relative == "localtime";
}

bool begins_with_tzif(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char magic[4] = {};
    bool zone = std::fread(magic, 1, sizeof magic, file) == sizeof magic &&
                std::memcmp(magic, "TZif", 4) == 0;
    std::fclose(file);
    return zone;
}

// The zone files below path, named from the directory's top (prefix ends in
// '/' or is empty). A link to a directory is not followed (no loops); a
// link to a zone file is a zone. dirent rather than <filesystem>, which
// WebAssembly's C++ library lacks.
void walk_zones(const std::string& path, const std::string& prefix, int depth,
                std::vector<std::string>* names) {
    DIR* directory = opendir(path.c_str());
    if (directory == nullptr) return;
    while (const dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string relative = prefix + name;
        if (depth == 0 && is_skipped(relative)) continue;
        const std::string full = path + "/" + name;
        struct stat link_status;
        if (lstat(full.c_str(), &link_status) != 0) continue;
        if (S_ISDIR(link_status.st_mode)) {
            walk_zones(full, relative + "/", depth + 1, names);
            continue;
        }
        struct stat status;
        if (stat(full.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            begins_with_tzif(full)) {
            names->push_back(relative);
        }
    }
    closedir(directory);
}

void add_directory_zones(const std::string& directory, std::vector<std::string>* names) {
    walk_zones(directory.empty() ? "/" : directory, "", 0, names);
}

std::string lower(const std::string& text) {
    std::string lowered = text;
    for (char& c : lowered) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

// Levenshtein distance, letter case ignored.
std::size_t distance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string last_part(const std::string& name) {
    std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// True when value names a zone this invocation can read: a zone file (or an
// entry of the embedded table with --tzdb embedded), or a TZ string. *file
// gets what came of reading it as a zone file.
bool reads_as_zone(const invocation& call, const char* value, zone_result* file) {
    ztime::zone zone;
    *file = zone.load_file(value);
    if (file->status == zone_status::ok) return true;
#ifdef ZTIME_CLI_EMBEDDED_ZONES
    if (call.embedded_zones && load_embedded_zone(zone, value).status == zone_status::ok) {
        return true;
    }
#else
    (void)call;
#endif
    // A TZ string begins with its standard name ("JST-9", "<+05>-5"): that
    // keeps "-1" and "+1", which are no instants, from passing for one.
    const bool named = std::isalpha(static_cast<unsigned char>(value[0])) || value[0] == '<';
    return named && zone.load_tz_string(value).status == zone_status::ok;
}

// A value meant as a zone name rather than anything else: ':' first, or a
// '/' in it as in every Area/Location name.
bool meant_as_name(const char* value) {
    return value[0] == ':' || std::strchr(value, '/') != nullptr;
}

// A word rather than a number gone wrong ("-1", "99999999999", "12x"),
// which is reported as no instant where it stands.
bool is_word(const char* value) {
    const char first = value[0] == '-' || value[0] == '+' ? value[1] : value[0];
    return first != '\0' && !(first >= '0' && first <= '9') && value[0] != '@';
}

}  // namespace

bool is_zone_argument(const invocation& call, const char* value) {
    zone_result file{};
    return reads_as_zone(call, value, &file);
}

std::vector<std::string> zone_names(const invocation& call) {
    std::vector<std::string> names;
    if (call.zone_dir_from != zone_dir_origin::embedded_only) {
        add_directory_zones(zone_directory(), &names);
    }
#ifdef ZTIME_CLI_EMBEDDED_ZONES
    if (call.embedded_zones) {
        for (int i = 0; i < embedded_zone_count(); ++i) {
            if (!is_skipped(embedded_zone_name(i))) names.push_back(embedded_zone_name(i));
        }
    }
#endif
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<std::string> suggestions_for(const invocation& call, const std::string& value) {
    std::string name = !value.empty() && value[0] == ':' ? value.substr(1) : value;
    if (name.empty()) return {};
    std::string wanted = lower(name);
    // Close enough: a slip of a letter or two, more for longer names; for a
    // word of three letters or less one slip at most ("x" is close to no zone).
    std::size_t limit = wanted.size() <= 3 ? wanted.size() / 2
                                           : std::max<std::size_t>(2, wanted.size() / 4);
    struct candidate {
        std::size_t distance;
        std::string name;
    };
    std::vector<candidate> close;
    for (const std::string& zone : zone_names(call)) {
        std::string known = lower(zone);
        std::size_t d = distance(wanted, known);
        // "Tokio" for "Asia/Tokyo": the place alone.
        if (name.find('/') == std::string::npos) {
            d = std::min(d, distance(wanted, lower(last_part(zone))));
        }
        if (d <= limit) close.push_back({d, zone});
    }
    std::stable_sort(close.begin(), close.end(),
                     [](const candidate& a, const candidate& b) { return a.distance < b.distance; });
    std::vector<std::string> names;
    for (const candidate& c : close) {
        if (names.size() == 3 || c.distance > close.front().distance + 1) break;
        names.push_back(c.name);
    }
    return names;
}

std::string did_you_mean(const std::vector<std::string>& names) {
    if (names.empty()) return "";
    std::string text = "did you mean ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += escaped(names[i]);
    }
    return text + "?";
}

int split_zone_arguments(invocation* call, std::size_t first, bool only_zones) {
    std::vector<const char*> kept(call->arguments.begin(),
                                  call->arguments.begin() +
                                      std::ptrdiff_t(std::min(first, call->arguments.size())));
    int status = STATUS_OK;
    // Words that are no zone (Tokyo, x).
    std::vector<const char*> words;
    for (std::size_t i = first; i < call->arguments.size(); ++i) {
        const char* argument = call->arguments[i];
        time_t instant;
        zone_result file{};
        if (!only_zones && (parse_instant(argument, &instant) || looks_like_iso_time(argument) ||
                            !is_word(argument))) {
            // An instant, a local time, or a number (mktime's fields, "-1")
            // or one gone wrong ("12x"), reported where it stands: never a
            // zone, whose names and TZ strings begin otherwise, and never
            // looked for as a file.
            kept.push_back(argument);
        } else if (reads_as_zone(*call, argument, &file)) {
            call->zones.push_back(argument);
        } else if (file.status != zone_status::not_found) {
            // A file that is there but is no zone: say why, in the library's words.
            char why[256];
            describe(file, why, sizeof why);
            status = worse(status, complain(call->subcommand, "'%s' is no zone: %s",
                                            escaped(argument).c_str(), why));
        } else if (only_zones || meant_as_name(argument)) {
            std::string hint = did_you_mean(suggestions_for(*call, argument));
            status = worse(status, complain(call->subcommand, "unknown zone '%s'%s%s",
                                            escaped(argument).c_str(), hint.empty() ? "" : "; ",
                                            hint.c_str()));
        } else {
            words.push_back(argument);
            kept.push_back(argument);
        }
    }
    call->arguments = kept;
    // mktime's fields form (six or seven arguments) names a word by its
    // field; elsewhere a word is refused before anything is printed.
    const bool fields_form = call->subcommand != nullptr &&
                             std::strcmp(call->subcommand, "mktime") == 0;
    if (fields_form && (kept.size() == 6 || kept.size() == 7)) return status;
    for (const char* word : words) {
        std::string hint = did_you_mean(suggestions_for(*call, word));
        status = worse(status, complain(call->subcommand, "'%s' is neither %s nor a zone%s%s",
                                        escaped(word).c_str(),
                                        fields_form ? "a number, a local time" : "an instant",
                                        hint.empty() ? "" : "; ", hint.c_str()));
    }
    return status;
}

namespace {

// Several zones over the lines of standard input, which is read once: each
// zone selected in turn (warning on a fall-back as one zone does) and kept
// as a value, then run once with a column a zone.
int run_in_columns(const invocation& call, int (*run)(const invocation& call)) {
    std::vector<zone> columns(call.zones.size());
    int status = STATUS_OK;
    for (std::size_t i = 0; i < call.zones.size(); ++i) {
        int set = set_variable(call.subcommand, "TZ", call.zones[i]);
        if (set != STATUS_OK) return set;
        invocation one = call;
        if (!call.utc) {
            one.selection = select_zone_recorded();
            status = worse(status, check_fallback(one, one.selection));
            if (status != STATUS_OK) return status;
        }
        const zone* readings = reading_zone(one);
        if (readings == nullptr) {
            return report_failure(call.subcommand, "'%s': gmtime's UTC is no zone value here",
                                  escaped(call.zones[i]).c_str());
        }
        columns[i] = *readings;
    }
    invocation all = call;
    all.column_zones = &columns;
    return run(all);
}

}  // namespace

int for_each_zone(const invocation& call, int (*run)(const invocation& call)) {
    const bool several = call.zones.size() > 1;
    if (several && call.reads_standard_input && !(call.now_on_terminal && ::isatty(STDIN_FILENO))) {
        return run_in_columns(call, run);
    }
    int status = STATUS_OK;
    for (std::size_t i = 0; i < call.zones.size(); ++i) {
        invocation one = call;
        one.zones.clear();
        int set = set_variable(call.subcommand, "TZ", call.zones[i]);
        if (set != STATUS_OK) return worse(status, set);
        if (!call.utc) {
            one.selection = select_zone_recorded();
            int fallback = check_fallback(one, one.selection);
            if (fallback != STATUS_OK) return worse(status, fallback);
        }
        // One block a zone, headed by its name; JSON names the zone in each
        // element instead, and transitions in each line, as zdump does.
        if (several && !call.json && run != run_transitions) {
            if (i > 0) std::putchar('\n');
            std::printf("%s\n", escaped(call.zones[i]).c_str());
        }
        status = worse(status, run(one));
    }
    return status;
}

int run_zones(const invocation& call) {
    if (call.posix) return run_zones_posix(call);
    std::vector<std::string> names = zone_names(call);
    if (names.empty()) {
        return report_failure(call.subcommand, "no zone under %s",
                              escaped(zone_directory()).c_str());
    }
    // ztime zones Europe America/Argentina: the names that begin with one.
    std::vector<bool> prefix_used(call.arguments.size(), false);
    for (const std::string& name : names) {
        bool listed = call.arguments.empty();
        for (std::size_t i = 0; i < call.arguments.size(); ++i) {
            const std::string prefix = lower(call.arguments[i]);
            if (lower(name).compare(0, prefix.size(), prefix) == 0) {
                listed = true;
                prefix_used[i] = true;
            }
        }
        if (!listed) continue;
        if (call.json) {
            json_element(json_string(name));
        } else {
            std::printf("%s\n", escaped(name).c_str());
        }
    }
    int status = STATUS_OK;
    for (std::size_t i = 0; i < call.arguments.size(); ++i) {
        if (prefix_used[i]) continue;
        std::string hint = did_you_mean(suggestions_for(call, call.arguments[i]));
        status = worse(status, complain(call.subcommand, "no zone name begins with '%s'%s%s",
                                        escaped(call.arguments[i]).c_str(),
                                        hint.empty() ? "" : "; ", hint.c_str()));
    }
    return status;
}

}  // namespace ztime::cli

/*
 * Runs tzset with a sink that turns its flat stream of events into a tree, then reads that tree to
 * say which zone won. select_zone_recorded installs record_event, which parks finished steps in
 * the waiting lists by depth, and returns the depth-0 list. selected_zone_file and
 * selection_outcome walk only that top level, first to last, so a later success replaces an
 * earlier one. The path helpers resolve "/dev/env/NAME" for the outcome text. The waiting lists
 * and zone_events are shared globals, so two recordings must not overlap.
 */
#include "cli/selection.h"

#include "cli/cli.h"
#include "posix/posix_state.h"
#include "reader/load_context.h"

namespace ztime::cli {

namespace {

constexpr char ENV_PREFIX[] = "/dev/env/";

// Steps waiting for the step that holds them, by depth. An event at depth d
// ends the step that holds every waiting step at depth d + 1.
std::vector<std::vector<selection_step>> waiting;

// A footer's parse at depth 1 arrives before the load at depth 0 that holds it: it sits in
// waiting[1] until the load takes it as inner and joins waiting[0] itself.
void record_event(const zone_event& event) {
    std::size_t depth = std::size_t(event.depth);
    if (waiting.size() < depth + 2) waiting.resize(depth + 2);
    selection_step step{};
    step.kind = event.kind;
    step.has_text = event.text != nullptr;
    if (step.has_text) step.text = event.text;
    step.load = event.load;
    step.parse = event.parse;
    // The new step's inner list is empty, so the swap also empties waiting[depth + 1]; the next
    // step at this depth does not inherit these.
    step.inner.swap(waiting[depth + 1]);
    waiting[depth].push_back(std::move(step));
}

// The name a table load was asked for: its path less the zone directory.
std::string embedded_name(const std::string& path) {
    // The closing slash keeps a sibling such as "/zones2/X" from matching the directory "/zones".
    std::string directory = std::string(zone_directory()) + "/";
    if (path.compare(0, directory.size(), directory) == 0) return path.substr(directory.size());
    return path;
}

}  // namespace

std::vector<selection_step> select_zone_recorded() {
    // One empty list up front lets waiting[0] be read below even when tzset reports no event.
    waiting.assign(1, {});
    zone_events = record_event;
    ztime::tzset();
    zone_events = nullptr;
    std::vector<selection_step> steps;
    steps.swap(waiting[0]);
    waiting.clear();
    return steps;
}

const selection_step* selected_zone_file(const std::vector<selection_step>& steps) {
    const selection_step* selected = nullptr;
    for (const selection_step& step : steps) {
        // A load held inside a parse ("posixrules") is in inner and is not looked at here, so it
        // can't pass for the selected file. The pointer returned lies in the caller's vector.
        if (step.kind == zone_event_kind::file_load && step.load.reason == zone_reason::loaded) {
            selected = &step;
        }
    }
    return selected;
}

std::string selection_outcome(const std::vector<selection_step>& steps) {
    std::string outcome = "nothing selected";
    bool falling_back = false;
    bool default_zone = false;
    for (const selection_step& step : steps) {
        switch (step.kind) {
            case zone_event_kind::default_zone:
                default_zone = true;
                break;
            case zone_event_kind::empty_value:
                return "UTC, for the empty TZ (no file read)";
            case zone_event_kind::cached:
                return "unchanged: TZ equals the value the zone was built from";
            case zone_event_kind::unchanged_unset:
                return "unchanged: TZ is unset and the zone in force stays";
            case zone_event_kind::utc_fallback:
                falling_back = true;
                break;
            case zone_event_kind::file_load:
                if (step.load.reason != zone_reason::loaded) break;
                // Tested before the fall-back and default wording, because an embedded zone has no
                // file path to show.
                if (step.load.used_embedded) {
                    outcome = std::string(falling_back ? "UTC (fall-back) from the embedded zone "
                                                       : "embedded zone ") +
                              escaped(embedded_name(step.text));
                } else if (falling_back) {
                    outcome =
                        "UTC (fall-back) from the zone file " + escaped(shown_path(step.text));
                } else if (default_zone) {
                    // By the path it is, not the /dev/env/ form it is opened by.
                    outcome = "the default zone, zone file " + escaped(resolved_path(step.text));
                } else {
                    outcome = "zone file " + escaped(shown_path(step.text));
                }
                break;
            case zone_event_kind::tz_string:
                if (step.parse.reason != tz_reason::accepted) break;
                // The last-ditch reading of "GMT" cannot fail.
                outcome = falling_back ? "UTC (fall-back), built in"
                                       : "TZ string \"" + escaped(step.text) + "\"";
                break;
        }
    }
    return outcome;
}

std::string env_path_variable(const std::string& path) {
    const std::size_t prefix_length = sizeof ENV_PREFIX - 1;
    if (path.compare(0, prefix_length, ENV_PREFIX) != 0) return "";
    // In "/dev/env/ZTDIR/etc/localtime" the prefix is 9 long and the next slash is at 14, which
    // gives "ZTDIR".
    std::size_t name_end = path.find('/', prefix_length);
    if (name_end == std::string::npos) name_end = path.size();
    return path.substr(prefix_length, name_end - prefix_length);
}

std::string resolved_path(const std::string& path) {
    std::string name = env_path_variable(path);
    if (name.empty()) return path;
    const char* value = ztime::getenv(name.c_str());
    return (value != nullptr ? value : "") + path.substr(sizeof ENV_PREFIX - 1 + name.size());
}

std::string shown_path(const std::string& path) {
    if (env_path_variable(path).empty()) return path;
    return path + " (" + resolved_path(path) + ")";
}

}  // namespace ztime::cli

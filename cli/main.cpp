// ztime: the engine from the command line. Reads the subcommand and its
// options, sets TZDIR and TZ through the engine's environment layer before
// anything selects a zone, and runs the subcommand.
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "cli/cli.h"
#include "cli/help.h"
#include "cli/json.h"
#include "parse/scan.h"
#include "reader/zone_directory.h"
#ifdef ZTIME_CLI_EMBEDDED_ZONES
#include "ztime/tzdb.h"
#endif

namespace ztime::cli {

namespace {

// Declared ahead of its body because the two need each other: the table below holds a pointer to
// run_help, and run_help searches the table.
int run_help(const invocation& call);

// Where a subcommand's zone arguments may begin.
constexpr int NO_ZONES = -1;

struct subcommand {
    const char* name;  // null for the date form
    int (*run)(const invocation& call);
    const char* help;
    bool takes_utc;
    bool takes_range;
    bool checks_fallback;  // selects the zone first and warns on a fall-back to UTC
    bool takes_json;
    int zones_from;        // the first argument that may be a zone, or NO_ZONES
    bool only_zones;       // every argument from there is a zone
};

constexpr subcommand SUBCOMMANDS[] = {
    {"convert", run_convert, CONVERT_HELP, true, false, true, true, 0, false},
    {"mktime", run_mktime, MKTIME_HELP, false, false, true, true, 0, false},
    {"format", run_format, FORMAT_HELP, true, false, true, false, 1, false},
    {"zone", run_zone, ZONE_HELP, false, true, true, true, 0, true},
    {"transitions", run_transitions, TRANSITIONS_HELP, false, true, true, true, 0, true},
    {"zones", run_zones, ZONES_HELP, false, false, false, true, NO_ZONES, false},
    {"explain", run_explain, EXPLAIN_HELP, false, false, false, false, NO_ZONES, false},
    {"help", run_help, HELP_HELP, false, false, false, false, NO_ZONES, false},
};

// ztime with no subcommand, as date: FORMAT first once main has put it there.
constexpr subcommand DATE_FORM = {nullptr, run_date, GENERAL_HELP, true, false, true,
                                  false,   1,        false};

// date's layout in the C locale: "Tue Jan  5 05:08:48 UTC 2027".
constexpr char DATE_FORMAT[] = "%a %b %e %H:%M:%S %Z %Y";

// Reached for "ztime help zone", where "help" is the subcommand and "zone" its only argument.
// "ztime help --help" does not come here: run answers it with HELP_HELP.
int run_help(const invocation& call) {
    if (call.arguments.size() > 1) {
        return complain(call.subcommand, "unexpected argument '%s'",
                        escaped(call.arguments[1]).c_str());
    }
    if (call.arguments.empty()) {
        std::fputs(GENERAL_HELP, stdout);
        return STATUS_OK;
    }
    for (const subcommand& candidate : SUBCOMMANDS) {
        if (std::strcmp(candidate.name, call.arguments[0]) == 0) {
            std::fputs(candidate.help, stdout);
            return STATUS_OK;
        }
    }
    return complain(call.subcommand, "unknown subcommand '%s' (try 'ztime help')",
                    escaped(call.arguments[0]).c_str());
}

// Names must match in full; a shortened name finds nothing and gives null. The pointer returned
// leads into the constant table, so it can be kept for as long as the program runs.
const subcommand* find_subcommand(const char* name) {
    for (const subcommand& candidate : SUBCOMMANDS) {
        if (std::strcmp(candidate.name, name) == 0) return &candidate;
    }
    return nullptr;
}

// A single '-' followed by a digit is a negative number, not an option.
bool looks_like_option(const char* argument) {
    // "-h", "--utc" and "--" are options by this test. "-5" is not, so mktime can take negative
    // fields, and neither is a lone "-" or an empty argument. Only the first digit is looked at:
    // "-5x" also passes as an argument, and it is left to the subcommand to judge it.
    return argument[0] == '-' && argument[1] != '\0' && !(argument[1] >= '0' && argument[1] <= '9');
}

struct command_line {
    invocation call;
    const subcommand* chosen = nullptr;
    const char* tz_value = nullptr;
    const char* offset_value = nullptr;  // as given to --offset
    std::string offset_rule;             // its TZ string
    const char* zone_dir = nullptr;
    bool embedded_zones = false;
    bool help = false;
    bool version = false;
    bool has_posix_format = false;  // --format given
    // The date form's first argument when it is no subcommand and does not
    // look like an instant or a format: a zone, or a subcommand mistyped.
    const char* first_word = nullptr;
};

// What the date form takes first without asking: a format, an instant.
bool looks_like_date_argument(const char* argument) {
    time_t instant;
    return argument[0] == '+' || argument[0] == '@' || parse_instant(argument, &instant) ||
           looks_like_iso_time(argument);
}

// FORMAT as date takes it, without its '+', first: for format the first
// argument; for the date form (fallback given) the first that begins with
// '+', wherever it lies, else fallback.
void place_format(std::vector<const char*>* arguments, const char* fallback) {
    if (fallback == nullptr) {
        if (!arguments->empty() && (*arguments)[0][0] == '+') ++(*arguments)[0];
        return;
    }
    for (std::size_t i = 0; i < arguments->size(); ++i) {
        const char* argument = (*arguments)[i];
        if (argument[0] != '+') continue;
        arguments->erase(arguments->begin() + std::ptrdiff_t(i));
        arguments->insert(arguments->begin(), argument + 1);
        return;
    }
    arguments->insert(arguments->begin(), fallback);
}

// Reads argv into line; returns STATUS_OK or the status of a complaint.
int read_command_line(int argc, char** argv, command_line* line) {
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        const char* subcommand_name = line->call.subcommand;
        if (options_ended || !looks_like_option(argument)) {
            if (line->chosen != nullptr) {
                line->call.arguments.push_back(argument);
                continue;
            }
            line->chosen = find_subcommand(argument);
            if (line->chosen == nullptr) {
                // ztime +%F, ztime @0, ztime Asia/Tokyo: the date form.
                line->chosen = &DATE_FORM;
                if (!looks_like_date_argument(argument)) line->first_word = argument;
                line->call.arguments.push_back(argument);
                continue;
            }
            line->call.subcommand = line->chosen->name;
            continue;
        }
        if (std::strcmp(argument, "--") == 0) {
            options_ended = true;
            continue;
        }
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            line->help = true;
            continue;
        }
        if (std::strcmp(argument, "--version") == 0) {
            line->version = true;
            continue;
        }
        if (std::strcmp(argument, "--utc") == 0 || std::strcmp(argument, "-u") == 0) {
            line->call.utc = true;
            continue;
        }
        if (std::strcmp(argument, "--strict") == 0) {
            line->call.strict = true;
            continue;
        }
        if (std::strcmp(argument, "--json") == 0) {
            line->call.json = true;
            continue;
        }
        if (std::strcmp(argument, "--posix") == 0) {
            line->call.posix = true;
            continue;
        }
        // --name VALUE or --name=VALUE
        std::string name = argument;
        const char* value = nullptr;
        std::size_t equals = name.find('=');
        if (equals != std::string::npos) {
            value = argument + equals + 1;
            name.resize(equals);
        }
        if (name != "--tz" && name != "--offset" && name != "--zonedir" && name != "--tzdb" &&
            name != "--from" && name != "--to" && name != "--format" && name != "--since" &&
            name != "--choice") {
            return complain(subcommand_name, "unknown option '%s'", escaped(argument).c_str());
        }
        if (value == nullptr) {
            if (i + 1 == argc) {
                return complain(subcommand_name, "option %s needs a value", argument);
            }
            value = argv[++i];
        }
        if (name == "--tz") {
            line->tz_value = value;
        } else if (name == "--offset") {
            char rule[FIXED_OFFSET_RULE_SIZE];
            if (!iso_offset_rule(value, rule)) {
                return complain(subcommand_name,
                                "--offset '%s' is no ISO offset (such as +08:00, -0330, Z or "
                                "UTC+3)",
                                escaped(value).c_str());
            }
            line->offset_value = value;
            line->offset_rule = rule;
        } else if (name == "--zonedir") {
            line->zone_dir = value;
        } else if (name == "--tzdb") {
            if (std::strcmp(value, "files") != 0 && std::strcmp(value, "embedded") != 0) {
                return complain(subcommand_name, "--tzdb '%s': 'files' or 'embedded'",
                                escaped(value).c_str());
            }
            line->embedded_zones = std::strcmp(value, "embedded") == 0;
        } else if (name == "--format") {
            const struct {
                const char* name;
                posix_format format;
            } formats[] = {{"tsv", posix_format::tsv},
                           {"json", posix_format::json},
                           {"c", posix_format::c}};
            bool known = false;
            for (const auto& format : formats) {
                if (std::strcmp(value, format.name) == 0) {
                    line->call.posix_output = format.format;
                    known = true;
                }
            }
            if (!known) {
                return complain(subcommand_name, "--format '%s': 'tsv', 'json' or 'c'",
                                escaped(value).c_str());
            }
            line->has_posix_format = true;
        } else if (name == "--choice") {
            const struct {
                const char* name;
                civil_choice choice;
            } choices[] = {{"compatible", civil_choice::compatible},
                           {"earlier", civil_choice::earlier},
                           {"later", civil_choice::later},
                           {"reject", civil_choice::reject}};
            line->call.has_choice = false;
            for (const auto& choice : choices) {
                if (std::strcmp(value, choice.name) == 0) {
                    line->call.choice = choice.choice;
                    line->call.has_choice = true;
                }
            }
            if (!line->call.has_choice) {
                return complain(subcommand_name,
                                "--choice '%s': 'compatible', 'earlier', 'later' or 'reject'",
                                escaped(value).c_str());
            }
        } else if (name == "--since") {
            int* year = &line->call.since_year;
            if (!parse_int(value, year) || *year < 1970 || *year > 2106) {
                return complain(subcommand_name, "--since '%s' is not a year from 1970 to 2106",
                                escaped(value).c_str());
            }
            line->call.has_since = true;
        } else {
            bool from = name == "--from";
            int* year = from ? &line->call.from_year : &line->call.to_year;
            if (!parse_int(value, year)) {
                return complain(subcommand_name, "%s '%s' is not a year", name.c_str(),
                                escaped(value).c_str());
            }
            (from ? line->call.has_from : line->call.has_to) = true;
        }
    }
    return STATUS_OK;
}

// Options that only some subcommands take.
int check_options(const command_line& line) {
    const subcommand& chosen = *line.chosen;
    if (line.call.utc && !chosen.takes_utc) {
        return complain(chosen.name, "option --utc does not apply here");
    }
    if ((line.call.has_from || line.call.has_to) && !chosen.takes_range) {
        return complain(chosen.name, "option %s does not apply here",
                        line.call.has_from ? "--from" : "--to");
    }
    if (line.call.has_from && line.call.has_to && line.call.from_year > line.call.to_year) {
        return complain(chosen.name, "--from %d lies after --to %d: no year is in between",
                        line.call.from_year, line.call.to_year);
    }
    if (line.call.json && !chosen.takes_json) {
        return complain(chosen.name, "option --json does not apply here");
    }
    if (line.call.json && line.call.posix) {
        return complain(chosen.name, "--posix writes JSON with --format json, not --json");
    }
    if (line.call.has_choice && chosen.run != run_mktime) {
        return complain(chosen.name, "option --choice does not apply here");
    }
    if (line.call.strict && !chosen.checks_fallback) {
        return complain(chosen.name, "option --strict does not apply here");
    }
    const bool zones = chosen.run == run_zones;
    if (line.call.posix && !zones) {
        return complain(chosen.name, "option --posix does not apply here");
    }
    if (line.has_posix_format || line.call.has_since) {
        const char* option = line.has_posix_format ? "--format" : "--since";
        if (!zones) return complain(chosen.name, "option %s does not apply here", option);
        if (!line.call.posix) return complain(chosen.name, "option %s goes with --posix", option);
    }
    if (line.call.posix && line.embedded_zones) {
        return complain(chosen.name, "--posix compares zone files: --tzdb embedded does not apply");
    }
    return STATUS_OK;
}

// "zoneinfo/" joins as "zoneinfo/Name", not "zoneinfo//Name"; "/" stays.
std::string without_trailing_slashes(const char* path) {
    // The loop stops at one character, so "///" becomes "/" and "zoneinfo//" becomes "zoneinfo";
    // an empty path stays empty.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    return trimmed;
}

// The zone directory, before anything builds it: zone_dir (the option, or
// the one that leaves the embedded table alone), the inherited variables,
// else the engine's own rule (the system's directory where there is one),
// set as TZDIR so that explain and the suggestions name what it found.
int choose_zone_dir(const command_line& line, const char* zone_dir, invocation* call) {
    const char* subcommand_name = line.chosen->name;
    call->zone_dir_option = line.zone_dir;
    if (zone_dir != nullptr) {
        call->zone_dir_from =
            line.zone_dir != nullptr ? zone_dir_origin::option : zone_dir_origin::embedded_only;
        return set_variable(subcommand_name, "TZDIR", without_trailing_slashes(zone_dir).c_str());
    }
    // The zone values' rule, which the tool gives the engine as TZDIR when
    // the system's directory is what it finds.
    ztime::zone_directory_text directory;
    switch (ztime::find_zone_directory(&directory, nullptr, true)) {
        case ztime::zone_directory_source::given:  // no directory is given here
        case ztime::zone_directory_source::tzdir:
            call->zone_dir_from = zone_dir_origin::tzdir_variable;
            break;
        case ztime::zone_directory_source::ztdir:
            call->zone_dir_from = zone_dir_origin::ztdir_variable;
            break;
        case ztime::zone_directory_source::system:
            call->zone_dir_from = zone_dir_origin::system;
            return set_variable(subcommand_name, "TZDIR", ztime::SYSTEM_ZONE_DIRECTORY);
        case ztime::zone_directory_source::current:
            call->zone_dir_from = zone_dir_origin::current_directory;
            break;
    }
    return STATUS_OK;
}

int run(int argc, char** argv) {
    command_line line;
    int status = read_command_line(argc, argv, &line);
    if (status != STATUS_OK) return status;
    if (line.version) {
        std::puts("ztime " ZTIME_VERSION_STRING);
        return STATUS_OK;
    }
    if (line.help) {
        std::fputs(line.chosen != nullptr ? line.chosen->help : GENERAL_HELP, stdout);
        return STATUS_OK;
    }
    // ztime alone, or with options only: now, as date prints it.
    if (line.chosen == nullptr) line.chosen = &DATE_FORM;
    status = check_options(line);
    if (status != STATUS_OK) return status;
    if (line.offset_value != nullptr) {
        if (line.tz_value != nullptr) {
            return complain(line.chosen->name, "--offset and --tz both give the zone: one of them");
        }
        line.tz_value = line.offset_rule.c_str();
    }

    // All before the first zone selection: the zone directory is built once.
    const char* zone_dir = line.zone_dir;
    if (line.embedded_zones) {
#ifdef ZTIME_CLI_EMBEDDED_ZONES
        ztime::use_embedded_zones();
        // Without a zone directory of its own the table is the only one.
        if (zone_dir == nullptr) zone_dir = EMBEDDED_ONLY_ZONE_DIR;
#else
        return complain(line.chosen->name, "this build has no embedded zone table");
#endif
    }
    line.call.embedded_zones = line.embedded_zones;
    // As date does: with no instant and someone at a terminal, now.
    line.call.now_on_terminal = line.chosen->run == run_convert || line.chosen->run == run_format;
    status = choose_zone_dir(line, zone_dir, &line.call);
    if (status != STATUS_OK) return status;
    if (line.tz_value != nullptr) {
        status = set_variable(line.chosen->name, "TZ", line.tz_value);
        if (status != STATUS_OK) return status;
    }
    // A first word that names no zone was meant as a subcommand.
    if (line.first_word != nullptr && !is_zone_argument(line.call, line.first_word)) {
        std::string hint = did_you_mean(suggestions_for(line.call, line.first_word));
        if (!hint.empty()) {
            return complain(nullptr, "'%s' is neither a subcommand, an instant nor a zone; %s",
                            escaped(line.first_word).c_str(), hint.c_str());
        }
        return complain(nullptr, "unknown subcommand '%s' (try 'ztime --help')",
                        escaped(line.first_word).c_str());
    }
    if (line.chosen->run == run_format || line.chosen->run == run_date) {
        place_format(&line.call.arguments, line.chosen->run == run_date ? DATE_FORMAT : nullptr);
    }
    // explain's VALUE, else the TZ in force, then each zone argument.
    const bool explains = line.chosen->run == run_explain;
    if (explains && !line.call.arguments.empty()) {
        warn_iso_offset(line.chosen->name, line.call.arguments[0]);
    } else if (line.offset_value == nullptr && line.chosen->run != run_zones &&
               line.chosen->run != run_help) {
        warn_iso_offset(line.chosen->name, ztime::getenv("TZ"));
    }
    if (line.chosen->zones_from != NO_ZONES) {
        status = split_zone_arguments(&line.call, std::size_t(line.chosen->zones_from),
                                      line.chosen->only_zones);
        if (status != STATUS_OK) return status;
        line.call.reads_standard_input =
            line.call.now_on_terminal &&
            line.call.arguments.size() <= std::size_t(line.chosen->zones_from);
        for (const char* zone_argument : line.call.zones) {
            warn_iso_offset(line.chosen->name, zone_argument);
        }
        if (!line.call.zones.empty()) {
            // --tz's zone, when given, is the first of them.
            if (line.tz_value != nullptr) line.call.zones.insert(line.call.zones.begin(), line.tz_value);
            if (line.chosen->run == run_format && line.call.arguments.empty()) {
                return complain(line.chosen->name, "missing FORMAT");
            }
            if (line.call.json) json_open();
            status = for_each_zone(line.call, line.chosen->run);
            if (line.call.json) json_close();
            return status;
        }
    }
    // A UTC reading is the same whatever TZ selects.
    if (line.chosen->checks_fallback && !line.call.utc) {
        line.call.selection = select_zone_recorded();
        status = check_fallback(line.call, line.call.selection);
        if (status != STATUS_OK) return status;
    }
    if (line.call.json) json_open();
    status = line.chosen->run(line.call);
    if (line.call.json) json_close();
    return status;
}

}  // namespace

}  // namespace ztime::cli

int main(int argc, char** argv) {
    // Into a file or a pipe the output goes in large writes; a terminal keeps
    // its lines as they come.
    static char output_buffer[1 << 16];
    if (!::isatty(STDOUT_FILENO)) std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
    int status = ztime::cli::run(argc, argv);
    if (std::fflush(stdout) != 0 && status == ztime::cli::STATUS_OK) {
        status = ztime::cli::STATUS_FAILED;
    }
    return status;
}

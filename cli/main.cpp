// ztime: the engine from the command line. Reads the subcommand and its
// options, sets TZDIR and TZ through the engine's environment layer before
// anything selects a zone, and runs the subcommand.
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "cli/cli.h"
#include "parse/scan.h"
#include "reader/zone_directory.h"
#ifdef ZTIME_CLI_EMBEDDED_ZONES
#include "ztime/tzdb.h"
#endif

namespace ztime::cli {

namespace {

constexpr char GENERAL_HELP[] =
    "usage: ztime SUBCOMMAND [OPTIONS] [ARGUMENTS]\n"
    "\n"
    "  convert [--utc] [ZONE...] [INSTANT...]\n"
    "                                        the reading of each instant\n"
    "  mktime YEAR MONTH DAY HOUR MINUTE SECOND [ISDST]\n"
    "  mktime YYYY-MM-DDTHH:MM:SS [ISDST]    the instant of a local reading\n"
    "  format [--utc] FORMAT [ZONE...] [INSTANT...]\n"
    "                                        strftime of each reading\n"
    "  zone [--from YEAR] [--to YEAR] [ZONE...]\n"
    "                                        the selected zone and its transitions\n"
    "  zones                                 the zone names that can be given\n"
    "  zones --posix [--format tsv|json|c] [--since YEAR]\n"
    "                                        each zone's TZ string and the year it\n"
    "                                        gives the zone's readings from\n"
    "  explain [VALUE]                       the road zone selection takes\n"
    "  help [SUBCOMMAND]                     this text, or the subcommand's\n"
    "\n"
    "Every subcommand takes:\n"
    "  --tz VALUE      set TZ before the zone is selected; --tz '' selects UTC.\n"
    "                  Without it the inherited TZ applies, or the default zone\n"
    "                  ($ZTDIR/etc/localtime, else /etc/localtime) when TZ is unset.\n"
    "                  TZ is read the POSIX way: UTC+3 and +03:00 count hours west.\n"
    "  --offset VALUE  a fixed offset read the ISO 8601 way, east positive, as the\n"
    "                  zone instead of --tz: +08:00, -0330, Z, UTC+3 (3 hours east).\n"
    "  --zonedir DIR   set TZDIR, the directory of relative zone names. Without it,\n"
    "                  TZDIR and ZTDIR, the tool uses /usr/share/zoneinfo when it\n"
    "                  exists, else ./ (the library's own rule).\n"
    "  --tzdb SOURCE   where relative zone names come from: 'files' (the zone\n"
    "                  directory, the default) or 'embedded' (the table compiled\n"
    "                  into this tool; with --zonedir, after that directory).\n"
    "  --strict        (convert, format, mktime, zone) when TZ is set but selects\n"
    "                  no zone and UTC is used, fail with exit status 3 instead of\n"
    "                  warning on standard error.\n"
    "  --help          this text, or the subcommand's.\n"
    "  --version       the release: \"ztime " ZTIME_VERSION_STRING "\".\n"
    "\n"
    "Instants are decimal, 0 to 4294967295 (1970-01-01 00:00:00 to 2106-02-07\n"
    "06:28:15 UTC), now (the host clock), or ISO 8601 and RFC 3339 times\n"
    "(2024-10-27T02:30:00+01:00; without an offset a local time, a repeated one\n"
    "taken at its earlier instant); with none given they are read one a\n"
    "line from standard input, blank lines skipped, or, when standard input is a\n"
    "terminal, convert and format take now. A line of more than 1024 bytes, or\n"
    "with a NUL byte, is refused.\n"
    "A ZONE argument is a zone name (Europe/Paris), a path or a TZ string, as\n"
    "--tz takes it; several give one block each, headed by the zone's name, in\n"
    "the order given (after --tz's). A name that is no zone gets suggestions\n"
    "from 'ztime zones'.\n"
    "Exit status: 0; 1 when mktime or a format finds no answer; 2 for bad input\n"
    "(the good lines are still printed); 3 with --strict when TZ falls back to UTC.\n";

constexpr char CONVERT_HELP[] =
    "usage: ztime convert [--utc] [--tz VALUE] [--zonedir DIR] [--tzdb SOURCE] [ZONE...] [INSTANT...]\n"
    "\n"
    "One line per instant, seven tab-separated columns:\n"
    "  instant  reading (%Y-%m-%d %H:%M:%S)  abbreviation  tm_utc_offset  tm_isdst\n"
    "  tm_wday  tm_yday\n"
    "e.g. 1362898800<TAB>2013-03-10 03:00:00<TAB>EDT<TAB>-14400<TAB>1<TAB>0<TAB>68\n"
    "The reading is localtime's; with --utc, gmtime's. This format is stable.\n"
    "Without INSTANT arguments, instants are read one a line from standard input,\n"
    "or now is converted when standard input is a terminal. With several ZONE\n"
    "arguments, each zone's lines follow a line with its name.\n";

constexpr char MKTIME_HELP[] =
    "usage: ztime mktime [--tz VALUE] [--zonedir DIR] [--tzdb SOURCE] YEAR MONTH DAY HOUR MINUTE SECOND [ISDST]\n"
    "       ztime mktime [--tz VALUE] [--zonedir DIR] [--tzdb SOURCE] YYYY-MM-DDTHH:MM[:SS] [ISDST]\n"
    "\n"
    "YEAR is the full year, MONTH counts from 1; every field is an int and may lie\n"
    "out of range or be negative (MONTH 13 is January of the next year, DAY 0 the\n"
    "last day of the month before). ISDST is -1 (either, the default), 0 or 1.\n"
    "The ISO 8601 form (2024-03-31T02:30:00, a space for the T, the seconds or\n"
    "the time left out) gives the same fields.\n"
    "Prints the instant and the normalised reading in the convert columns, or FAIL\n"
    "with exit status 1 when no instant has the reading.\n";

constexpr char FORMAT_HELP[] =
    "usage: ztime format [--utc] [--tz VALUE] [--zonedir DIR] [--tzdb SOURCE] FORMAT [ZONE...] [INSTANT...]\n"
    "\n"
    "strftime of each instant's local reading (gmtime's with --utc) under FORMAT,\n"
    "one line each. A result of more than 1023 characters, or one that strftime\n"
    "cannot make, is reported on standard error with exit status 1. %:z is the\n"
    "offset with a colon (+01:00), so %Y-%m-%dT%H:%M:%S%:z is RFC 3339.\n"
    "Without INSTANT arguments, instants are read one a line from standard input,\n"
    "or now is formatted when standard input is a terminal. With several ZONE\n"
    "arguments, each zone's lines follow a line with its name.\n";

constexpr char ZONE_HELP[] =
    "usage: ztime zone [--from YEAR] [--to YEAR] [--tz VALUE] [--zonedir DIR] [--tzdb SOURCE] [ZONE...]\n"
    "\n"
    "The zone that TZ selects: where it came from, its types, abbreviations and\n"
    "leap records, and its transitions, each as the last second before it and\n"
    "its own instant, in UTC and in local time. --from and --to keep the\n"
    "transitions whose UTC year lies between them (--from no later than --to).\n"
    "With ZONE arguments, each zone instead of TZ's; several give one block each,\n"
    "headed by the zone's name.\n";

constexpr char ZONES_HELP[] =
    "usage: ztime zones [--zonedir DIR] [--tzdb SOURCE]\n"
    "       ztime zones --posix [--format tsv|json|c] [--since YEAR] [--zonedir DIR]\n"
    "\n"
    "The zone names that can be given, one a line in byte order: the files of the\n"
    "zone directory that are zone files (the posix/ and right/ trees, posixrules\n"
    "and localtime left out), or with --tzdb embedded the names of the embedded\n"
    "table (and the directory's too when --zonedir is given).\n"
    "\n"
    "With --posix, for each zone file of the zone directory: its TZ string (the\n"
    "file's footer) and the first year from which that string alone gives the\n"
    "zone's readings through 2106, found by comparing the zone as its file loads\n"
    "with the string as a TZ string at every transition of either and every hour\n"
    "around them; \"never\" when no year does, or the file has no string. --since\n"
    "YEAR (1970-2106, default the current year, UTC) is the year from which a device\n"
    "needs right readings: a zone whose string is exact only later is marked wrong.\n"
    "  --format tsv   (the default) one line a zone, four tab-separated columns:\n"
    "                 name, TZ string, first exact year or never, exact or wrong\n"
    "  --format json  {\"since\": YEAR, \"zones\": [{\"name\", \"tz\" (null without\n"
    "                 one), \"exact_since\" (null for never), \"mark\"}, ...]}\n"
    "  --format c     a C table of name and TZ string of the zones exact from YEAR,\n"
    "                 to paste into firmware that sets TZ; the others are listed in\n"
    "                 its comment.\n";

constexpr char HELP_HELP[] =
    "usage: ztime help [SUBCOMMAND]\n"
    "\n"
    "The general help, or the subcommand's (as ztime SUBCOMMAND --help).\n";

constexpr char EXPLAIN_HELP[] =
    "usage: ztime explain [--tz VALUE] [--zonedir DIR] [--tzdb SOURCE] [VALUE]\n"
    "\n"
    "The road zone selection takes for VALUE (else the TZ in force, else the\n"
    "default zone): each zone file tried and what came of it, each TZ-string\n"
    "parse and where it stopped, the fall-back to UTC; the last line names the\n"
    "result. Steps inside another step (a footer, the \"posixrules\" defaults)\n"
    "are indented under it. The second line names the zone directory and why it\n"
    "is the one.\n";

int run_help(const invocation& call);

// Where a subcommand's zone arguments may begin.
constexpr int NO_ZONES = -1;

struct subcommand {
    const char* name;
    int (*run)(const invocation& call);
    const char* help;
    bool takes_utc;
    bool takes_range;
    bool checks_fallback;  // selects the zone first and warns on a fall-back to UTC
    int zones_from;        // the first argument that may be a zone, or NO_ZONES
    bool only_zones;       // every argument from there is a zone
};

constexpr subcommand SUBCOMMANDS[] = {
    {"convert", run_convert, CONVERT_HELP, true, false, true, 0, false},
    {"mktime", run_mktime, MKTIME_HELP, false, false, true, NO_ZONES, false},
    {"format", run_format, FORMAT_HELP, true, false, true, 1, false},
    {"zone", run_zone, ZONE_HELP, false, true, true, 0, true},
    {"zones", run_zones, ZONES_HELP, false, false, false, NO_ZONES, false},
    {"explain", run_explain, EXPLAIN_HELP, false, false, false, NO_ZONES, false},
    {"help", run_help, HELP_HELP, false, false, false, NO_ZONES, false},
};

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

const subcommand* find_subcommand(const char* name) {
    for (const subcommand& candidate : SUBCOMMANDS) {
        if (std::strcmp(candidate.name, name) == 0) return &candidate;
    }
    return nullptr;
}

// A single '-' followed by a digit is a negative number, not an option.
bool looks_like_option(const char* argument) {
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
};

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
                return complain(nullptr, "unknown subcommand '%s' (try 'ztime --help')",
                                escaped(argument).c_str());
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
        if (std::strcmp(argument, "--utc") == 0) {
            line->call.utc = true;
            continue;
        }
        if (std::strcmp(argument, "--strict") == 0) {
            line->call.strict = true;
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
            name != "--from" && name != "--to" && name != "--format" && name != "--since") {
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
    if (line.chosen == nullptr) {
        return complain(nullptr, "missing subcommand (try 'ztime --help')");
    }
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
            return for_each_zone(line.call, line.chosen->run);
        }
    }
    // A UTC reading is the same whatever TZ selects.
    if (line.chosen->checks_fallback && !line.call.utc) {
        line.call.selection = select_zone_recorded();
        status = check_fallback(line.call, line.call.selection);
        if (status != STATUS_OK) return status;
    }
    return line.chosen->run(line.call);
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

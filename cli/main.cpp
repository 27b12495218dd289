// ztime: the engine from the command line. Reads the subcommand and its
// options, sets TZDIR and TZ through the engine's environment layer before
// anything selects a zone, and runs the subcommand.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli.h"
#ifdef ZTIME_CLI_EMBEDDED_ZONES
#include "ztime/tzdb.h"
#endif

namespace ztime::cli {

namespace {

constexpr char GENERAL_HELP[] =
    "usage: ztime SUBCOMMAND [OPTIONS] [ARGUMENTS]\n"
    "\n"
    "  convert [--utc] [INSTANT...]          the reading of each instant\n"
    "  mktime YEAR MONTH DAY HOUR MINUTE SECOND ISDST\n"
    "                                        the instant of a local reading\n"
    "  format [--utc] FORMAT [INSTANT...]    strftime of each reading\n"
    "  zone [--from YEAR] [--to YEAR]        the selected zone and its transitions\n"
    "  explain [VALUE]                       the road zone selection takes\n"
    "\n"
    "Every subcommand takes:\n"
    "  --tz VALUE      set TZ before the zone is selected; --tz '' selects UTC.\n"
    "                  Without it the inherited TZ applies, or the default zone\n"
    "                  ($ZTDIR/etc/localtime, else /etc/localtime) when TZ is unset.\n"
    "  --zonedir DIR   set TZDIR, the directory of relative zone names.\n"
    "  --tzdb SOURCE   where relative zone names come from: 'files' (the zone\n"
    "                  directory, the default) or 'embedded' (the table compiled\n"
    "                  into this tool; with --zonedir, after that directory).\n"
    "  --help          this text, or the subcommand's.\n"
    "\n"
    "Instants are decimal, 0 to 4294967295 (1970-01-01 00:00:00 to 2106-02-07\n"
    "06:28:15 UTC); with none given they are read one a line from standard input.\n"
    "Exit status: 0; 1 when mktime or a format finds no answer; 2 for bad input\n"
    "(the good lines are still printed).\n";

constexpr char CONVERT_HELP[] =
    "usage: ztime convert [--utc] [--tz VALUE] [--zonedir DIR] [--tzdb SOURCE] [INSTANT...]\n"
    "\n"
    "One line per instant, seven tab-separated columns:\n"
    "  instant  reading (%Y-%m-%d %H:%M:%S)  abbreviation  tm_utc_offset  tm_isdst\n"
    "  tm_wday  tm_yday\n"
    "e.g. 1362898800<TAB>2013-03-10 03:00:00<TAB>EDT<TAB>-14400<TAB>1<TAB>0<TAB>68\n"
    "The reading is localtime's; with --utc, gmtime's. This format is stable.\n"
    "Without INSTANT arguments, instants are read one a line from standard input.\n";

constexpr char MKTIME_HELP[] =
    "usage: ztime mktime [--tz VALUE] [--zonedir DIR] [--tzdb SOURCE] YEAR MONTH DAY HOUR MINUTE SECOND ISDST\n"
    "\n"
    "YEAR is the full year, MONTH counts from 1; every field is an int and may lie\n"
    "out of range or be negative (MONTH 13 is January of the next year, DAY 0 the\n"
    "last day of the month before). ISDST is -1 (either), 0 or 1.\n"
    "Prints the instant and the normalised reading in the convert columns, or FAIL\n"
    "with exit status 1 when no instant has the reading.\n";

constexpr char FORMAT_HELP[] =
    "usage: ztime format [--utc] [--tz VALUE] [--zonedir DIR] [--tzdb SOURCE] FORMAT [INSTANT...]\n"
    "\n"
    "strftime of each instant's local reading (gmtime's with --utc) under FORMAT,\n"
    "one line each. A result of more than 1023 characters, or one that strftime\n"
    "cannot make, is reported on standard error with exit status 1.\n"
    "Without INSTANT arguments, instants are read one a line from standard input.\n";

constexpr char ZONE_HELP[] =
    "usage: ztime zone [--from YEAR] [--to YEAR] [--tz VALUE] [--zonedir DIR] [--tzdb SOURCE]\n"
    "\n"
    "The zone that TZ selects: where it came from, its types, abbreviations and\n"
    "leap records, and its transitions, each as the last second before it and\n"
    "its own instant, in UTC and in local time. --from and --to keep the\n"
    "transitions whose UTC year lies between them.\n";

constexpr char EXPLAIN_HELP[] =
    "usage: ztime explain [--tz VALUE] [--zonedir DIR] [--tzdb SOURCE] [VALUE]\n"
    "\n"
    "The road zone selection takes for VALUE (else the TZ in force, else the\n"
    "default zone): each zone file tried and what came of it, each TZ-string\n"
    "parse and where it stopped, the fall-back to UTC; the last line names the\n"
    "result. Steps inside another step (a footer, the \"posixrules\" defaults)\n"
    "are indented under it.\n";

struct subcommand {
    const char* name;
    int (*run)(const invocation& call);
    const char* help;
    bool takes_utc;
    bool takes_range;
};

constexpr subcommand SUBCOMMANDS[] = {
    {"convert", run_convert, CONVERT_HELP, true, false},
    {"mktime", run_mktime, MKTIME_HELP, false, false},
    {"format", run_format, FORMAT_HELP, true, false},
    {"zone", run_zone, ZONE_HELP, false, true},
    {"explain", run_explain, EXPLAIN_HELP, false, false},
};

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
    const char* zone_dir = nullptr;
    bool embedded_zones = false;
    bool help = false;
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
                return complain(nullptr, "unknown subcommand '%s' (try 'ztime --help')", argument);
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
        if (std::strcmp(argument, "--utc") == 0) {
            line->call.utc = true;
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
        if (name != "--tz" && name != "--zonedir" && name != "--tzdb" && name != "--from" &&
            name != "--to") {
            return complain(subcommand_name, "unknown option '%s'", argument);
        }
        if (value == nullptr) {
            if (i + 1 == argc) {
                return complain(subcommand_name, "option %s needs a value", argument);
            }
            value = argv[++i];
        }
        if (name == "--tz") {
            line->tz_value = value;
        } else if (name == "--zonedir") {
            line->zone_dir = value;
        } else if (name == "--tzdb") {
            if (std::strcmp(value, "files") != 0 && std::strcmp(value, "embedded") != 0) {
                return complain(subcommand_name, "--tzdb '%s': 'files' or 'embedded'", value);
            }
            line->embedded_zones = std::strcmp(value, "embedded") == 0;
        } else {
            bool from = name == "--from";
            int* year = from ? &line->call.from_year : &line->call.to_year;
            if (!parse_int(value, year)) {
                return complain(subcommand_name, "%s '%s' is not a year", name.c_str(), value);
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
    return STATUS_OK;
}

int run(int argc, char** argv) {
    command_line line;
    int status = read_command_line(argc, argv, &line);
    if (status != STATUS_OK) return status;
    if (line.help) {
        std::fputs(line.chosen != nullptr ? line.chosen->help : GENERAL_HELP, stdout);
        return STATUS_OK;
    }
    if (line.chosen == nullptr) {
        return complain(nullptr, "missing subcommand (try 'ztime --help')");
    }
    status = check_options(line);
    if (status != STATUS_OK) return status;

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
    if (zone_dir != nullptr) {
        status = set_variable(line.chosen->name, "TZDIR", zone_dir);
        if (status != STATUS_OK) return status;
    }
    if (line.tz_value != nullptr) {
        status = set_variable(line.chosen->name, "TZ", line.tz_value);
        if (status != STATUS_OK) return status;
    }
    return line.chosen->run(line.call);
}

}  // namespace

}  // namespace ztime::cli

int main(int argc, char** argv) {
    int status = ztime::cli::run(argc, argv);
    if (std::fflush(stdout) != 0 && status == ztime::cli::STATUS_OK) {
        status = ztime::cli::STATUS_FAILED;
    }
    return status;
}

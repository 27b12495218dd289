/*
 * Holds the tool's help as constant character arrays, put together at compile time from adjacent
 * string literals, so nothing here runs. Passages that several texts share are macros, because
 * only literals join this way; a named constant could not be spliced in. Each passage ends with
 * its own newline, which lets the next one start at the left margin. The header has to be included
 * here: its extern declarations give the arrays external linkage, where a const at namespace scope
 * would otherwise be local to this source. Many texts hold bare % signs, so they must be written
 * out as data and never passed as a printf format.
 */
#include "cli/help.h"

#include "ztime/version.h"

namespace ztime::cli {

// What every subcommand takes, at the end of each text.
#define COMMON_OPTIONS                                                                     \
    "  --tz VALUE      set TZ before the zone is selected; --tz '' selects UTC.\n"         \
    "                  Without it the inherited TZ applies, or the default zone\n"         \
    "                  ($ZTDIR/etc/localtime, else /etc/localtime) when TZ is unset.\n"    \
    "                  TZ is read the POSIX way: UTC+3 and +03:00 count hours west.\n"     \
    "  --offset VALUE  a fixed offset read the ISO 8601 way, east positive, as the\n"      \
    "                  zone instead of --tz: +08:00, -0330, Z, UTC+3 (3 hours east).\n"    \
    "  --zonedir DIR   set TZDIR, the directory of relative zone names. Without it,\n"     \
    "                  TZDIR and ZTDIR, the tool uses /usr/share/zoneinfo when it\n"       \
    "                  exists, else ./ (the library's own rule).\n"                        \
    "  --tzdb SOURCE   where relative zone names come from: 'files' (the zone\n"           \
    "                  directory, the default) or 'embedded' (the table compiled\n"        \
    "                  into this tool; with --zonedir, after that directory).\n"           \
    "  -h, --help      this text.\n"

// Spliced into the convert, mktime, format, zone and transitions texts. The general help states
// the option and its exit status 3 in its own words, so a change of that status has to be made
// there too. The passage is one logical line held together by backslashes; a // comment put
// between its rows would swallow the rest of it.
#define STRICT_OPTION                                                                       \
    "  --strict        when TZ is set but selects no zone and UTC is used, fail with\n"    \
    "                  exit status 3 instead of warning on standard error.\n"

// Shared by convert and format only. The date form's -u is worded separately in the general help,
// as its reading is not gmtime's: date_one goes through a zone value, which names the zone UTC
// where gmtime's says GMT.
#define UTC_OPTION "  -u, --utc       the UTC reading (gmtime's) instead of the local one.\n"

// Shared by the general, convert, mktime and format texts; zone and transitions describe their
// ZONE arguments themselves. The blocks are the layout for instants given as arguments. When the
// instants come from standard input, the zones become columns of one line instead, which
// STANDARD_INPUT describes.
#define ZONE_ARGUMENTS                                                                       \
    "A ZONE argument is a zone name (Europe/Paris), a path or a TZ string, as --tz\n"        \
    "takes it; several give one block each, headed by the zone's name, in the order\n"      \
    "given (after --tz's). A word that is neither an instant nor a zone is refused\n"        \
    "before anything is printed, with suggestions from 'ztime zones'.\n"

// The upper bound is 2^32 - 1, the same as LAST_INSTANT in input.cpp, so 4294967296 is refused.
// Digits alone are tried as a decimal instant before any ISO form: 20241027 is that many seconds
// after 1970, not a date, while 20241027T023000 goes to the ISO parser because a T follows the
// digits. The @ form takes digits only, so @now is refused.
#define INSTANT_ARGUMENTS                                                                    \
    "An INSTANT is decimal, 0 to 4294967295 (1970-01-01 00:00:00 to 2106-02-07\n"            \
    "06:28:15 UTC), @ and the same digits (as date -d takes it), now (the host\n"           \
    "clock), or an ISO 8601 or RFC 3339 time (2024-10-27T02:30:00+01:00; without an\n"       \
    "offset a local time, a repeated one taken at its earlier instant, a skipped one\n"     \
    "moved forward by the gap).\n"

// Only for texts of subcommands that read standard input, here convert and format. The 1024 is
// written out and does not follow INPUT_LINE_MAX, which sets the bound in input.cpp, so the two
// must be kept equal. The bound counts the bytes before the newline and before blanks are trimmed:
// a line of exactly that length passes, and a longer one is refused even if it is all blanks. A
// refused line does not stop the lines after it.
#define STANDARD_INPUT                                                                        \
    "Without INSTANT arguments the instants are read one a line from standard input,\n"     \
    "blank lines skipped (a line of more than 1024 bytes, or with a NUL byte, is\n"          \
    "refused), or now is taken when standard input is a terminal. With several zones,\n"    \
    "each line gives one output line with a column per zone, in the order given.\n"

// STANDARD_INPUT is left out on purpose of the shared passages at the end, since the date form
// takes now when it has no INSTANT: run_date goes to for_each_instant only when an argument
// follows the format. The two spaces in the sample date are right, as %e pads a one-digit day with
// a space. ZTIME_VERSION_STRING has to be a string literal, or it could not be joined into the
// text.
const char GENERAL_HELP[] =
    "usage: ztime [-u] [+FORMAT] [ZONE...] [INSTANT...]\n"
    "       ztime SUBCOMMAND [OPTIONS] [ARGUMENTS]\n"
    "\n"
    "With no subcommand, as date: now, or each INSTANT, as strftime writes it under\n"
    "FORMAT (the argument that begins with '+', the '+' left out), by default\n"
    "'+%a %b %e %H:%M:%S %Z %Y' (Tue Jan  5 05:08:48 UTC 2027); -u for UTC.\n"
    "Standard input is never read there.\n"
    "\n"
    "  convert [-u] [--json] [ZONE...] [INSTANT...]\n"
    "                                        the reading of each instant\n"
    "  mktime [--choice CHOICE] [--json] [ZONE...]\n"
    "         YEAR MONTH DAY HOUR MINUTE SECOND [ISDST]\n"
    "  mktime [--choice CHOICE] [--json] [ZONE...] YYYY-MM-DDTHH:MM:SS [ISDST]\n"
    "                                        the instant of a local reading\n"
    "  format [-u] [+]FORMAT [ZONE...] [INSTANT...]\n"
    "                                        strftime of each reading\n"
    "  zone [--from YEAR] [--to YEAR] [--json] [ZONE...]\n"
    "                                        the selected zone: types and transitions\n"
    "  transitions [--from YEAR] [--to YEAR] [--json] [ZONE...]\n"
    "                                        each change of a zone, as zdump -v\n"
    "  zones [--json] [PREFIX...]            the zone names that can be given\n"
    "  zones --posix [--format tsv|json|c] [--since YEAR]\n"
    "                                        each zone's TZ string and the year it\n"
    "                                        gives the zone's readings from\n"
    "  explain [VALUE]                       the road zone selection takes\n"
    "  help [SUBCOMMAND]                     this text, or the subcommand's\n"
    "\n"
    "Every subcommand takes:\n" COMMON_OPTIONS
    "  --version       the release: \"ztime " ZTIME_VERSION_STRING "\".\n"
    "Some take (see ztime help SUBCOMMAND):\n"
    "  -u, --utc       (date form, convert, format) the UTC reading.\n"
    "  --json          (convert, mktime, zone, transitions, zones) one JSON array.\n"
    "  --strict        (date form, convert, format, mktime, zone, transitions) fail\n"
    "                  with exit status 3 when TZ selects no zone and UTC is used.\n"
    "  --from YEAR, --to YEAR\n"
    "                  (zone, transitions) the transitions of those UTC years.\n"
    "  --choice CHOICE (mktime) compatible, earlier, later or reject: which instant\n"
    "                  a skipped or repeated local time takes.\n"
    "  --posix, --format FORMAT, --since YEAR\n"
    "                  (zones) the TZ strings of the zone files.\n"
    "\n" INSTANT_ARGUMENTS ZONE_ARGUMENTS
    "Exit status: 0; 1 when mktime or a format finds no answer; 2 for bad input\n"
    "(the good lines are still printed); 3 with --strict when TZ falls back to UTC.\n";

// The sample row can be checked by hand: 1362898800 is 2013-03-10 07:00:00 UTC, and -14400 seconds
// (4 hours west) makes it 03:00:00. tm_wday 0 is Sunday, and tm_yday counts from 0, so March 10 is
// 31 + 28 + 9 = 68. With several zones over standard input the instant is not repeated: two zones
// give 1 + 2 * 6 = 13 columns.
const char CONVERT_HELP[] =
    "usage: ztime convert [-u] [--json] [--strict] [--tz VALUE] [--offset VALUE]\n"
    "                     [--zonedir DIR] [--tzdb SOURCE] [ZONE...] [INSTANT...]\n"
    "\n"
    "One line per instant, seven tab-separated columns:\n"
    "  instant  reading (%Y-%m-%d %H:%M:%S)  abbreviation  tm_utc_offset  tm_isdst\n"
    "  tm_wday  tm_yday\n"
    "e.g. 1362898800<TAB>2013-03-10 03:00:00<TAB>EDT<TAB>-14400<TAB>1<TAB>0<TAB>68\n"
    "The reading is localtime's; with --utc, gmtime's. This format is stable.\n"
    "With several zones and standard input, each line holds the instant and the\n"
    "six reading columns of each zone in turn.\n"
    "\n" UTC_OPTION
    "  --json          one JSON array of readings: {\"zone\", \"instant\", \"local\",\n"
    "                  \"rfc3339\", \"abbreviation\", \"utc_offset\", \"is_dst\",\n"
    "                  \"weekday\", \"yday\"}.\n" STRICT_OPTION COMMON_OPTIONS
    "\n" INSTANT_ARGUMENTS STANDARD_INPUT ZONE_ARGUMENTS;

// The arguments are the fields of a reading, so the passages on instants and standard input are
// left out. To follow the choices, take 02:30 on 2024-03-31 in Paris, where clocks go from 02:00
// to 03:00: compatible and later both give 03:30 at +02:00, and earlier gives 01:30 at +01:00. In
// a fold, compatible agrees with earlier instead. That is why compatible is a choice of its own
// and not another name for one of the two.
const char MKTIME_HELP[] =
    "usage: ztime mktime [--choice CHOICE] [--json] [--strict] [--tz VALUE]\n"
    "                    [--offset VALUE] [--zonedir DIR] [--tzdb SOURCE] [ZONE...]\n"
    "                    YEAR MONTH DAY HOUR MINUTE SECOND [ISDST]\n"
    "       ztime mktime [OPTIONS] [ZONE...] YYYY-MM-DDTHH:MM[:SS] [ISDST]\n"
    "\n"
    "YEAR is the full year, MONTH counts from 1; every field is an int and may lie\n"
    "out of range or be negative (MONTH 13 is January of the next year, DAY 0 the\n"
    "last day of the month before). ISDST is -1 (either, the default), 0 or 1.\n"
    "The ISO 8601 form (2024-03-31T02:30:00, a space for the T, the seconds or the\n"
    "time left out) is read by the library's parser: its date must exist, so\n"
    "2024-02-30 is refused, with exit status 2.\n"
    "Prints the instant and the normalised reading in the convert columns, or FAIL\n"
    "with exit status 1 when no instant has the reading, with the reason on\n"
    "standard error: the reading lies outside 1970..2106, or in a gap. With ISDST\n"
    "-1 a skipped (gap) or repeated (fold) reading is named on standard error with\n"
    "both candidates; in a fold mktime takes the earlier one.\n"
    "\n"
    "  --choice CHOICE the instant of a skipped or repeated reading, as the zone\n"
    "                  values take it (ISDST is then not given):\n"
    "                    compatible  a gap moves forward by its length, a fold\n"
    "                                takes the earlier instant\n"
    "                    earlier     the earlier instant of a gap or a fold\n"
    "                    later       the later one\n"
    "                    reject      FAIL for a gap or a fold\n"
    "  --json          one JSON array, an object a zone: {\"zone\", \"input\", \"kind\"\n"
    "                  (unique, skipped or repeated), \"choice\" (mktime or CHOICE),\n"
    "                  \"result\" (a reading as convert --json writes it, or null),\n"
    "                  \"candidates\" (the readings of a gap or a fold), \"reason\"\n"
    "                  (null, or why there is no result)}.\n" STRICT_OPTION COMMON_OPTIONS
    "\n" ZONE_ARGUMENTS;

// The 1023 is FORMAT_ROOM - 1 in format.cpp, the last byte being kept for the NUL, and must change
// with it. It bounds the text of each zone, not the output line, so a line of several columns may
// be longer. An empty result is no failure and prints as an empty line. The colon form of %:z
// comes from colon_offsets, which tool_strftime sets for the path without a zone column.
const char FORMAT_HELP[] =
    "usage: ztime format [-u] [--strict] [--tz VALUE] [--offset VALUE] [--zonedir DIR]\n"
    "                    [--tzdb SOURCE] [+]FORMAT [ZONE...] [INSTANT...]\n"
    "\n"
    "strftime of each instant's local reading (gmtime's with --utc) under FORMAT,\n"
    "one line each. FORMAT is the first argument; a '+' before it is left out, as\n"
    "date takes it. A result of more than 1023 characters, or one that strftime\n"
    "cannot make, is reported on standard error with exit status 1. %:z is the\n"
    "offset with a colon (+01:00), so\n"
    "%Y-%m-%dT%H:%M:%S%:z is RFC 3339. With several zones and standard input, each\n"
    "line holds the texts of the zones, tab-separated.\n"
    "\n" UTC_OPTION STRICT_OPTION COMMON_OPTIONS "\n" INSTANT_ARGUMENTS STANDARD_INPUT
        ZONE_ARGUMENTS;

// This subcommand takes no instants, so only the strict and common options are spliced in. "(those
// listed)" marks the transitions array as bounded by --from and --to.
const char ZONE_HELP[] =
    "usage: ztime zone [--from YEAR] [--to YEAR] [--json] [--strict] [--tz VALUE]\n"
    "                  [--offset VALUE] [--zonedir DIR] [--tzdb SOURCE] [ZONE...]\n"
    "\n"
    "The zone that TZ selects: where it came from, its types, abbreviations and\n"
    "leap records, and its transitions, each as the last second before it and\n"
    "its own instant, in UTC and in local time. (The changes alone, as zdump -v\n"
    "lists them: ztime transitions.)\n"
    "With ZONE arguments, each zone instead of TZ's; several give one block each,\n"
    "headed by the zone's name.\n"
    "\n"
    "  --from YEAR     list the transitions from this UTC year on\n"
    "  --to YEAR       up to this UTC year (--from no later than --to)\n"
    "  --json          one JSON array, an object a zone: {\"zone\", \"source\", \"data\"\n"
    "                  (null for no zone file), \"default_type\", \"types\" [{\"type\",\n"
    "                  \"utc_offset\", \"is_dst\", \"is_std\", \"is_ut\", \"abbreviation\"}],\n"
    "                  \"leap_records\" [{\"instant\", \"correction\"}],\n"
    "                  \"transition_count\", \"transitions\" (those listed) [{\"instant\",\n"
    "                  \"type\"}]}.\n" STRICT_OPTION COMMON_OPTIONS;

// In the sample line gmtoff=-18000 is 5 hours west, which takes 06:59:59 UT to 01:59:59 local
// time. It is the first line of its pair; the second, one second later, would read 07:00:00 UT and
// 03:00:00 EDT with isdst=1 and gmtoff=-14400.
const char TRANSITIONS_HELP[] =
    "usage: ztime transitions [--from YEAR] [--to YEAR] [--json] [--strict] [--tz VALUE]\n"
    "                         [--offset VALUE] [--zonedir DIR] [--tzdb SOURCE] [ZONE...]\n"
    "\n"
    "Each change of the zone's offset, daylight flag or abbreviation from 1970 to\n"
    "2106, as zdump -v lists them: two lines a change, the last second before it\n"
    "and its first, each in UT and in local time with the abbreviation, isdst=\n"
    "and gmtoff= (seconds east):\n"
    "  America/New_York  Sun Mar 10 06:59:59 2024 UT = Sun Mar 10 01:59:59 2024 EST isdst=0 gmtoff=-18000\n"
    "The zone is TZ's, or each ZONE argument's, in the order given.\n"
    "\n"
    "  --from YEAR     the changes from this UTC year on\n"
    "  --to YEAR       up to this UTC year (--from no later than --to)\n"
    "  --json          one JSON array, an object a change: {\"zone\", \"instant\",\n"
    "                  \"utc\", \"before\", \"after\"}, before and after each {\"local\",\n"
    "                  \"abbreviation\", \"utc_offset\", \"is_dst\"}.\n" STRICT_OPTION
        COMMON_OPTIONS;

// The --format of this text picks an output layout and has nothing to do with the strftime FORMAT
// of the format subcommand. The mark depends on --since as well as on the zone: a string first
// exact in 2008 is marked exact with --since 2010 and wrong with --since 2000. A year that does
// not exist is the word never in tsv but null in JSON, so the two descriptions have to be changed
// together.
const char ZONES_HELP[] =
    "usage: ztime zones [--json] [--zonedir DIR] [--tzdb SOURCE] [PREFIX...]\n"
    "       ztime zones --posix [--format tsv|json|c] [--since YEAR] [--zonedir DIR]\n"
    "\n"
    "The zone names that can be given, one a line in byte order: the files of the\n"
    "zone directory that are zone files (the posix/ and right/ trees, posixrules\n"
    "and localtime left out), or with --tzdb embedded the names of the embedded\n"
    "table (and the directory's too when --zonedir is given). With PREFIX\n"
    "arguments, only the names that begin with one of them, letter case ignored\n"
    "(ztime zones Europe); a PREFIX that no name begins with is bad input.\n"
    "\n"
    "  --json          one JSON array of the names.\n"
    "  --posix         for each zone file of the zone directory: its TZ string (the\n"
    "                  file's footer) and the first year from which that string\n"
    "                  alone gives the zone's readings through 2106, found by\n"
    "                  comparing the zone as its file loads with the string at every\n"
    "                  transition of either and every hour around them; \"never\"\n"
    "                  when no year does, or the file has no string.\n"
    "  --since YEAR    (with --posix) 1970-2106, default the current year (UTC): the\n"
    "                  year from which a device needs right readings; a zone whose\n"
    "                  string is exact only later is marked wrong.\n"
    "  --format tsv    (with --posix; the default) one line a zone, four\n"
    "                  tab-separated columns: name, TZ string, first exact year or\n"
    "                  never, exact or wrong\n"
    "  --format json   {\"since\": YEAR, \"zones\": [{\"name\", \"tz\" (null without\n"
    "                  one), \"exact_since\" (null for never), \"mark\"}, ...]}\n"
    "  --format c      a C table of name and TZ string of the zones exact from YEAR,\n"
    "                  to paste into firmware that sets TZ; the others are listed in\n"
    "                  its comment.\n" COMMON_OPTIONS;

// The order in the first sentence is the precedence: an explicit VALUE wins over TZ, and the
// default zone counts only when neither is there. STRICT_OPTION is left out, as the fall-back to
// UTC is itself one of the steps this subcommand prints.
const char EXPLAIN_HELP[] =
    "usage: ztime explain [--tz VALUE] [--offset VALUE] [--zonedir DIR] [--tzdb SOURCE]\n"
    "                     [VALUE]\n"
    "\n"
    "The road zone selection takes for VALUE (else the TZ in force, else the\n"
    "default zone): each zone file tried and what came of it, each TZ-string\n"
    "parse and where it stopped, the fall-back to UTC; the last line names the\n"
    "result. Steps inside another step (a footer, the \"posixrules\" defaults)\n"
    "are indented under it. The second line names the zone directory and why it\n"
    "is the one.\n"
    "\n" COMMON_OPTIONS;

// The one text without COMMON_OPTIONS, so its --help row is a copy of the last row there and has
// to be kept the same by hand.
const char HELP_HELP[] =
    "usage: ztime help [SUBCOMMAND]\n"
    "\n"
    "The general help, or the subcommand's (as ztime SUBCOMMAND --help).\n"
    "\n"
    "  -h, --help      this text.\n";

}  // namespace ztime::cli

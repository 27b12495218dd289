// Standard input and arguments as an attacker writes them: a NUL inside a
// line, control bytes, a line far past the bound. Each is refused on its
// own line of standard error, escaped and short, and the good lines still
// convert.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.h"

namespace {

using ztime::testing::run_ztime;
using ztime::testing::tool_run;

const std::string SEVEN = "7\t1970-01-01 00:00:07\tGMT\t0\t0\t4\t0\n";
const std::string NO_INSTANT = " is not an instant (0 to 4294967295, or now)\n";

TEST(HostileInput, NulControlBytesAndLongLinesAreRefusedEscaped) {
    struct row {
        const char* name;
        std::string input;
        std::string err;
    };
    const row rows[] = {
        {"a NUL inside a line", std::string("123\0" "456\n7\n", 9),
         "ztime convert: line 1: holds a NUL byte at byte 4: '123\\x00456'" + NO_INSTANT},
        {"a NUL first", std::string("\0\n7\n", 4),
         "ztime convert: line 1: holds a NUL byte at byte 1: '\\x00'" + NO_INSTANT},
        {"a terminal's escape sequence", "\x1b]0;owned\x07\n7\n",
         "ztime convert: line 1: '\\x1b]0;owned\\x07'" + NO_INSTANT},
        {"a line of exactly the bound", std::string(1024, '9') + "\n7\n",
         "ztime convert: line 1: '" + std::string(1024, '9') + "'" + NO_INSTANT},
        {"a line past the bound", std::string(1025, '9') + "\n7\n",
         "ztime convert: line 1: longer than 1024 bytes, not read (it begins '" +
             std::string(32, '9') + "')\n"},
        // More than one chunk of the reader, with control bytes in what is
        // echoed.
        {"a long line of control bytes", std::string(200000, '\x1b') + "\n7\n",
         "ztime convert: line 1: longer than 1024 bytes, not read (it begins '" + [] {
             std::string shown;
             for (int i = 0; i < 32; ++i) shown += "\\x1b";
             return shown;
         }() + "')\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        tool_run run = run_ztime({"convert", "--tz="}, {}, r.input);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, SEVEN);
        EXPECT_EQ(run.err, r.err);
    }
}

// Tens of megabytes and no newline: refused in one short line, not echoed.
TEST(HostileInput, AHugeLineWithoutANewlineIsNotEchoed) {
    tool_run run = run_ztime({"format", "--tz=", "%s"}, {}, std::string(20 << 20, '1'));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_LT(run.err.size(), 200u) << run.err.substr(0, 200);
    EXPECT_NE(run.err.find("line 1: longer than 1024 bytes"), std::string::npos);
}

TEST(HostileInput, EchoedArgumentsAreEscaped) {
    struct row {
        std::vector<std::string> arguments;
        std::string err;
    };
    const row rows[] = {
        {{"convert", "--tz=", "\x1b[2J"},
         "ztime convert: '\\x1b[2J' is neither an instant nor a zone\n"},
        {{"convert", "--tz=", "1\x1b[2J"}, "ztime convert: '1\\x1b[2J'" + NO_INSTANT},
        {{"mktime", "--tz=", "2024", "\x1b", "1", "0", "0", "0"},
         "ztime mktime: MONTH '\\x1b' is not a number that fits an int\n"},
        {{"\x1b[31m"}, "ztime: unknown subcommand '\\x1b[31m' (try 'ztime --help')\n"},
        {{"convert", "--\x07"}, "ztime convert: unknown option '--\\x07'\n"},
        {{"zone", "--from", "\r"}, "ztime zone: --from '\\r' is not a year\n"},
        {{"convert", "--tzdb", "\x1b"}, "ztime convert: --tzdb '\\x1b': 'files' or 'embedded'\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.err);
        tool_run run = run_ztime(r.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, r.err);
    }
}

}  // namespace

// Standard input goes through the batch calls in runs of lines: the lines
// printed are those the arguments give one at a time, in order, whatever
// the run boundaries, the lines that are not instants and the instants
// whose text cannot be made.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "run_tool.h"

namespace {

using ztime::testing::bundled_zones;
using ztime::testing::run_ztime;
using ztime::testing::tool_run;

TEST(BatchInput, StandardInputPrintsWhatTheArgumentsPrint) {
    std::mt19937 random(1500);
    std::vector<std::string> instants;
    std::string input;
    for (int i = 0; i < 1500; ++i) {
        std::string instant = std::to_string(random());
        if (i == 700) instant = "4294967295";  // %s finds no instant for it
        instants.push_back(instant);
        input += instant + "\n";
        if (i == 511 || i == 1000) input += "junk\n";  // at a run's end, and inside one
    }
    struct row {
        std::vector<std::string> command;
        int status;  // with standard input, the junk lines make it 2
    };
    const row rows[] = {
        {{"convert"}, 0},
        {{"convert", "--utc"}, 0},
        {{"format", "%Y-%m-%d %H:%M:%S"}, 0},
        {{"format", "%c %Z %z %s"}, 1},
        {{"format", "%c %c %c %c %c %c %c %c %c %c"}, 0},  // longer than the first slots
        {{"format", "--utc", "%F %s"}, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.command[0] + " " + r.command.back());
        std::vector<std::string> arguments = r.command;
        arguments.insert(arguments.end(), {"--tz=:America/New_York", "--zonedir", bundled_zones()});
        std::vector<std::string> with_instants = arguments;
        with_instants.insert(with_instants.end(), instants.begin(), instants.end());
        tool_run one_at_a_time = run_ztime(with_instants);
        tool_run batched = run_ztime(arguments, {}, input);
        EXPECT_EQ(one_at_a_time.status, r.status);
        EXPECT_EQ(batched.status, 2);
        EXPECT_EQ(batched.out, one_at_a_time.out);
        EXPECT_NE(batched.err.find("line 513: 'junk' is not an instant"), std::string::npos);
        EXPECT_NE(batched.err.find("line 1003: 'junk'"), std::string::npos);
    }
}

}  // namespace

// How the tests start a program of this build: directly, or, in a cross
// build, through the emulator that runs the target's executables
// (CMAKE_CROSSCOMPILING_EMULATOR, fixed when the build was configured).
#ifndef ZTIME_TESTS_SUPPORT_TARGET_PROGRAM_H
#define ZTIME_TESTS_SUPPORT_TARGET_PROGRAM_H

#include <string>
#include <vector>

namespace ztime::testing {

// The command line that runs program with arguments: the emulator and its
// own arguments first when there is one. Its first element is the file to
// start, an absolute path whenever program is one.
std::vector<std::string> target_command(const std::string& program,
                                        const std::vector<std::string>& arguments = {});

}  // namespace ztime::testing

#endif  // ZTIME_TESTS_SUPPORT_TARGET_PROGRAM_H

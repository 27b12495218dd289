#include "helpers/target_program.h"

// Written by tests/CMakeLists.txt: ZTIME_TARGET_EMULATOR lists the emulator's
// command line as string literals, each followed by a comma (nothing for a
// native build).
#include "target_emulator.h"

namespace ztime::testing {

std::vector<std::string> target_command(const std::string& program,
                                        const std::vector<std::string>& arguments) {
    std::vector<std::string> command{ZTIME_TARGET_EMULATOR};
    command.push_back(program);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

}  // namespace ztime::testing

/*
 * Starts the ztime tool as a child process and hands back its exit status and what it wrote, for
 * the command line tests to compare. run_ztime puts the input in a scratch file, points the
 * child's three standard streams at such files, waits for it to end and then reads the two output
 * files. Files instead of pipes mean that the child cannot block on a full pipe while the parent
 * waits, however large the input or output.
 */
#include "run_tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "helpers/target_program.h"

extern char** environ;

namespace ztime::testing {

namespace {

// A scratch file that goes when the object goes.
class scratch_file {
public:
    // mkstemp replaces the X's in place, so the pattern must be a writable array. A write may take
    // fewer bytes than asked, so the loop goes on from what was written.
    explicit scratch_file(const std::string& content) {
        char pattern[] = "/tmp/ztime-cli-XXXXXX";
        int descriptor = mkstemp(pattern);
        if (descriptor < 0) throw std::runtime_error("mkstemp failed");
        path_ = pattern;
        std::size_t written = 0;
        while (written < content.size()) {
            ssize_t got = ::write(descriptor, content.data() + written, content.size() - written);
            if (got <= 0) break;
            written += std::size_t(got);
        }
        ::close(descriptor);
    }
    ~scratch_file() { std::remove(path_.c_str()); }
    // A copy would share the path, and the first of the two to go would remove the other's file.
    scratch_file(const scratch_file&) = delete;
    scratch_file& operator=(const scratch_file&) = delete;

    const std::string& path() const { return path_; }
    // Reads the file anew at each call, so it shows what the child wrote. An empty file gives an
    // empty string.
    std::string content() const {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string path_;
};

// Every test here needs the tool; a build without it skips them all.
class tool_environment : public ::testing::Environment {
public:
    void SetUp() override {
        if (std::string(ZTIME_CLI_PATH).empty()) GTEST_SKIP() << "the ztime tool is not built";
    }
};
::testing::Environment* const tool_check =
    ::testing::AddGlobalTestEnvironment(new tool_environment);

bool is_sanitizer_option(const char* variable) {
    for (const char* prefix : {"ASAN_OPTIONS=", "UBSAN_OPTIONS=", "LSAN_OPTIONS="}) {
        // Searching from position 0 alone makes this a test for a prefix.
        if (std::string(variable).rfind(prefix, 0) == 0) return true;
    }
    return false;
}

}  // namespace

tool_run run_ztime(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, const std::string& input) {
    scratch_file in(input);
    scratch_file out("");
    scratch_file err("");

    std::vector<std::string> variables = environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (is_sanitizer_option(*variable)) variables.push_back(*variable);
    }
    std::vector<std::string> command = target_command(ZTIME_CLI_PATH, arguments);
    std::vector<char*> argv;
    // The pointers refer into the strings of command, so that vector must not change until the
    // child is started. The same holds for variables and envp.
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string& program = command.front();
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.path().c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.path().c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.path().c_str(), O_WRONLY | O_TRUNC, 0);
    pid_t child;
    int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number; the actions are already destroyed, so both paths
    // release them.
    if (spawned != 0) throw std::runtime_error("cannot start " + program);

    int wait_status = 0;
    // A signal can interrupt the wait, which is then taken up again.
    while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
    }
    tool_run run;
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    run.out = out.content();
    run.err = err.content();
    return run;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string bundled_zones() { return std::string(ZTIME_SOURCE_DIR) + "/zoneinfo"; }

tzif_description two_change_zone() {
    tzif_description zone;
    zone.types = {{3600, 0, "AAA"}, {7200, 1, "BBB"}};
    zone.transitions = {{1000000000, 1}, {1100000000, 0}};
    return zone;
}

}  // namespace ztime::testing

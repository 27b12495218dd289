// The self-check program's output, byte for byte, run as a child process
// with an environment of the test's making.
#include <gtest/gtest.h>

#include <spawn.h>
#include <stdlib.h>  // mkdtemp
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "helpers/target_program.h"

namespace {

struct run_result {
    std::string output;
    int exit_status;  // -1 unless the program exited normally
};

// Runs the self-check with exactly the variables given and collects its
// standard output; standard error stays the test's.
run_result run_selftest(const std::vector<std::string>& environment) {
    run_result result{"", -1};
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) {
        ADD_FAILURE() << "pipe: " << errno;
        return result;
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    ::posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);

    std::vector<char*> envp;
    std::vector<std::string> owned = environment;
    for (std::string& variable : owned) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> command = ztime::testing::target_command(ZTIME_SELFTEST_PATH);
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string& path = command.front();

    pid_t child = 0;
    const int spawned =
        ::posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    if (spawned != 0) {
        ::close(pipe_ends[0]);
        ADD_FAILURE() << "posix_spawn " << path << ": " << spawned;
        return result;
    }
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(pipe_ends[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        result.output.append(chunk, std::size_t(got));
    }
    ::close(pipe_ends[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    return result;
}

const std::string BUNDLED_ZONES = ZTIME_SOURCE_DIR "/zoneinfo";

// The whole output on a correct engine with both zone files found.
const char* const PASSED_OUTPUT =
    "time_t 1357016400  expected 2013-01-01 00:00:00 EST\n"
    "                        got 2013-01-01 00:00:00 EST\n"
    "time_t 1362898799  expected 2013-03-10 01:59:59 EST\n"
    "                        got 2013-03-10 01:59:59 EST\n"
    "time_t 1362898800  expected 2013-03-10 03:00:00 EDT\n"
    "                        got 2013-03-10 03:00:00 EDT\n"
    "time_t 1372780800  expected 2013-07-02 12:00:00 EDT\n"
    "                        got 2013-07-02 12:00:00 EDT\n"
    "time_t 1383454800  expected 2013-11-03 01:00:00 EDT\n"
    "                        got 2013-11-03 01:00:00 EDT\n"
    "time_t 1383458400  expected 2013-11-03 01:00:00 EST\n"
    "                        got 2013-11-03 01:00:00 EST\n"
    "time_t 1388552399  expected 2013-12-31 23:59:59 EST\n"
    "                        got 2013-12-31 23:59:59 EST\n"
    "time_t 1362909599  expected 2013-03-10 01:59:59 PST\n"
    "                        got 2013-03-10 01:59:59 PST\n"
    "time_t 1362909600  expected 2013-03-10 03:00:00 PDT\n"
    "                        got 2013-03-10 03:00:00 PDT\n"
        "Test passed\n";

TEST(SelftestOutput, BundledZonesPass) {
    const run_result run = run_selftest({"TZDIR=" + BUNDLED_ZONES});
    EXPECT_EQ(run.output, PASSED_OUTPUT);
    EXPECT_EQ(run.exit_status, 0);
}

// TZDIR also decides when other variables would point elsewhere.
TEST(SelftestOutput, TzdirWinsOverZtdirAndTz) {
    const run_result bundled = run_selftest({"TZDIR=" + BUNDLED_ZONES});
    const run_result crowded =
        run_selftest({"ZTDIR=/nonexistent", "TZ=:Europe/Nowhere", "TZDIR=" + BUNDLED_ZONES});
    EXPECT_EQ(crowded.output, bundled.output);
    EXPECT_EQ(crowded.exit_status, 0);
}

// A scratch zone directory, removed again with whatever it holds.
struct scratch_directory {
    std::string path;
    scratch_directory() {
        std::string pattern = ::testing::TempDir() + "ztime-zones-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~scratch_directory() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

struct check_row {
    std::time_t instant;
    const char* expected;
    bool in_new_york;
};

const check_row CHECKS[] = {
    {1357016400, "2013-01-01 00:00:00 EST", true}, {1362898799, "2013-03-10 01:59:59 EST", true},
    {1362898800, "2013-03-10 03:00:00 EDT", true}, {1372780800, "2013-07-02 12:00:00 EDT", true},
    {1383454800, "2013-11-03 01:00:00 EDT", true}, {1383458400, "2013-11-03 01:00:00 EST", true},
    {1388552399, "2013-12-31 23:59:59 EST", true}, {1362909599, "2013-03-10 01:59:59 PST", false},
    {1362909600, "2013-03-10 03:00:00 PDT", false},
};

// The output when only some zones are found: a zone that is missing falls
// back to UTC, read with the built-in rules as "GMT", so each of its got
// lines is the UTC reading of the instant (from the host's gmtime_r here,
// apart from the engine) and fails.
std::string expected_output(bool new_york_found, bool los_angeles_found) {
    std::string expected;
    for (const check_row& row : CHECKS) {
        std::string got = row.expected;
        if (!(row.in_new_york ? new_york_found : los_angeles_found)) {
            std::tm utc{};
            char reading[32] = "";
            ::gmtime_r(&row.instant, &utc);
            std::strftime(reading, sizeof reading, "%Y-%m-%d %H:%M:%S", &utc);
            got = std::string(reading) + " GMT   FAIL";
        }
        expected += "time_t " + std::to_string(row.instant) + "  expected " + row.expected + "\n";
        expected += "                        got " + got + "\n";
    }
    return expected + (new_york_found && los_angeles_found ? "Test passed\n" : "Test FAILED\n");
}

// The builder below the literal text makes the same text when all is found.
TEST(SelftestOutput, ExpectedOutputBuilderMatchesTheLiteral) {
    EXPECT_EQ(expected_output(true, true), PASSED_OUTPUT);
}

// Without zone files every check fails, and the exit status says so.
TEST(SelftestOutput, NoZoneFilesFallBackToUtc) {
    const scratch_directory empty;
    ASSERT_FALSE(empty.path.empty());
    const run_result run = run_selftest({"TZDIR=" + empty.path});
    EXPECT_EQ(run.output, expected_output(false, false));
    EXPECT_EQ(run.exit_status, 1);
}

// New York missing, Los Angeles found: the second zone's passes do not
// undo the first zone's failures.
TEST(SelftestOutput, OneZoneMissingStillFails) {
    const scratch_directory zones;
    ASSERT_FALSE(zones.path.empty());
    std::filesystem::create_directory(zones.path + "/America");
    std::filesystem::copy_file(BUNDLED_ZONES + "/America/Los_Angeles",
                               zones.path + "/America/Los_Angeles");
    const run_result run = run_selftest({"TZDIR=" + zones.path});
    EXPECT_EQ(run.output, expected_output(false, true));
    EXPECT_EQ(run.exit_status, 1);
}

// The third situation, a putenv that fails ("putenv failed   FAIL" and the
// verdict), cannot be brought about from outside: the driver's settings are
// fixed texts named TZ, and ztime::putenv fails only for an empty or
// over-long name or when the host's setenv cannot store the value. Starving
// the child of memory would break it elsewhere first, and interposing a
// failing setenv would replace the platform layer rather than drive it, so
// no test provokes it.

}  // namespace

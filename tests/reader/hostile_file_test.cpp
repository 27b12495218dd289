// Zone "files" that are no zone files, or cannot be reached: FIFOs (with no
// writer, with a silent one), devices, directories, symbolic link loops,
// paths through a plain file, and files the caller may not read. Each is
// refused at once with its own reason; none is read, none blocks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "posix/posix_state.h"
#include "reader/load_context.h"
#include "support/tzif_writer.h"
#include "zone/zone_rules.h"

namespace {

using ztime::zone_load_result;
using ztime::zone_reason;
using ztime::zone_rules;
using ztime::testing::build_tzif;
using ztime::testing::scoped_zone_dir;
using ztime::testing::tzif_description;

// The load's result as the child process saw it, or how the child ended.
struct child_outcome {
    bool hung = false;     // the alarm ended it: the load blocked
    bool crashed = false;  // another signal, or an exit the load cannot give
    zone_load_result result{};
};

constexpr unsigned ALARM_SECONDS = 3;
constexpr int UNPRIVILEGED_ID = 65534;  // "nobody"
constexpr int SETUID_FAILED = 250;

// Loads path in a forked child that an alarm ends, so that a load that
// blocks fails the test instead of hanging it. The child reports the reason,
// whether the built-in image stood in, and why the file did not open. With
// unprivileged, a child running as root first becomes "nobody", so that a
// file of mode 000 is refused to it as it would be to any user.
child_outcome load_in_child(const std::string& path, bool unprivileged = false) {
    int report[2];
    if (::pipe(report) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        ::alarm(ALARM_SECONDS);
        if (unprivileged && ::geteuid() == 0 &&
            (::setgid(UNPRIVILEGED_ID) != 0 || ::setuid(UNPRIVILEGED_ID) != 0)) {
            ::_exit(SETUID_FAILED);
        }
        zone_rules rules{};
        const zone_load_result result = ztime::load_zone_file_explained(path.c_str(), &rules, 1);
        const ssize_t written = ::write(report[1], &result, sizeof result);
        ::_exit(written == ssize_t(sizeof result) ? 0 : 1);
    }
    ::close(report[1]);
    child_outcome outcome;
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
        outcome.hung = true;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == SETUID_FAILED) {
        ADD_FAILURE() << "the child could not become an unprivileged user";
        outcome.crashed = true;
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
               ::read(report[0], &outcome.result, sizeof outcome.result) !=
                   ssize_t(sizeof outcome.result)) {
        outcome.crashed = true;
    }
    ::close(report[0]);
    return outcome;
}

std::vector<unsigned char> small_zone() {
    tzif_description zone;
    zone.types = {{3600, 0, "ABC"}};
    return build_tzif(zone);
}

TEST(HostileZoneFile, RefusedAtOnceWithItsReason) {
    scoped_zone_dir zones;
    const std::string dir = zones.path();
    zones.write("Plain", small_zone());
    ASSERT_EQ(::mkfifo((dir + "/Fifo").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((dir + "/Silent_Fifo").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((dir + "/posixrules").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("Loop_B", (dir + "/Loop_A").c_str()), 0);
    ASSERT_EQ(::symlink("Loop_A", (dir + "/Loop_B").c_str()), 0);
    ASSERT_EQ(::symlink("Plain", (dir + "/Link").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", (dir + "/Device_Link").c_str()), 0);
    // A writer that holds the FIFO open and writes nothing: a blocking
    // read would wait on it for ever.
    const int socket_descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket_descriptor, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = dir + "/Socket";
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    ASSERT_EQ(::bind(socket_descriptor, reinterpret_cast<const sockaddr*>(&address),
                     sizeof address),
              0);
    const int silent_writer = ::open((dir + "/Silent_Fifo").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(silent_writer, 0);

    struct row {
        const char* name;
        std::string path;
        zone_reason reason;
    };
    const row rows[] = {
        {"a regular file", dir + "/Plain", zone_reason::loaded},
        {"a link to one", dir + "/Link", zone_reason::loaded},
        {"a FIFO without a writer", dir + "/Fifo", zone_reason::not_regular_file},
        {"a FIFO with a silent writer", dir + "/Silent_Fifo", zone_reason::not_regular_file},
        {"a character device", "/dev/null", zone_reason::not_regular_file},
        {"an endless device", "/dev/zero", zone_reason::not_regular_file},
        {"a link to a device", dir + "/Device_Link", zone_reason::not_regular_file},
        {"a socket", socket_path, zone_reason::not_regular_file},
        {"a directory", dir, zone_reason::not_regular_file},
        {"a missing file", dir + "/Missing", zone_reason::not_found},
        {"a plain file used as a directory", dir + "/Plain/Zone", zone_reason::not_found},
        {"a loop of symbolic links", dir + "/Loop_A", zone_reason::too_many_links},
        // Only a file that cannot be opened gives way to the built-in rules.
        {"a FIFO named posixrules", dir + "/posixrules", zone_reason::not_regular_file},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const child_outcome outcome = load_in_child(r.path);
        EXPECT_FALSE(outcome.hung) << "the load blocked";
        EXPECT_FALSE(outcome.crashed);
        if (outcome.hung || outcome.crashed) continue;
        EXPECT_EQ(outcome.result.reason, r.reason);
        EXPECT_EQ(outcome.result.used_builtin, 0);
    }
    ::close(silent_writer);
    ::close(socket_descriptor);
}

// As root a file of mode 000 is still readable, so the child gives up root
// first. The built-in "posixrules" stands in for one that cannot be opened,
// whatever the reason, and the reason is kept.
TEST(HostileZoneFile, PermissionDeniedIsToldApart) {
    scoped_zone_dir zones;
    const std::string dir = zones.path();
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    zones.write("Unreadable", small_zone());
    zones.write("Closed/Zone", small_zone());
    zones.write("Locked/posixrules", small_zone());
    ASSERT_EQ(::chmod((dir + "/Unreadable").c_str(), 0), 0);
    ASSERT_EQ(::chmod((dir + "/Closed").c_str(), 0), 0);
    ASSERT_EQ(::chmod((dir + "/Locked").c_str(), 0755), 0);
    ASSERT_EQ(::chmod((dir + "/Locked/posixrules").c_str(), 0), 0);

    struct row {
        const char* name;
        std::string path;
        zone_reason reason;
        int used_builtin;
        zone_reason open_failure;
    };
    const row rows[] = {
        {"a file of mode 000", dir + "/Unreadable", zone_reason::permission_denied, 0,
         zone_reason::loaded},
        {"a directory on the path of mode 000", dir + "/Closed/Zone",
         zone_reason::permission_denied, 0, zone_reason::loaded},
        {"posixrules of mode 000", dir + "/Locked/posixrules", zone_reason::loaded, 1,
         zone_reason::permission_denied},
        {"posixrules missing", dir + "/posixrules", zone_reason::loaded, 1,
         zone_reason::not_found},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const child_outcome outcome = load_in_child(r.path, true);
        EXPECT_FALSE(outcome.hung) << "the load blocked";
        EXPECT_FALSE(outcome.crashed);
        if (outcome.hung || outcome.crashed) continue;
        EXPECT_EQ(outcome.result.reason, r.reason);
        EXPECT_EQ(outcome.result.used_builtin, r.used_builtin);
        if (r.used_builtin) {
            EXPECT_EQ(outcome.result.open_failure, r.open_failure);
        }
    }
    // Put back, so that the fixture directory can be removed.
    ::chmod((dir + "/Closed").c_str(), 0755);
}

}  // namespace

// The platform layer: putenv and its change counter, and read_file with its
// /dev/env/ paths.
#include <gtest/gtest.h>

#include <stdlib.h>  // setenv, unsetenv

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/file.h"
#include "support/tzif_writer.h"
#include "ztime/ztime.h"

namespace {

// Defined first, so that it also holds when the binary is run whole.
TEST(Putenv, FirstRequestOfTheProcessMovesTheCounter) {
    if (ztime::env_change_count != 0) {
        GTEST_SKIP() << "an earlier request in this process has moved the counter";
    }
    ::unsetenv("ZTIME_TEST_NEVER_SET");
    EXPECT_EQ(ztime::putenv("ZTIME_TEST_NEVER_SET"), 0);  // changes nothing
    EXPECT_EQ(ztime::env_change_count, 1);
    EXPECT_EQ(ztime::putenv("ZTIME_TEST_NEVER_SET"), 0);
    EXPECT_EQ(ztime::env_change_count, 1);
}

TEST(Putenv, CounterMovesOnlyWhenAVariableChanges) {
    const char* saved = ::getenv("TZ");
    const std::string saved_tz = saved ? saved : "";
    ::unsetenv("TZ");
    ztime::putenv("ZTIME_TEST_NEVER_SET");  // past the first request

    struct step {
        const char* text;
        const char* value;  // TZ afterwards, null for unset
        int moves;
    };
    const step steps[] = {
        {"TZ", nullptr, 0},  // removing an unset variable
        {"TZ=x", "x", 1},
        {"TZ=x", "x", 0},    // the same text again
        {"TZ=:Europe/Paris", ":Europe/Paris", 1},
        {"TZ=", "", 1},      // set to the empty text, not removed
        {"TZ", nullptr, 1},
        {"TZ", nullptr, 0},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.text);
        const int before = ztime::env_change_count;
        EXPECT_EQ(ztime::putenv(s.text), 0);
        EXPECT_EQ(ztime::env_change_count - before, s.moves);
        const char* value = ztime::getenv("TZ");
        if (s.value) {
            ASSERT_NE(value, nullptr);
            EXPECT_STREQ(value, s.value);
        } else {
            EXPECT_EQ(value, nullptr);
        }
    }
    if (saved) ::setenv("TZ", saved_tz.c_str(), 1);
}

// The environment keeps its own copy: the caller's text may go.
TEST(Putenv, KeepsItsOwnCopyOfTheText) {
    std::string text = "ZTIME_TEST_COPY=first";
    ASSERT_EQ(ztime::putenv(text.c_str()), 0);
    text.assign(text.size(), '#');
    EXPECT_STREQ(ztime::getenv("ZTIME_TEST_COPY"), "first");
    ::unsetenv("ZTIME_TEST_COPY");
}

TEST(ReadFile, DevEnvPathsAndTheBuffer) {
    ztime::testing::scoped_zone_dir files;
    files.write("rest/file", {'h', 'e', 'l', 'l', 'o'});
    files.write("rest/empty", {});
    ::setenv("ZTIME_TEST_ROOT", files.path().c_str(), 1);
    ::unsetenv("ZTIME_TEST_UNSET");

    struct row {
        std::string path;
        std::size_t capacity;
        ztime::file_status status;
        std::string bytes;
    };
    const row rows[] = {
        {files.path() + "/rest/file", 16, ztime::file_status::ok, "hello"},
        {"/dev/env/ZTIME_TEST_ROOT/rest/file", 16, ztime::file_status::ok, "hello"},
        // An unset variable stands for nothing.
        {"/dev/env/ZTIME_TEST_UNSET" + files.path() + "/rest/file", 16, ztime::file_status::ok,
         "hello"},
        {"/dev/env/ZTIME_TEST_ROOT/rest/missing", 16, ztime::file_status::not_found, ""},
        {"/dev/env/ZTIME_TEST_ROOT", 16, ztime::file_status::not_regular, ""},  // a directory
        {"/dev/env/ZTIME_TEST_UNSET", 16, ztime::file_status::not_found, ""},  // the empty path
        {"", 16, ztime::file_status::not_found, ""},
        // A name no variable can have, and a value that makes too long a path.
        {"/dev/env/" + std::string(300, 'N') + "/rest/file", 16,
         ztime::file_status::path_too_long, ""},
        {"/dev/env/ZTIME_TEST_ROOT/" + std::string(4100, 'x'), 16,
         ztime::file_status::path_too_long, ""},
        {files.path() + "/rest/file", 3, ztime::file_status::ok, "hel"},  // the buffer is full
        {files.path() + "/rest/empty", 16, ztime::file_status::ok, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.path);
        std::vector<unsigned char> buffer(r.capacity, 0);
        std::size_t length = 99;
        EXPECT_EQ(ztime::read_file(r.path.c_str(), buffer.data(), r.capacity, &length), r.status);
        if (r.status == ztime::file_status::ok) {
            EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + long(length)), r.bytes);
        }
    }
    ::unsetenv("ZTIME_TEST_ROOT");
}

// The errno of a failed open names the status; tests/reader opens real files
// for most of them, but a test run as root cannot be denied a file.
TEST(ReadFile, OpenFailureStatusFromErrno) {
    struct row {
        int error_number;
        ztime::file_status status;
    };
    const row rows[] = {
        {ENOENT, ztime::file_status::not_found},
        {ENOTDIR, ztime::file_status::not_found},
        {EACCES, ztime::file_status::permission_denied},
        {EPERM, ztime::file_status::permission_denied},
        {ELOOP, ztime::file_status::too_many_links},
        {ENXIO, ztime::file_status::not_regular},  // a socket
        {ENODEV, ztime::file_status::not_regular},
        {ENAMETOOLONG, ztime::file_status::open_failed},
        {EMFILE, ztime::file_status::open_failed},
        {0, ztime::file_status::open_failed},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.error_number);
        EXPECT_EQ(ztime::open_failure_status(r.error_number), r.status);
    }
}

}  // namespace

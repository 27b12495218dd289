// load_zone_file from the file system: the zone directory and its cache, the
// path rules, the built-in "posixrules", the read limit, and real zone files.
#include <gtest/gtest.h>

#include <fcntl.h>      // open
#include <sched.h>      // unshare
#include <stdlib.h>     // setenv, unsetenv
#include <sys/mount.h>  // mount
#include <sys/stat.h>   // stat
#include <sys/wait.h>   // waitpid
#include <unistd.h>     // chdir, fork, getcwd

#include <cerrno>
#include <cstring>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "posix/posix_state.h"
#include "reader/load_context.h"
#include "reader/zone_directory.h"
#include "reader/zone_file.h"
#include "support/tzif_writer.h"
#include "zone/zone_rules.h"

namespace {

using ztime::footer_outcome;
using ztime::zone_load_result;
using ztime::zone_reason;
using ztime::zone_rules;
using ztime::testing::build_tzif;
using ztime::testing::layout_tzif;
using ztime::testing::scoped_zone_dir;
using ztime::testing::tzif_description;

using image_bytes = std::vector<unsigned char>;

// A version-1 zone with n transitions, so that the file a load found can be
// told from another by its transition count.
image_bytes zone_with(int n) {
    tzif_description zone;
    zone.types = {{-18000, 0, "EST"}, {-14400, 1, "EDT"}};
    for (int k = 0; k < n; ++k) zone.transitions.push_back({1000 * (k + 1), (k + 1) % 2});
    return build_tzif(zone);
}

// Sets TZDIR and ZTDIR for one test (null unsets) and puts them back after;
// each change starts a new run, so the zone directory is built from them.
class zone_environment {
public:
    zone_environment() : saved_tzdir_(current("TZDIR")), saved_ztdir_(current("ZTDIR")) {}
    ~zone_environment() {
        put("TZDIR", saved_tzdir_ ? saved_tzdir_->c_str() : nullptr);
        put("ZTDIR", saved_ztdir_ ? saved_ztdir_->c_str() : nullptr);
        ztime::start_new_run();
    }
    zone_environment(const zone_environment&) = delete;
    zone_environment& operator=(const zone_environment&) = delete;

    void set(const char* tzdir, const char* ztdir) {
        put("TZDIR", tzdir);
        put("ZTDIR", ztdir);
        ztime::start_new_run();
    }

    // Changes the variable without starting a new run.
    static void put(const char* name, const char* value) {
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }

private:
    static std::optional<std::string> current(const char* name) {
        const char* value = ::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    std::optional<std::string> saved_tzdir_;
    std::optional<std::string> saved_ztdir_;
};

// The path of the last top-level file load, from the engine's event sink.
std::string* last_path = nullptr;

void record_path(const ztime::zone_event& event) {
    if (event.kind == ztime::zone_event_kind::file_load && event.depth == 0) {
        *last_path = event.text ? event.text : "(null)";
    }
}

struct load_outcome {
    zone_load_result result;
    std::string path;
};

load_outcome load(const char* name, zone_rules* rules, int want_footer = 0) {
    std::string path = "(no event)";
    last_path = &path;
    ztime::zone_events = record_path;
    const zone_load_result result = ztime::load_zone_file_explained(name, rules, want_footer);
    ztime::zone_events = nullptr;
    last_path = nullptr;
    EXPECT_EQ(ztime::load_zone_file(name, rules, want_footer),
              result.reason == zone_reason::loaded ? 0 : -1);
    return {result, path};
}

// "$D" in text stands for the fixture directory.
std::string expand(const char* text, const std::string& directory) {
    std::string result = text;
    const std::size_t at = result.find("$D");
    if (at != std::string::npos) result.replace(at, 2, directory);
    return result;
}

// ---- The zone directory ---------------------------------------------------------------

// One row of the zone directory's rule: TZDIR and ZTDIR (null: unset, "$D"
// the fixture directory), the path the load of "Path_Zone" opens and what
// came of it. The fixture holds Path_Zone with 1 transition, zoneinfo/
// Path_Zone with 2, and cwd/Path_Zone with 3 in the current directory.
struct directory_row {
    const char* name;
    const char* tzdir;
    const char* ztdir;
    const char* path;
    zone_reason reason;
    int transitions;
};

struct directory_outcome {
    std::string path;
    zone_reason reason;
    int transitions;
};

// Loads "Path_Zone" under each row's variables from the fixture's current
// directory, in a new run each.
std::vector<directory_outcome> load_under(const std::vector<directory_row>& rows,
                                          const std::string& fixture) {
    std::vector<directory_outcome> outcomes;
    char saved_cwd[4096];
    if (::getcwd(saved_cwd, sizeof saved_cwd) == nullptr ||
        ::chdir((fixture + "/cwd").c_str()) != 0) {
        return outcomes;
    }
    for (const directory_row& r : rows) {
        zone_environment environment;
        const std::string tzdir = r.tzdir ? expand(r.tzdir, fixture) : "";
        const std::string ztdir = r.ztdir ? expand(r.ztdir, fixture) : "";
        environment.set(r.tzdir ? tzdir.c_str() : nullptr, r.ztdir ? ztdir.c_str() : nullptr);
        zone_rules rules{};
        const load_outcome outcome = load("Path_Zone", &rules);
        outcomes.push_back({outcome.path, outcome.result.reason,
                            outcome.result.reason == zone_reason::loaded
                                ? int(rules.transition_count)
                                : 0});
    }
    if (::chdir(saved_cwd) != 0) outcomes.clear();
    return outcomes;
}

void expect_outcomes(const std::vector<directory_row>& rows,
                     const std::vector<directory_outcome>& outcomes, const std::string& fixture) {
    ASSERT_EQ(outcomes.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(outcomes[i].path, expand(rows[i].path, fixture));
        EXPECT_EQ(outcomes[i].reason, rows[i].reason);
        EXPECT_EQ(outcomes[i].transitions, rows[i].transitions);
    }
}

class fixture_zones {
public:
    fixture_zones() {
        zones_.write("Path_Zone", zone_with(1));
        zones_.write("zoneinfo/Path_Zone", zone_with(2));
        zones_.write("cwd/Path_Zone", zone_with(3));
    }
    const std::string& path() const { return zones_.path(); }

private:
    scoped_zone_dir zones_;
};

bool system_directory_exists() {
    struct stat status;
    return ::stat(ztime::SYSTEM_ZONE_DIRECTORY, &status) == 0 && S_ISDIR(status.st_mode);
}

// With neither variable set, the rows that tell the system's directory from
// the current one; the rest hold wherever the test runs.
const std::vector<directory_row> with_system_directory = {
    {"neither: the system's directory, never the current one", nullptr, nullptr,
     "/usr/share/zoneinfo/Path_Zone", zone_reason::not_found, 0},
};
const std::vector<directory_row> without_system_directory = {
    {"neither, and no system directory: the current directory", nullptr, nullptr,
     ".//Path_Zone", zone_reason::loaded, 3},
    {"TZDIR still comes first", "$D", nullptr, "$D/Path_Zone", zone_reason::loaded, 1},
};

TEST(ZoneDirectory, FromTzdirElseZtdirElseTheSystemsElseTheCurrentDirectory) {
    std::vector<directory_row> rows = {
        {"TZDIR", "$D", nullptr, "$D/Path_Zone", zone_reason::loaded, 1},
        {"ZTDIR and its zoneinfo", nullptr, "$D", "$D/zoneinfo/Path_Zone", zone_reason::loaded, 2},
        {"TZDIR over ZTDIR", "$D", "$D/elsewhere", "$D/Path_Zone", zone_reason::loaded, 1},
        // An empty TZDIR is the root.
        {"empty TZDIR", "", "$D", "/Path_Zone", zone_reason::not_found, 0},
    };
    const std::vector<directory_row>& neither =
        system_directory_exists() ? with_system_directory : without_system_directory;
    rows.insert(rows.end(), neither.begin(), neither.end());
    fixture_zones zones;
    expect_outcomes(rows, load_under(rows, zones.path()), zones.path());
}

// Hides the system's zone directory from this process alone: a mount
// namespace of its own (in a user namespace of its own unless it may make
// one without), with an empty file system over /usr/share. Returns why
// not, or "" once the directory is gone.
std::string hide_system_directory() {
    auto write_text = [](const char* path, const std::string& text) {
        const int file = ::open(path, O_WRONLY);
        if (file < 0) return false;
        const bool written = ::write(file, text.data(), text.size()) == ssize_t(text.size());
        ::close(file);
        return written;
    };
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return std::string("no mount namespace: ") + std::strerror(errno);
        }
        if (!write_text("/proc/self/setgroups", "deny") ||
            !write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            return "the user namespace takes no identity map";
        }
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", "/usr/share", "tmpfs", 0, nullptr) != 0) {
        return std::string("no mount over /usr/share: ") + std::strerror(errno);
    }
    return system_directory_exists() ? "the system's zone directory is still there" : "";
}

// The current directory is taken only where no system directory exists:
// where one does, the rows run in a child process that no longer sees it.
TEST(ZoneDirectory, TheCurrentDirectoryOnlyWithoutTheSystems) {
    fixture_zones zones;
    if (!system_directory_exists()) {
        expect_outcomes(without_system_directory,
                        load_under(without_system_directory, zones.path()), zones.path());
        return;
    }
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        std::string text = hide_system_directory();
        if (text.empty()) {
            for (const directory_outcome& outcome :
                 load_under(without_system_directory, zones.path())) {
                text += outcome.path + "\t" + std::to_string(int(outcome.reason)) + "\t" +
                        std::to_string(outcome.transitions) + "\n";
            }
        } else {
            text = "skip\t" + text + "\n";
        }
        const bool written = ::write(report[1], text.data(), text.size()) == ssize_t(text.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(report[1]);
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, std::size_t(got));
    }
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    if (text.compare(0, 5, "skip\t") == 0) {
        GTEST_SKIP() << "cannot hide " << ztime::SYSTEM_ZONE_DIRECTORY << ": " << text.substr(5);
    }
    std::vector<directory_outcome> outcomes;
    std::size_t line_start = 0;
    for (std::size_t line_end; (line_end = text.find('\n', line_start)) != std::string::npos;
         line_start = line_end + 1) {
        const std::string line = text.substr(line_start, line_end - line_start);
        const std::size_t first_tab = line.find('\t');
        const std::size_t second_tab = line.find('\t', first_tab + 1);
        outcomes.push_back({line.substr(0, first_tab),
                            zone_reason(std::stoi(line.substr(first_tab + 1))),
                            std::stoi(line.substr(second_tab + 1))});
    }
    expect_outcomes(without_system_directory, outcomes, zones.path());
}

TEST(ZoneDirectory, BuiltOncePerRun) {
    scoped_zone_dir first;
    scoped_zone_dir second;
    first.write("Cached_Zone", zone_with(1));
    second.write("Cached_Zone", zone_with(2));
    zone_environment environment;
    environment.set(first.path().c_str(), nullptr);
    zone_rules rules{};

    // Built even though this load fails, then kept while TZDIR changes.
    EXPECT_EQ(load("Missing_Zone", &rules).result.reason, zone_reason::not_found);
    EXPECT_STREQ(ztime::zone_directory(), first.path().c_str());
    zone_environment::put("TZDIR", second.path().c_str());
    EXPECT_EQ(load("Cached_Zone", &rules).path, first.path() + "/Cached_Zone");
    EXPECT_EQ(rules.transition_count, 1);

    ztime::start_new_run();
    EXPECT_EQ(load("Cached_Zone", &rules).path, second.path() + "/Cached_Zone");
    EXPECT_EQ(rules.transition_count, 2);
}

// An empty TZDIR leaves the directory empty, so the next load looks again.
TEST(ZoneDirectory, EmptyTzdirIsLookedAtAgain) {
    scoped_zone_dir zones;
    zones.write("Again_Zone", zone_with(1));
    zone_environment environment;
    environment.set("", nullptr);
    zone_rules rules{};
    EXPECT_EQ(load("Again_Zone", &rules).path, "/Again_Zone");
    zone_environment::put("TZDIR", zones.path().c_str());
    const load_outcome outcome = load("Again_Zone", &rules);
    EXPECT_EQ(outcome.path, zones.path() + "/Again_Zone");
    EXPECT_EQ(outcome.result.reason, zone_reason::loaded);
}

// ---- Names used as they are -------------------------------------------------------------

TEST(ZoneFilePath, NamesTakenUnchangedOrJoined) {
    struct row {
        const char* name;
        const char* path;
        zone_reason reason;
    };
    // Every name below also exists inside the zone directory: a name that
    // should be used unchanged and was joined would load.
    const row rows[] = {
        {"$D/Plain_Zone", "$D/Plain_Zone", zone_reason::loaded},
        {":$D/Plain_Zone", "$D/Plain_Zone", zone_reason::loaded},
        {":Plain_Zone", "$D/Plain_Zone", zone_reason::loaded},
        {"\\Plain_Zone", "\\Plain_Zone", zone_reason::not_found},
        {"x:y", "x:y", zone_reason::not_found},
        {"c:Plain_Zone", "c:Plain_Zone", zone_reason::not_found},
        {"", "", zone_reason::not_found},
        {":", "", zone_reason::not_found},
        // Only one ':' is skipped: the second is part of the name.
        {"::Plain_Zone", "$D/:Plain_Zone", zone_reason::loaded},
        {"$D", "$D", zone_reason::not_regular_file},  // a directory is refused before a read
    };
    scoped_zone_dir zones;
    for (const char* name : {"Plain_Zone", "\\Plain_Zone", "x:y", "c:Plain_Zone", ":Plain_Zone"}) {
        zones.write(name, zone_with(1));
    }
    zone_environment environment;
    environment.set(zones.path().c_str(), nullptr);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        zone_rules rules{};
        const std::string name = expand(r.name, zones.path());
        const load_outcome outcome = load(name.c_str(), &rules);
        EXPECT_EQ(outcome.path, expand(r.path, zones.path()));
        EXPECT_EQ(outcome.result.reason, r.reason);
    }
}

// A zone directory of 200 characters joins a name of 59 (a path of 260) and
// refuses one of 60 without opening anything, "posixrules" included.
TEST(ZoneFilePath, JoinedPathOfAtMost260Characters) {
    scoped_zone_dir zones;
    const std::string directory =
        zones.path() + "/" + std::string(200 - zones.path().size() - 1, 'd');
    ASSERT_EQ(directory.size(), 200u);
    const std::string name_59(59, 'n');
    const std::string name_60(60, 'n');
    const std::string posixrules_59 = std::string(48, 's') + "/posixrules";
    const std::string posixrules_60 = std::string(49, 's') + "/posixrules";
    ASSERT_EQ(posixrules_59.size(), 59u);
    ztime::testing::write_zone_file(directory, name_59, zone_with(1));
    ztime::testing::write_zone_file(directory, name_60, zone_with(1));
    zone_environment environment;
    environment.set(directory.c_str(), nullptr);

    struct row {
        const std::string& name;
        zone_reason reason;
        int used_builtin;
    };
    const row rows[] = {
        {name_59, zone_reason::loaded, 0},
        {name_60, zone_reason::path_too_long, 0},
        {posixrules_59, zone_reason::loaded, 1},
        {posixrules_60, zone_reason::path_too_long, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name.size());
        zone_rules rules{};
        const load_outcome outcome = load(r.name.c_str(), &rules);
        EXPECT_EQ(outcome.result.reason, r.reason);
        EXPECT_EQ(outcome.result.used_builtin, r.used_builtin);
        if (r.reason == zone_reason::loaded) {
            EXPECT_EQ(outcome.path, directory + "/" + r.name);
            EXPECT_EQ(outcome.path.size(), std::size_t(ztime::ZONE_PATH_MAX));
        } else {
            EXPECT_EQ(outcome.path, r.name) << "reported unjoined: nothing was opened";
        }
    }
}

// The null name is the default local zone, "etc/localtime" under $ZTDIR,
// reached through the file layer's /dev/env/ paths.
TEST(ZoneFilePath, DefaultLocalZoneUnderZtdir) {
    scoped_zone_dir zones;
    zones.write("etc/localtime", zone_with(4));
    zone_environment environment;
    environment.set(nullptr, zones.path().c_str());
    zone_rules rules{};
    const load_outcome outcome = load(nullptr, &rules);
    EXPECT_EQ(outcome.path, "/dev/env/ZTDIR/etc/localtime");
    EXPECT_EQ(outcome.result.reason, zone_reason::loaded);
    EXPECT_EQ(rules.transition_count, 4);

    environment.set(nullptr, (zones.path() + "/etc").c_str());
    EXPECT_EQ(load(nullptr, &rules).result.reason, zone_reason::not_found);
}

// ---- The built-in "posixrules" ------------------------------------------------------------

void expect_builtin_rules(const zone_load_result& result, const zone_rules& rules) {
    EXPECT_EQ(result.reason, zone_reason::loaded);
    EXPECT_EQ(result.used_builtin, 1);
    EXPECT_EQ(result.footer, footer_outcome::absent);
    EXPECT_EQ(rules.transition_count, 137);
    EXPECT_EQ(rules.transition_times[0], 0u);
    EXPECT_STREQ(rules.abbrevs + rules.types[rules.transition_types[0]].abbrev_index, "EST");
    EXPECT_EQ(rules.transition_times[136], 2140668000u);
    EXPECT_EQ(rules.type_count, 4);
    EXPECT_EQ(rules.abbrev_length, 16);
    EXPECT_EQ(rules.leap_count, 0);
    EXPECT_EQ(rules.default_type, 1);
}

TEST(BuiltinPosixrulesLoad, StandsInForAMissingPosixrulesFile) {
    struct row {
        const char* name;
        int builtin;
    };
    const row rows[] = {
        {"posixrules", 1},
        {":posixrules", 1},
        {"sub/posixrules", 1},
        {"sub\\posixrules", 1},
        {"$D/posixrules", 1},
        {"x:posixrules", 1},
        {"PosixRules", 0},
        {"posixrules.bak", 0},
        {"sub/posixrules/", 0},
        {"xposixrules", 0},
    };
    scoped_zone_dir zones;
    zone_environment environment;
    environment.set(zones.path().c_str(), nullptr);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        zone_rules rules{};
        const load_outcome outcome = load(expand(r.name, zones.path()).c_str(), &rules, 1);
        if (r.builtin) {
            expect_builtin_rules(outcome.result, rules);
        } else {
            EXPECT_EQ(outcome.result.reason, zone_reason::not_found);
            EXPECT_EQ(outcome.result.used_builtin, 0);
        }
    }
}

TEST(BuiltinPosixrulesLoad, APosixrulesFileWins) {
    scoped_zone_dir zones;
    zones.write("posixrules", zone_with(5));
    zone_environment environment;
    environment.set(zones.path().c_str(), nullptr);
    zone_rules rules{};
    const load_outcome outcome = load("posixrules", &rules);
    EXPECT_EQ(outcome.result.reason, zone_reason::loaded);
    EXPECT_EQ(outcome.result.used_builtin, 0);
    EXPECT_EQ(rules.transition_count, 5);
}

// ---- The read limit -----------------------------------------------------------------------

// A version-2 zone of exactly size bytes whose footer ends the file: the
// length is made up of transitions from 1970 on (14 bytes, in both blocks)
// and before 1901 (9 bytes, in the 64-bit block only).
tzif_description zone_of_size(std::size_t size) {
    tzif_description zone;
    zone.version = '2';
    zone.types = {{-18000, 0, "EST"}, {-14400, 1, "EDT"}};
    zone.footer = "EST5EDT,M3.2.0,M11.1.0";
    const std::size_t bare = layout_tzif(zone).size;
    std::size_t early = 0;
    while ((size - bare - 9 * early) % 14 != 0) ++early;
    const std::size_t late = (size - bare - 9 * early) / 14;
    for (std::size_t k = 0; k < early; ++k) {
        zone.transitions.push_back({-3000000000LL + 1000 * std::int64_t(k), int(k % 2)});
    }
    for (std::size_t k = 0; k < late; ++k) {
        zone.transitions.push_back({1000 * std::int64_t(k + 1), int(k % 2)});
    }
    return zone;
}

TEST(ZoneFileRead, FileTakenUpToZoneReadMaxBytes) {
    struct row {
        std::size_t size;
        footer_outcome footer;
    };
    const row rows[] = {
        {ztime::ZONE_READ_MAX, footer_outcome::merged},
        {ztime::ZONE_READ_MAX + 1, footer_outcome::absent},  // the closing newline is not read
    };
    scoped_zone_dir zones;
    for (const row& r : rows) {
        SCOPED_TRACE(r.size);
        const image_bytes image = build_tzif(zone_of_size(r.size));
        ASSERT_EQ(image.size(), r.size);
        const std::string path = zones.write("Sized_" + std::to_string(r.size), image);
        zone_rules rules{};
        const zone_load_result result = ztime::load_zone_file_explained(path.c_str(), &rules, 1);
        EXPECT_EQ(result.reason, zone_reason::loaded);
        EXPECT_EQ(result.footer, r.footer);
    }
}

// What the read delivers is what the decoder checks: a file shorter than a
// header, or shorter than its counts ask for, is refused as such.
TEST(ZoneFileRead, ShortFilesAreRefused) {
    struct row {
        std::size_t length;
        zone_reason reason;
    };
    const row rows[] = {
        {0, zone_reason::too_short},
        {43, zone_reason::too_short},
        {44, zone_reason::data_short},
        {49, zone_reason::data_short},
        {50, zone_reason::loaded},
    };
    tzif_description zone;
    zone.types = {{0, 0, "", 0}};
    zone.designations = "";
    const image_bytes image = build_tzif(zone);
    ASSERT_EQ(image.size(), 50u);
    scoped_zone_dir zones;
    for (const row& r : rows) {
        SCOPED_TRACE(r.length);
        const std::string path = zones.write(
            "Short_" + std::to_string(r.length),
            image_bytes(image.begin(), image.begin() + long(r.length)));
        zone_rules rules{};
        EXPECT_EQ(ztime::load_zone_file_explained(path.c_str(), &rules, 1).reason, r.reason);
    }
}

// ---- Real zone files ------------------------------------------------------------------------

std::string abbrev_at(const zone_rules& rules, int transition) {
    return rules.abbrevs + rules.types[rules.transition_types[transition]].abbrev_index;
}

// Index of the transition at time, or -1.
int transition_at(const zone_rules& rules, ztime::time_t time) {
    for (int k = 0; k < rules.transition_count; ++k) {
        if (rules.transition_times[k] == time) return k;
    }
    return -1;
}

// The version-1 typecnt and transitions from 1970 on of the file at path,
// read apart from the engine; nullopt when the file is absent.
struct file_facts {
    int typecnt;
    int from_1970;
};
std::optional<file_facts> read_facts(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    const image_bytes image((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    auto be32 = [&image](std::size_t at) {
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < 4; ++i) bits = bits << 8 | image.at(at + i);
        return std::int32_t(bits);
    };
    file_facts facts{be32(36), 0};
    for (std::int32_t k = 0; k < be32(32); ++k) {
        facts.from_1970 += be32(44 + 4 * std::size_t(k)) >= 0;
    }
    return facts;
}

// With the footer the rules run on from the last version-1 transition in
// 2037 to 2105: two changes a year, through two more types.
TEST(RealZoneFiles, NewYorkCarriesItsRulesTo2105) {
    const std::string path = "/usr/share/zoneinfo/America/New_York";
    const std::optional<file_facts> facts = read_facts(path);
    if (!facts) GTEST_SKIP() << path << " is not installed";
    zone_rules rules{};
    const zone_load_result result = ztime::load_zone_file_explained(path.c_str(), &rules, 1);
    ASSERT_EQ(result.reason, zone_reason::loaded);
    ASSERT_EQ(result.footer, footer_outcome::merged);
    EXPECT_EQ(rules.type_count, facts->typecnt + 2);
    // The clean-up keeps the file's transitions from 1970 on and one at 0;
    // 2038 to 2105 add 136.
    const int kept = facts->from_1970 + 1;
    EXPECT_EQ(rules.transition_count, kept + 136);
    EXPECT_EQ(rules.transition_times[0], 0u);
    EXPECT_EQ(abbrev_at(rules, 0), "EST");

    struct row {
        ztime::time_t time;
        const char* abbrev;
        bool from_footer;
    };
    const row rows[] = {
        {1362898800, "EDT", false},  // 2013-03-10 07:00 UTC
        {2140668000, "EST", false},  // 2037-11-01 06:00 UTC, the last version-1 one
        {2152162800, "EDT", true},   // 2038-03-14 07:00 UTC
        {2172722400, "EST", true},   // 2038-11-07 06:00 UTC
        {4286498400, "EST", true},   // 2105-11-01 06:00 UTC, the last of all
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.time);
        const int k = transition_at(rules, r.time);
        ASSERT_GE(k, 0);
        EXPECT_EQ(abbrev_at(rules, k), r.abbrev);
        EXPECT_EQ(rules.transition_types[k] >= facts->typecnt, r.from_footer);
    }
    EXPECT_EQ(transition_at(rules, 2140668000), kept - 1);
    EXPECT_EQ(rules.transition_times[rules.transition_count - 1], 4286498400u);
}

// The bundled files through the zone directory, and the system's zones with
// more than ten types, each with its footer merged up to 2105.
TEST(RealZoneFiles, LoadWithTheirFooterMerged) {
    struct row {
        const char* directory;
        const char* name;
        ztime::time_t change_2013;
        const char* abbrev_2013;
        ztime::time_t last;
    };
    const row rows[] = {
        {ZTIME_SOURCE_DIR "/zoneinfo", "America/New_York", 1362898800, "EDT", 4286498400},
        {ZTIME_SOURCE_DIR "/zoneinfo", "America/Los_Angeles", 1362909600, "PDT", 4286509200},
        {"/usr/share/zoneinfo", "Europe/Paris", 1364691600, "CEST", 4285875600},
        {"/usr/share/zoneinfo", "Europe/Vilnius", 1364691600, "EEST", 4285875600},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::optional<file_facts> facts = read_facts(std::string(r.directory) + "/" + r.name);
        if (!facts) {
            std::printf("skipped %s/%s: not installed\n", r.directory, r.name);
            continue;
        }
        zone_environment environment;
        environment.set(r.directory, nullptr);
        zone_rules rules{};
        const zone_load_result result = ztime::load_zone_file_explained(r.name, &rules, 1);
        ASSERT_EQ(result.reason, zone_reason::loaded);
        EXPECT_EQ(result.footer, footer_outcome::merged);
        EXPECT_EQ(rules.type_count, facts->typecnt + 2);
        if (r.name[0] == 'E') {
            EXPECT_GT(facts->typecnt, 10) << "more types than the old limit of 10";
        }
        const int k = transition_at(rules, r.change_2013);
        ASSERT_GE(k, 0);
        EXPECT_EQ(abbrev_at(rules, k), r.abbrev_2013);
        EXPECT_EQ(rules.transition_times[rules.transition_count - 1], r.last);
    }
}

}  // namespace

// The host C library as an oracle for the system's compiled zones: for
// instants from 1970 to 2037 its localtime_r and ours agree on every field,
// the offset and the abbreviation, and our mktime inverts our reading; so
// they do from 1970 to 2106 on the slim form of every file, and after 2037
// on the files that keep explicit changes there.
#include <gtest/gtest.h>

#include <stdlib.h>  // setenv
#include <time.h>    // ::localtime_r, ::tzset, tm_gmtoff, tm_zone

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "helpers/readings.h"
#include "posix/posix_state.h"
#include "reader/abbreviations.h"
#include "reader/load_context.h"
#include "support/tzif_writer.h"
#include "zone/zone_rules.h"

namespace {

namespace fs = std::filesystem;

const std::string ZONEINFO = "/usr/share/zoneinfo";
// The last instant both sides hold in 32 signed bits: 2038-01-19 03:14:07.
constexpr ztime::time_t LAST_SIGNED_INSTANT = 2147483647;
constexpr ztime::time_t LAST_INSTANT = 4294967295u;

bool has_zoneinfo() { return fs::is_directory(ZONEINFO + "/America"); }

// TZ for both libraries, each made to read it now.
void select_zone(const std::string& path) {
    ASSERT_EQ(ztime::putenv(("TZ=:" + path).c_str()), 0);
    ztime::tzset();
    ::tzset();
}

// A file's transition times from 1970 to 2106, read apart from the engine:
// those of the version-1 block and those of the 64-bit block (empty for a
// version-1 file). A fat file has the same in both.
struct zone_file_times {
    std::vector<ztime::time_t> version_one;
    std::vector<ztime::time_t> sixty_four_bit;
};

zone_file_times read_transition_times(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> image((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    zone_file_times times;
    auto number = [&image](std::size_t at, int size) {
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i) value = value << 8 | image.at(at + std::size_t(i));
        return size == 4 ? std::int64_t(std::int32_t(value)) : std::int64_t(value);
    };
    // Reads the block whose header is at `header`; returns where it ends.
    auto read_block = [&](std::size_t header, int time_size, std::vector<ztime::time_t>* out) {
        const std::size_t count = std::size_t(number(header + 32, 4));
        for (std::size_t k = 0; k < count; ++k) {
            const std::int64_t time = number(header + 44 + k * std::size_t(time_size), time_size);
            if (time >= 0 && time <= LAST_INSTANT) out->push_back(ztime::time_t(time));
        }
        std::size_t end = header + 44;
        const int sizes[] = {1, 1, time_size + 4, time_size + 1, 6, 1};  // isut ... char
        for (int field = 0; field < 6; ++field) {
            end += std::size_t(number(header + 20 + 4 * std::size_t(field), 4)) *
                   std::size_t(sizes[field]);
        }
        return end;
    };
    if (image.size() < 44 || std::memcmp(image.data(), "TZif", 4) != 0) return times;
    const std::size_t second_header = read_block(0, 4, &times.version_one);
    if (image[4] >= '2') read_block(second_header, 8, &times.sixty_four_bit);
    return times;
}

bool is_tzif(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    char magic[4];
    return file.read(magic, 4) && std::memcmp(magic, "TZif", 4) == 0;
}

// What differs between our reading of an instant and the host's; empty when
// nothing does.
struct comparison {
    ztime::tm ours;
    std::tm host;
    std::string differences;
};

comparison compare_with_host(ztime::time_t instant) {
    comparison c{};
    EXPECT_EQ(ztime::localtime_r(&instant, &c.ours), &c.ours);
    const std::time_t host_instant = std::time_t(instant);
    EXPECT_NE(::localtime_r(&host_instant, &c.host), nullptr);
    std::string& d = c.differences;
    auto field = [&d](const char* name, long ours, long host) {
        if (ours != host) {
            d += std::string(" ") + name + " " + std::to_string(ours) + " (host " +
                 std::to_string(host) + ")";
        }
    };
    field("tm_sec", c.ours.tm_sec, c.host.tm_sec);
    field("tm_min", c.ours.tm_min, c.host.tm_min);
    field("tm_hour", c.ours.tm_hour, c.host.tm_hour);
    field("tm_mday", c.ours.tm_mday, c.host.tm_mday);
    field("tm_mon", c.ours.tm_mon, c.host.tm_mon);
    field("tm_year", c.ours.tm_year, c.host.tm_year);
    field("tm_wday", c.ours.tm_wday, c.host.tm_wday);
    field("tm_yday", c.ours.tm_yday, c.host.tm_yday);
    field("tm_isdst", c.ours.tm_isdst, c.host.tm_isdst);
    field("offset", c.ours.tm_utc_offset, c.host.tm_gmtoff);
    const std::string our_name = c.ours.tm_zone_name ? c.ours.tm_zone_name : "(null)";
    const std::string host_name = c.host.tm_zone ? c.host.tm_zone : "(null)";
    if (our_name != host_name) d += " zone " + our_name + " (host " + host_name + ")";
    return c;
}

// ---- What mktime should give back ---------------------------------------------

bool same_reading(const ztime::tm& a, const ztime::tm& b) {
    return ztime::testing::reading_of(a) == ztime::testing::reading_of(b);
}

// The bisection of the search, with the readings it compares modelled:
// u1 and u2 are the two instants of one reading on either side of a change
// that turns the clock back at jump. A probe below u1 or in [jump, u2) sees
// an earlier reading, one in (u1, jump) or above u2 a later one, so the
// search closes in on u1 or u2 as the first probe inside [u1, u2] falls.
ztime::time_t bisection_match(ztime::time_t u1, ztime::time_t jump, ztime::time_t u2) {
    ztime::time_t lo = 0;
    ztime::time_t hi = 4294967295u;
    for (;;) {
        ztime::time_t probe = std::min(hi, std::max(lo, lo / 2 + hi / 2));
        if (probe == u1 || probe == u2) return probe;
        const bool later = (probe > u1 && probe < jump) || probe > u2;
        if (probe == lo) {
            probe = ++lo;
        } else if (probe == hi) {
            probe = --hi;
        }
        if (later) {
            hi = probe;
        } else {
            lo = probe;
        }
    }
}

// What mktime of the reading of instant returns under local_rules: the
// instant itself, unless the same reading also belongs to another instant
// with the same daylight flag, where no flag can choose and the search takes
// the one it meets first.
ztime::time_t expected_mktime(ztime::time_t instant, const ztime::tm& reading,
                              std::string* why) {
    const ztime::zone_rules& rules = ztime::local_rules;
    std::vector<ztime::time_t> others;
    for (int k = 0; k < rules.type_count; ++k) {
        const std::int64_t other = std::int64_t(instant) + reading.tm_utc_offset -
                                   rules.types[k].utc_offset;
        if (other == instant || other < 0 || other > 4294967295) continue;
        const ztime::time_t candidate = ztime::time_t(other);
        ztime::tm other_reading;
        ztime::localtime_r(&candidate, &other_reading);
        if (same_reading(other_reading, reading) &&
            std::find(others.begin(), others.end(), candidate) == others.end()) {
            if (other_reading.tm_isdst == reading.tm_isdst) others.push_back(candidate);
        }
    }
    if (others.empty()) return instant;
    EXPECT_EQ(others.size(), 1u) << "a reading with three instants at " << instant;
    const ztime::time_t u1 = std::min(instant, others[0]);
    const ztime::time_t u2 = std::max(instant, others[0]);
    const ztime::time_t* end = rules.transition_times + rules.transition_count;
    const ztime::time_t* jump = std::upper_bound(rules.transition_times, end, u1);
    if (jump == end || *jump > u2) {
        ADD_FAILURE() << "no change between " << u1 << " and " << u2;
        return instant;
    }
    *why = "repeated reading, same flag, instants " + std::to_string(u1) + " and " +
           std::to_string(u2);
    return bisection_match(u1, *jump, u2);
}

// mktime of a copy of our reading of instant; on a mismatch the reason.
// Counts the readings that two instants with one flag share.
std::string check_mktime(ztime::time_t instant, const ztime::tm& reading,
                         int* same_flag_repeats = nullptr) {
    std::string why;
    const ztime::time_t expected = expected_mktime(instant, reading, &why);
    if (same_flag_repeats != nullptr && !why.empty()) ++*same_flag_repeats;
    ztime::tm record = reading;
    const ztime::time_t found = ztime::mktime(&record);
    if (found == expected) return "";
    return "mktime gave " + std::to_string(found) + ", want " + std::to_string(expected) + " " +
           why;
}

// Instants from first to last to look at in the zone selected from a file:
// every change in either block and in the rule set (the footer's too) and
// the seconds on either side, every leap second of the rules and the
// seconds around it, and a spread of random instants.
std::vector<ztime::time_t> instants_to_check(const zone_file_times& times, std::mt19937& random,
                                             int random_count,
                                             ztime::time_t first = 0,
                                             ztime::time_t last = LAST_SIGNED_INSTANT) {
    std::vector<ztime::time_t> centres = times.version_one;
    centres.insert(centres.end(), times.sixty_four_bit.begin(), times.sixty_four_bit.end());
    const ztime::zone_rules& rules = ztime::local_rules;
    centres.insert(centres.end(), rules.transition_times,
                   rules.transition_times + rules.transition_count);
    for (int i = 0; i < rules.leap_count; ++i) centres.push_back(rules.leaps[i].leap_time);
    std::sort(centres.begin(), centres.end());
    centres.erase(std::unique(centres.begin(), centres.end()), centres.end());
    std::vector<ztime::time_t> instants;
    for (ztime::time_t centre : centres) {
        if (centre < first || centre > last - 1) continue;
        if (centre > 0) instants.push_back(centre - 1);
        instants.push_back(centre);
        instants.push_back(centre + 1);
    }
    std::uniform_int_distribution<ztime::time_t> any_instant(first, last);
    for (int i = 0; i < random_count; ++i) instants.push_back(any_instant(random));
    return instants;
}

// ---- Chosen zones -----------------------------------------------------------------

// Zones with daylight saving both sides of the equator, half-hour and
// quarter-hour offsets, a half-hour daylight shift, a skipped day, changes
// of the standard offset and a zone that gave up daylight saving.
TEST(HostAgreement, ChosenZonesAtEveryChangeAndInBetween) {
    if (!has_zoneinfo()) GTEST_SKIP() << ZONEINFO << " is not installed";
    const char* const zones[] = {
        "America/New_York", "America/Los_Angeles", "Europe/London",   "Europe/Moscow",
        "Australia/Lord_Howe", "Asia/Kathmandu",   "Pacific/Apia",    "America/Sao_Paulo",
    };
    std::mt19937 random(20130310);
    int same_flag_repeats = 0;
    for (const char* zone : zones) {
        SCOPED_TRACE(zone);
        const std::string path = ZONEINFO + "/" + zone;
        select_zone(path);
        const zone_file_times times = read_transition_times(path);
        ASSERT_FALSE(times.version_one.empty()) << "no version-1 changes since 1970";
        for (ztime::time_t instant : instants_to_check(times, random, 500)) {
            const comparison c = compare_with_host(instant);
            EXPECT_EQ(c.differences, "") << "instant " << instant;
            EXPECT_EQ(check_mktime(instant, c.ours, &same_flag_repeats), "")
                << "instant " << instant;
        }
    }
    // London's end of British Standard Time in 1971 and Moscow's changes of
    // 2011 and 2014 turn the clock back between two standard-time types.
    EXPECT_GT(same_flag_repeats, 0);
}

// A reading of 23:59:60 on the day of an inserted second, as the host has
// it, and mktime gives the inserted second back.
TEST(HostAgreement, LeapSecondsOfTheRightZones) {
    if (!fs::exists(ZONEINFO + "/right/UTC")) GTEST_SKIP() << "no right/ zones installed";
    struct row {
        const char* zone;
        ztime::time_t instant;
        const char* reading;
    };
    const row rows[] = {
        {"right/UTC", 78796799, "1972-06-30 23:59:59"},
        {"right/UTC", 78796800, "1972-06-30 23:59:60"},
        {"right/UTC", 78796801, "1972-07-01 00:00:00"},
        {"right/UTC", 1483228825, "2016-12-31 23:59:59"},
        {"right/UTC", 1483228826, "2016-12-31 23:59:60"},
        {"right/UTC", 1483228827, "2017-01-01 00:00:00"},
        {"right/America/New_York", 1483228826, "2016-12-31 18:59:60"},
        {"right/Asia/Kathmandu", 1483228826, "2017-01-01 05:44:60"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.zone) + " " + r.reading);
        select_zone(ZONEINFO + "/" + r.zone);
        const comparison c = compare_with_host(r.instant);
        EXPECT_EQ(ztime::testing::reading_of(c.ours), r.reading);
        EXPECT_EQ(c.differences, "");
        EXPECT_EQ(check_mktime(r.instant, c.ours), "");
    }
    select_zone(ZONEINFO + "/right/UTC");
    ASSERT_EQ(ztime::local_rules.leap_count, 27);
    for (int i = 0; i < ztime::local_rules.leap_count; ++i) {
        const ztime::time_t leap_time = ztime::local_rules.leaps[i].leap_time;
        for (ztime::time_t instant = leap_time - 2; instant != leap_time + 3; ++instant) {
            const comparison c = compare_with_host(instant);
            EXPECT_EQ(c.differences, "") << "instant " << instant;
            EXPECT_EQ(check_mktime(instant, c.ours), "") << "instant " << instant;
        }
    }
}

// ---- Every zone file --------------------------------------------------------------

// Where we differ from the host by design. Each cause is a choice of the
// engine, recognised from the file or from the difference itself.
const char* const REFUSED_FILE =
    "the reader refuses the file (a count beyond the record's limits) and reads UTC";
const char* const CLEANED_ABBREVIATION =
    "the abbreviation is cleaned when published: bytes other than letters, digits, space, "
    "':', '+', '-', '.' and '_' become '_', and it is cut after 16";

std::string published(std::string abbreviation) {
    for (char& c : abbreviation) {
        const bool kept = std::isalnum(static_cast<unsigned char>(c)) != 0 ||
                          std::strchr(" :+-._", c) != nullptr;
        if (!kept) c = '_';
    }
    if (abbreviation.size() > std::size_t(ztime::MAX_PUBLISHED_ABBREV)) {
        abbreviation.resize(std::size_t(ztime::MAX_PUBLISHED_ABBREV));
    }
    return abbreviation;
}

struct tally {
    int instants = 0;
    int differing = 0;  // readings that differ from the host's, for whatever cause
    std::map<std::string, int> by_cause;
    std::map<std::string, int> unexplained;  // by file
    std::vector<std::string> examples;       // the first few unexplained
};

void walk_zone_file(const std::string& path, std::mt19937& random, int random_count,
                    tally* result, ztime::time_t first = 0,
                    ztime::time_t last = LAST_SIGNED_INSTANT) {
    static ztime::zone_rules scratch;
    const bool refused = ztime::load_zone_file_explained(path.c_str(), &scratch, 1).reason !=
                         ztime::zone_reason::loaded;
    const zone_file_times times = read_transition_times(path);
    select_zone(path);
    for (ztime::time_t instant : instants_to_check(times, random, random_count, first, last)) {
        ++result->instants;
        const comparison c = compare_with_host(instant);
        const char* cause = nullptr;
        std::string problem = c.differences;
        if (!problem.empty()) ++result->differing;
        if (problem.empty()) {
            problem = check_mktime(instant, c.ours);
        } else if (refused) {
            cause = REFUSED_FILE;
        } else if (problem.rfind(" zone ", 0) == 0 && c.host.tm_zone != nullptr &&
                   c.ours.tm_zone_name != nullptr &&
                   published(c.host.tm_zone) == c.ours.tm_zone_name) {
            cause = CLEANED_ABBREVIATION;
        }
        if (problem.empty()) continue;
        if (cause != nullptr) {
            ++result->by_cause[cause];
            continue;
        }
        if (++result->unexplained[path] <= 2 && result->examples.size() < 40) {
            result->examples.push_back(path + " instant " + std::to_string(instant) + ":" +
                                       problem);
        }
    }
}

void expect_all_explained(const tally& result) {
    for (const std::string& example : result.examples) ADD_FAILURE() << example;
    for (const auto& [path, count] : result.unexplained) {
        ADD_FAILURE() << path << ": " << count << " unexplained differences";
    }
}

// Every TZif file under the zone directory, right/ included (a link is the
// file it names, so links are not walked again).
TEST(HostAgreement, EveryZoneFileOfTheSystem) {
    if (!has_zoneinfo()) GTEST_SKIP() << ZONEINFO << " is not installed";
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(ZONEINFO)) {
        if (!entry.is_symlink() && entry.is_regular_file() && is_tzif(entry.path())) {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 300u);
    std::mt19937 random(1893456000);
    tally result;
    for (const std::string& path : files) walk_zone_file(path, random, 100, &result);
    std::printf("%zu zone files, %d instants; differences by design:\n", files.size(),
                result.instants);
    for (const char* cause : {REFUSED_FILE, CLEANED_ABBREVIATION}) {
        const auto found = result.by_cause.find(cause);
        std::printf("  %6d  %s\n", found == result.by_cause.end() ? 0 : found->second, cause);
    }
    EXPECT_GT(result.instants, 50000);
    expect_all_explained(result);
}

std::vector<unsigned char> file_bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
}

// Every version-2 or later file of the system in slim form, written here
// from the fat file (its second header, 64-bit block and footer after a
// minimal version-1 block), read by both libraries from 1970 to 2106.
TEST(HostAgreement, EveryZoneFileOfTheSystemInSlimForm) {
    if (!has_zoneinfo()) GTEST_SKIP() << ZONEINFO << " is not installed";
    ztime::testing::scoped_zone_dir zones;
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(ZONEINFO)) {
        if (entry.is_symlink() || !entry.is_regular_file() || !is_tzif(entry.path())) continue;
        const std::vector<unsigned char> image = file_bytes(entry.path().string());
        if (image.size() < 44 || image[4] < '2') continue;
        const std::string name = fs::relative(entry.path(), ZONEINFO).string();
        files.push_back(zones.write(name, ztime::testing::slim_form(image)));
    }
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 300u);
    std::mt19937 random(2106);
    tally result;
    for (const std::string& path : files) {
        walk_zone_file(path, random, 100, &result, 0, LAST_INSTANT);
    }
    std::printf("%zu slim zone files, %d instants, %d readings differ from the host's\n",
                files.size(), result.instants, result.differing);
    EXPECT_GT(result.instants, 100000);
    expect_all_explained(result);
}

// Zones whose 64-bit block keeps explicit changes after 2037 (Morocco's
// yearly Ramadan change, Palestine's), read from their fat files.
TEST(HostAgreement, ExplicitChangesAfter2037) {
    if (!has_zoneinfo()) GTEST_SKIP() << ZONEINFO << " is not installed";
    std::mt19937 random(2087);
    tally result;
    for (const char* zone : {"Asia/Gaza", "Asia/Hebron", "Africa/Casablanca", "Africa/El_Aaiun"}) {
        SCOPED_TRACE(zone);
        const std::string path = ZONEINFO + "/" + zone;
        if (!fs::exists(path)) continue;
        const zone_file_times times = read_transition_times(path);
        EXPECT_GT(std::count_if(times.sixty_four_bit.begin(), times.sixty_four_bit.end(),
                                [](ztime::time_t t) { return t > LAST_SIGNED_INSTANT; }),
                  0);
        walk_zone_file(path, random, 500, &result, LAST_SIGNED_INSTANT + 1, LAST_INSTANT);
    }
    std::printf("%d instants after 2037, %d readings differ from the host's\n", result.instants,
                result.differing);
    EXPECT_GT(result.instants, 0);
    expect_all_explained(result);
}

// Each cause recognised on a fixture made to show it, so that the walk
// above would tell these differences from faults on a system whose data
// has them.
TEST(HostAgreement, DifferencesByDesignAreRecognised) {
    using ztime::testing::tzif_description;
    tzif_description unclean;
    unclean.types = {{3600, 0, "A*B"}, {7200, 1, "ABCDEFGHIJKLMNOPQRST"}};
    unclean.transitions = {{100000000, 1}, {200000000, 0}};

    tzif_description too_many;
    too_many.types = {{3600, 0, "AAA"}, {7200, 1, "BBB"}};
    for (int k = 0; k <= ztime::MAX_TRANSITIONS; ++k) {
        too_many.transitions.push_back({100000000 + 100000 * std::int64_t(k), k % 2});
    }

    // Daylight saving from 1990 only, the footer's rule after it; the
    // version-1 block holds only the standard type. A reader of that block
    // alone would put the footer's rule in force from 1970.
    tzif_description history;
    history.version = '2';
    history.types = {{-18000, 0, "EST"}, {-14400, 1, "EDT"}};
    history.transitions = {{637138800, 1}, {657698400, 0}};
    history.footer = "EST5EDT,M3.2.0,M11.1.0";
    tzif_description slim_start = history;
    slim_start.types = {{-18000, 0, "EST"}};
    slim_start.transitions.clear();
    std::vector<unsigned char> slim = ztime::testing::build_tzif(slim_start);
    slim.resize(ztime::testing::layout_tzif(slim_start).v1.end);
    const std::vector<unsigned char> full = ztime::testing::build_tzif(history);
    const std::size_t second_header = ztime::testing::layout_tzif(history).v2->header;
    slim.insert(slim.end(), full.begin() + std::ptrdiff_t(second_header), full.end());

    ztime::testing::scoped_zone_dir zones;
    struct row {
        const char* name;
        std::vector<unsigned char> image;
        const char* cause;  // null: no difference at all
    };
    const row rows[] = {
        {"Unclean", ztime::testing::build_tzif(unclean), CLEANED_ABBREVIATION},
        {"TooMany", ztime::testing::build_tzif(too_many), REFUSED_FILE},
        {"Slim", slim, nullptr},
    };
    std::mt19937 random(7);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        tally result;
        walk_zone_file(zones.write(r.name, r.image), random, 200, &result, 0, LAST_INSTANT);
        if (r.cause == nullptr) {
            EXPECT_EQ(result.differing, 0);
            EXPECT_TRUE(result.by_cause.empty());
        } else {
            EXPECT_GT(result.by_cause[r.cause], 0);
            EXPECT_EQ(result.by_cause.size(), 1u);
        }
        expect_all_explained(result);
    }
}

}  // namespace

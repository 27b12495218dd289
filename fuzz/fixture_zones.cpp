#include "fixture_zones.h"

#include <stdlib.h>  // setenv

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/environment.h"
#include "posix/posix_state.h"
#include "reader/builtin_posixrules.h"
#include "reader/load_context.h"
#include "zone/zone_rules.h"

namespace ztime::fuzz {

namespace {

using ztime::testing::tzif_description;
using ztime::testing::tzif_leap;
using ztime::testing::tzif_transition;
using ztime::testing::tzif_type;

// The first five leap seconds, as a "right/" zone file lists them.
const std::vector<tzif_leap> LEAP_SECONDS = {
    {78796800, 1}, {94694401, 2}, {126230402, 3}, {157766403, 4}, {189302404, 5},
};

constexpr char EXEMPT_ABBREV[] = "Local time zone must be set--see zic manual page";

// The built-in New York rules as a description, so the fixture has real
// transitions without a second copy of them.
tzif_description new_york_rules() {
    zone_rules rules{};
    if (load_zone_image(builtin_posixrules, BUILTIN_POSIXRULES_SIZE, &rules, 0).reason !=
        zone_reason::loaded) {
        std::fputs("the built-in posixrules image does not load\n", stderr);
        std::abort();
    }
    tzif_description zone;
    for (int t = 0; t < rules.type_count; ++t) {
        const local_time_type& type = rules.types[t];
        zone.types.push_back({type.utc_offset, type.is_dst, rules.abbrevs + type.abbrev_index});
    }
    for (int k = 0; k < rules.transition_count; ++k) {
        zone.transitions.push_back({rules.transition_times[k], rules.transition_types[k]});
    }
    return zone;
}

tzif_description fixed_offset(std::int32_t utc_offset, const char* abbrev) {
    tzif_description zone;
    zone.version = '2';
    zone.types = {{utc_offset, 0, abbrev}};
    return zone;
}

tzif_description southern() {
    tzif_description zone;
    zone.version = '2';
    zone.types = {{36292, 0, "LMT"}, {39600, 1, "AEDT"}, {36000, 0, "AEST"}};
    zone.transitions.push_back({-2364113092, 2});  // before 1970: only in the 64-bit block
    zone.transitions.push_back({-1672567140, 1});
    zone.transitions.push_back({-1665392400, 2});
    for (std::int64_t year = 0; year < 10; ++year) {
        std::int64_t year_start = 31536000 + year * 31557600;
        zone.transitions.push_back({year_start + 275 * 86400 - 36000 + 7200, 1});
        zone.transitions.push_back({year_start + 365 * 86400 + 90 * 86400 - 39600 + 10800, 2});
    }
    zone.is_std = {0, 1, 1};
    zone.is_ut = {0, 0, 1};
    zone.footer = "AEST-10AEDT,M10.1.0,M4.1.0/3";
    return zone;
}

tzif_description version_1() {
    tzif_description zone;
    zone.types = {{-17762, 0, "LMT"}, {-14400, 1, "EDT"}, {-18000, 0, "EST"}};
    zone.transitions = {{-1633280400, 1}, {-1615140000, 2}, {-1601830800, 1}, {-1583690400, 2},
                        {9972000, 1},     {25693200, 2},    {41421600, 1},    {57747600, 2}};
    zone.is_std = {0, 0, 1};
    zone.is_ut = {0, 0, 1};
    return zone;
}

// 255 types leave no room for the footer's two.
tzif_description many_types() {
    tzif_description zone;
    zone.version = '2';
    for (int t = 0; t < 255; ++t) {
        zone.types.push_back({-18000 + 60 * t, t % 3 == 1 ? 1 : 0, t % 3 == 1 ? "D" : "S"});
        zone.transitions.push_back({std::int64_t(t) * 1000000, t});
    }
    zone.footer = "EST5EDT,M3.2.0,M11.1.0";
    return zone;
}

// Many types of distinct offsets a few seconds to hours apart, both flags,
// transitions crowded into two days and spread over the range, and leap
// records that correct nothing or a few seconds at a time: mktime's retry
// between types and its daylight hunt over many pairs, against the literal
// search (kept to 24 types, 128 pairs of flags, as the literal search costs
// the fourth power).
tzif_description crowded_types(bool correcting) {
    tzif_description zone;
    zone.version = '2';
    for (int t = 0; t < 24; ++t) {
        zone.types.push_back({(t * 7919) % 20000 - 10000 + t, t % 3 == 1 ? 1 : 0, ""});
    }
    for (int k = 0; k < 120; ++k) {
        const std::int64_t when = k < 80 ? 1362898800 + k * 2161 : std::int64_t(k - 79) * 100000000;
        zone.transitions.push_back({when, (k * 13) % 24});
    }
    std::sort(zone.transitions.begin(), zone.transitions.end(),
              [](const auto& a, const auto& b) { return a.time < b.time; });
    for (int k = 0; k < 20; ++k) {
        zone.leaps.push_back({78796800 + std::int64_t(k) * 31536000 + (k % 3) * 86400,
                              correcting ? k + 1 : 0});
    }
    return zone;
}

// The one abbreviation publication never cuts, and a second type whose
// abbreviation begins inside it and is cut.
tzif_description exempt_abbrev() {
    tzif_description zone;
    zone.designations = std::string(EXEMPT_ABBREV) + '\0';
    zone.types = {{0, 0, EXEMPT_ABBREV}, {3600, 1, "", 6}};
    zone.transitions = {{100000000, 1}, {200000000, 0}};
    return zone;
}

// Abbreviations too long to publish whole and with bytes outside the
// allowed set, in the file and in the footer.
tzif_description unclean_abbrevs() {
    tzif_description zone;
    zone.version = '2';
    zone.types = {{7200, 0, "Very-Long-Abbrev-Text"}, {10800, 1, "A#B\xe9"}};
    zone.transitions = {{300000000, 1}, {310000000, 0}};
    zone.footer = "<Very-Long-Abbrev-Text>-2<A#B>,M3.5.0,M10.5.0/3";
    return zone;
}

const std::string& make_dir(bool with_zones) {
    static ztime::testing::scoped_zone_dir directory;
    if (with_zones) {
        for (const fixture_zone& zone : fixture_zones()) {
            directory.write(zone.name, ztime::testing::build_tzif(zone.description));
        }
    }
    ::setenv("TZDIR", directory.path().c_str(), 1);
    start_new_run();
    return directory.path();
}

}  // namespace

std::vector<fixture_zone> fixture_zones() {
    tzif_description posixrules = new_york_rules();
    posixrules.version = '2';
    posixrules.leaps = LEAP_SECONDS;
    posixrules.footer = "EST5EDT,M3.2.0,M11.1.0";

    tzif_description gmt = fixed_offset(0, "GMT");
    gmt.leaps = LEAP_SECONDS;
    gmt.footer = "GMT0";

    tzif_description tokyo = fixed_offset(32400, "JST");
    tokyo.footer = "JST-9";

    tzif_description kiritimati = fixed_offset(50400, "+14");
    kiritimati.footer = "<+14>-14";

    tzif_description pago_pago = fixed_offset(-39600, "SST");
    pago_pago.footer = "SST11";

    return {
        {"posixrules", posixrules},
        {"GMT", gmt},
        {"Fix/Tokyo", tokyo},
        {"Fix/Kiritimati", kiritimati},
        {"Fix/Pago_Pago", pago_pago},
        {"Fix/South", southern()},
        {"Fix/V1", version_1()},
        {"Fix/Many", many_types()},
        {"Fix/Crowded", crowded_types(false)},
        {"Fix/Crowded_leaps", crowded_types(true)},
        {"Fix/Exempt", exempt_abbrev()},
        {"Fix/Unclean", unclean_abbrevs()},
    };
}

const std::string& install_fixture_zones() {
    static const std::string& path = make_dir(true);
    return path;
}

const std::string& install_empty_zone_dir() {
    static const std::string& path = make_dir(false);
    return path;
}

}  // namespace ztime::fuzz

// mktime of arbitrary fields and daylight flags under a few zones.
//
// Input: zone byte, nine int32 (the fields in their order), then a uint32
// instant for the round trip.
//
// Under every zone: a found instant reads as the rewritten record, a failure
// leaves the record as it was, and but under zones crowded enough to repeat
// readings a second mktime of that record finds it again and the reading of
// any instant converts back to it. Under the zones
// of one fixed offset without leap seconds the instant itself is known, so
// every result is checked; under the others a reading that moved must have
// moved by the difference of two of the zone's offsets. Under every zone
// the search gives what the literal bisection it stands in for gives: the
// instant, every field and tzname; two zones with many types of distinct
// offsets, crowded transitions and leap records (correcting nothing, or
// seconds) take the retry between types and the daylight hunt past the
// pairs whose outcome the search knows without trying them.
#include <cstdint>
#include <cstring>
#include <string>

#include "fixture_zones.h"
#include "fuzz_checks.h"
#include "fuzz_entry.h"
#include "fuzz_input.h"
#include "mktime/mktime.h"
#include "posix/posix_state.h"
#include "support/literal_mktime.h"
#include "zone/zone_rules.h"

namespace ztime::fuzz {
namespace {

struct zone_choice {
    const char* setting;
    bool fixed;      // one offset, no leap seconds
    int utc_offset;  // when fixed
    // Transitions so crowded that one reading (flag included) may come from
    // two instants, and readings fall back between them.
    bool readings_repeat = false;
};

const zone_choice ZONES[] = {
    {"TZ=", true, 0},
    {"TZ=:Fix/Tokyo", true, 32400},
    {"TZ=:Fix/Kiritimati", true, 50400},
    {"TZ=:Fix/Pago_Pago", true, -39600},
    {"TZ=EST5EDT,M3.2.0,M11.1.0", false, 0},
    {"TZ=AEST-10AEDT,M10.1.0,M4.1.0/3", false, 0},
    {"TZ=:posixrules", false, 0},
    {"TZ=EST5EDT", false, 0},
    {"TZ=:Fix/South", false, 0},
    {"TZ=:Fix/V1", false, 0},
    {"TZ=:GMT", false, 0},
    {"TZ=:Fix/Unclean", false, 0},
    {"TZ=:Fix/Crowded", false, 0, true},
    {"TZ=:Fix/Crowded_leaps", false, 0, true},
};
constexpr int ZONE_COUNT = sizeof ZONES / sizeof ZONES[0];

// Small enough that no step of the normalisation can overflow an int.
constexpr std::int64_t MODERATE = std::int64_t(1) << 26;

// The same abbreviation: the POSIX face's records name kept copies of the
// text the literal search points to inside the rule set.
bool same_name(const char* a, const char* b) {
    return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

bool same_reading(const tm& a, const tm& b) {
    return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour &&
           a.tm_mday == b.tm_mday && a.tm_mon == b.tm_mon && a.tm_year == b.tm_year &&
           a.tm_wday == b.tm_wday && a.tm_yday == b.tm_yday && a.tm_isdst == b.tm_isdst &&
           same_name(a.tm_zone_name, b.tm_zone_name) && a.tm_utc_offset == b.tm_utc_offset;
}

// The local clock reading as seconds from 1970-01-01 00:00:00, the fields
// carried by plain arithmetic.
std::int64_t clock_seconds(const tm& record) {
    std::int64_t months = std::int64_t(record.tm_year) * 12 + record.tm_mon;
    std::int64_t year = 1900 + (months >= 0 ? months / 12 : -((11 - months) / 12));
    int month = int(months - (year - 1900) * 12);
    std::int64_t days = days_from_civil(year, month + 1, 1) + record.tm_mday - 1;
    return days * 86400 + std::int64_t(record.tm_hour) * 3600 + std::int64_t(record.tm_min) * 60 +
           record.tm_sec;
}

bool moderate(const tm& record) {
    for (int field : {record.tm_sec, record.tm_min, record.tm_hour, record.tm_mday, record.tm_mon,
                      record.tm_year}) {
        if (field > MODERATE || field < -MODERATE) return false;
    }
    return true;
}

// A reading moved by the daylight retry: by the offset of a type without
// the requested flag less that of a type with it, give or take the leap
// seconds met on the way.
bool moved_between_types(std::int64_t moved, int requested_dst) {
    const zone_rules& rules = local_rules;
    for (int a = 0; a < rules.type_count; ++a) {
        if (rules.types[a].is_dst != requested_dst) continue;
        for (int b = 0; b < rules.type_count; ++b) {
            if (rules.types[b].is_dst == requested_dst) continue;
            std::int64_t shift =
                std::int64_t(rules.types[b].utc_offset) - rules.types[a].utc_offset;
            std::int64_t slack = moved - shift;
            if (slack >= -rules.leap_count && slack <= rules.leap_count) return true;
        }
    }
    return false;
}

void check_found(const tm& request, const tm& record, time_t found, const zone_choice& zone) {
    tm reading;
    FUZZ_CHECK(localtime_r(&found, &reading) == &reading);
    FUZZ_CHECK(same_reading(reading, record));
    check_reading(record, local_rules);

    // Under the crowded zones the reading may be another instant's too.
    tm again = record;
    const time_t found_again = mktime(&again);
    if (!zone.readings_repeat) {
        FUZZ_CHECK(found_again == found);
        FUZZ_CHECK(same_reading(again, record));
    }

    if (!moderate(request) || zone.fixed) return;
    std::int64_t moved = clock_seconds(record) - clock_seconds(request);
    if (request.tm_sec < 0 || request.tm_sec > 59) return;  // seconds added after the search
    if (request.tm_isdst < 0 || record.tm_isdst == (request.tm_isdst > 0 ? 1 : 0)) {
        // Under the crowded zones the retry's answer may read the requested
        // flag again: its search found the reading under a type without it,
        // and the seconds the retry moved the reading by, added after that
        // search, carried the instant into another type with it.
        // (The answer is held to the literal search's above all the same.)
        FUZZ_CHECK(moved == 0 || zone.readings_repeat);
    } else {
        // Moved by one shift between types, or there by two, as above.
        FUZZ_CHECK(zone.readings_repeat || moved_between_types(moved, request.tm_isdst > 0 ? 1 : 0));
    }
}

void check_fixed_zone(const tm& request, const tm& record, time_t found, const zone_choice& zone) {
    if (!moderate(request)) return;
    std::int64_t instant = clock_seconds(request) - zone.utc_offset;
    if (request.tm_isdst > 0 || instant < 0 || instant > std::int64_t(MKTIME_FAILURE)) {
        // No daylight type to honour the flag, or no such instant.
        FUZZ_CHECK(found == MKTIME_FAILURE);
        return;
    }
    FUZZ_CHECK(found == time_t(instant));
    FUZZ_CHECK(record.tm_isdst == 0 && record.tm_utc_offset == zone.utc_offset);
    civil_date date = civil_from_days((instant + zone.utc_offset) / 86400 -
                                      ((instant + zone.utc_offset) % 86400 < 0 ? 1 : 0));
    FUZZ_CHECK(record.tm_year + 1900 == date.year && record.tm_mon + 1 == date.month &&
               record.tm_mday == date.day);
}

}  // namespace

void initialize() {
    install_fixture_zones();
}

void run_one(const std::uint8_t* data, std::size_t size) {
    input_reader input(data, size);
    const zone_choice& zone = ZONES[input.byte() % ZONE_COUNT];
    // mktime selects the zone itself: the change of TZ is all it needs.
    FUZZ_CHECK(ztime::putenv(zone.setting) == 0);

    tm request{};
    read_tm_fields(input, &request, 9);
    request.tm_utc_offset = input.int32();
    time_t round_trip = input.uint32();

    // The zone is selected first, so that mktime writes tzname only as its
    // search does.
    tzset();
    char* literal_names[2] = {tzname[0], tzname[1]};
    tm literal_record = request;
    const time_t literal = testing::literal_make_instant(local_rules, literal_names, &literal_record);

    tm record = request;
    time_t found = mktime(&record);
    FUZZ_CHECK(found == literal);
    // The face hands out the kept texts of the names the literal points to.
    literal_record.tm_zone_name = as_published(literal_record.tm_zone_name);
    FUZZ_CHECK(same_reading(record, literal_record));
    FUZZ_CHECK(tzname[0] == as_published(literal_names[0]) &&
               tzname[1] == as_published(literal_names[1]));
    tm clamped = request;
    if (clamped.tm_isdst > 1) clamped.tm_isdst = 1;
    if (found != MKTIME_FAILURE) {
        check_found(request, record, found, zone);
    } else if (!same_reading(record, clamped)) {
        // The last instant shares its value with the failure.
        tm last;
        FUZZ_CHECK(localtime_r(&found, &last) == &last && same_reading(last, record));
    }
    if (zone.fixed) check_fixed_zone(request, record, found, zone);

    // Every reading converts back to its instant (under the crowded zones
    // the bisection may take another instant's reading, or miss it, as the
    // literal search does).
    tm reading;
    FUZZ_CHECK(localtime_r(&round_trip, &reading) == &reading);
    const time_t back = mktime(&reading);
    if (!zone.readings_repeat) FUZZ_CHECK(back == round_trip);
}

}  // namespace ztime::fuzz

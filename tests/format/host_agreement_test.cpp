// The host C library's strftime in the C locale as an oracle: on seeded
// random records in their normal ranges, every conversion both have, under
// random flags, gives the same text; where we differ by design, a table
// below says how and why.
#include <gtest/gtest.h>

#include <time.h>  // timegm, gmtime_r, tzset: the host's

#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

#include "format_cases.h"
#include "ztime/ztime.h"

namespace {

// The conversions of both formatters.
constexpr char SHARED_CONVERSIONS[] = "aAbBcCdDeFgGhHIjklmMnpPrRsStTuUVwWxXyYzZ%";
constexpr char FLAGS[] = "_-0^#";

// Where the host accepts a modifier: elsewhere it prints the directive as
// it stands ("%Ed"), while we ignore the modifier on any conversion.
bool host_takes_modifier(char modifier, char conversion) {
    if (modifier == 'E') return std::strchr("cCxXyY", conversion) != nullptr;
    return std::strchr("bBhdeHImMSuUVwWy", conversion) != nullptr;
}

// The fill flag in force: the last of _ - 0, or none.
char last_fill_flag(const std::string& flags) {
    const std::size_t at = flags.find_last_of("_-0");
    return at == std::string::npos ? '\0' : flags[at];
}

// The directives whose text differs from the host's by design, so that
// the random comparison leaves them out:
// - %e, %k and %l always fill with a space; the host honours '-' and '0'.
// - %P under ^ is upper case here; the host keeps it lower.
// - A modifier the host does not take (see above).
bool differs_by_design(const std::string& flags, char modifier, char conversion) {
    const char fill = last_fill_flag(flags);
    if (std::strchr("ekl", conversion) && (fill == '-' || fill == '0')) return true;
    if (conversion == 'P' && flags.find('^') != std::string::npos) return true;
    if (modifier != '\0' && !host_takes_modifier(modifier, conversion)) return true;
    return false;
}

// Both sides read the record as UTC for %s: the host's mktime through its
// TZ, ours through the same TZ string.
class HostAgreement : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
        ASSERT_EQ(ztime::putenv("TZ=UTC0"), 0);
        ::tzset();
        ztime::tzset();
    }
};

struct record_pair {
    std::tm host;
    ztime::tm ours;
};

// %z and %Z read tm_utc_offset and tm_zone_name here, the host's tm_gmtoff
// and tm_zone there; the copy carries the same values in both.
std::tm host_record(const ztime::tm& ours) {
    std::tm host{};
    host.tm_sec = ours.tm_sec;
    host.tm_min = ours.tm_min;
    host.tm_hour = ours.tm_hour;
    host.tm_mday = ours.tm_mday;
    host.tm_mon = ours.tm_mon;
    host.tm_year = ours.tm_year;
    host.tm_wday = ours.tm_wday;
    host.tm_yday = ours.tm_yday;
    host.tm_isdst = ours.tm_isdst;
    host.tm_gmtoff = ours.tm_utc_offset;
    host.tm_zone = ours.tm_zone_name;
    return host;
}

const char* const ZONE_NAMES[] = {"UTC", "EST", "Est", "edt", "+0530", "-03", "CHAMORRO",
                                  "aBcDeFgHiJ"};

// A random day of a random year with a random time of day; weekday and
// day of year from the host's own calendar, so the record is consistent.
record_pair random_record(std::mt19937& random) {
    const bool in_instant_range = random() % 2 == 0;
    const int year = in_instant_range ? 1970 + int(random() % 136) : 1000 + int(random() % 9000);
    ztime::tm ours{};
    ours.tm_year = year - 1900;
    ours.tm_mon = int(random() % 12);
    ours.tm_mday = 1 + int(random() % 31);
    ours.tm_hour = int(random() % 24);
    ours.tm_min = int(random() % 60);
    ours.tm_sec = int(random() % 60);
    ours.tm_isdst = 0;
    ours.tm_utc_offset = int(random() % (2 * 50400 + 1)) - 50400;
    ours.tm_zone_name = ZONE_NAMES[random() % (sizeof ZONE_NAMES / sizeof ZONE_NAMES[0])];

    std::tm calendar = host_record(ours);
    const std::time_t instant = ::timegm(&calendar);  // February 30th becomes March 2nd
    ::gmtime_r(&instant, &calendar);
    ours.tm_mday = calendar.tm_mday;
    ours.tm_mon = calendar.tm_mon;
    ours.tm_wday = calendar.tm_wday;
    ours.tm_yday = calendar.tm_yday;
    return {host_record(ours), ours};
}

// Our instants end in 2106; the host's go on.
bool instant_in_our_range(const std::tm& host) {
    return host.tm_year >= 70 && (host.tm_year < 206 || (host.tm_year == 206 && host.tm_yday < 37));
}

std::string random_directive(std::mt19937& random, char conversion, std::string* flags,
                             char* modifier) {
    flags->clear();
    for (int count = int(random() % 3); count > 0; --count) {
        *flags += FLAGS[random() % (sizeof FLAGS - 1)];
    }
    const unsigned modifier_pick = random() % 6;
    *modifier = modifier_pick == 0 ? 'E' : modifier_pick == 1 ? 'O' : '\0';
    std::string directive = "%" + *flags;
    if (*modifier != '\0') directive += *modifier;
    return directive + conversion;
}

std::string host_text(const std::string& format, const std::tm& record) {
    char text[ztime::testing::STANDARD_SIZE];
    const std::size_t length = ::strftime(text, sizeof text, format.c_str(), &record);
    return std::string(text, length);
}

std::string our_text(const std::string& format, const ztime::tm& record) {
    char text[ztime::testing::STANDARD_SIZE];
    const std::size_t length = ztime::strftime(text, sizeof text, format.c_str(), &record);
    return std::string(text, length);
}

// Debian's armhf C library formats %s through its 32-bit mktime even for a
// program that asks for 64-bit time: past 2038 it prints -1, so there the
// host stands as the oracle for %s only up to 2037.
bool host_formats_seconds_past_2038() {
    std::tm july_2100{};
    july_2100.tm_year = 200;
    july_2100.tm_mon = 6;
    july_2100.tm_mday = 1;
    return host_text("%s", july_2100) != "-1";
}

bool host_can_check_seconds(const std::tm& host) {
    static const bool past_2038 = host_formats_seconds_past_2038();
    return instant_in_our_range(host) && (past_2038 || host.tm_year < 138);
}

std::string describe(const std::tm& r) {
    char text[128];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d wday %d yday %d off %ld %s",
                  r.tm_year + 1900, r.tm_mon + 1, r.tm_mday, r.tm_hour, r.tm_min, r.tm_sec,
                  r.tm_wday, r.tm_yday, r.tm_gmtoff, r.tm_zone);
    return text;
}

TEST_F(HostAgreement, EveryConversionOnRandomRecords) {
    std::mt19937 random(20130202);
    int attempted = 0, compared = 0;
    for (int i = 0; i < 4000; ++i) {
        const record_pair pair = random_record(random);
        for (const char* c = SHARED_CONVERSIONS; *c != '\0'; ++c) {
            if (*c == 's' && !host_can_check_seconds(pair.host)) continue;
            const std::string plain = std::string("%") + *c;
            ASSERT_EQ(our_text(plain, pair.ours), host_text(plain, pair.host))
                << plain << " on " << describe(pair.host);
            std::string flags;
            char modifier;
            const std::string directive = random_directive(random, *c, &flags, &modifier);
            ++attempted;
            if (differs_by_design(flags, modifier, *c)) continue;
            ASSERT_EQ(our_text(directive, pair.ours), host_text(directive, pair.host))
                << directive << " on " << describe(pair.host);
            ++compared;
        }
    }
    // The exclusions leave most of the flagged directives in.
    EXPECT_GT(compared, attempted * 2 / 3);
}

// Each difference on the reference record: our text, and the host's,
// which must really differ so that no row outlives its reason.
TEST_F(HostAgreement, DifferencesByDesign) {
    const ztime::testing::changed_case rows[] = {
        // No field widths: "%10d" is "1" and then plain text.
        {"field width", nullptr, "%10d", "10d"},
        // An unknown conversion prints as itself, without the '%'.
        {"unknown conversion", nullptr, "%q", "q"},
        {"unknown conversion under ^", nullptr, "%^q", "q"},
        // The modifier is skipped wherever it stands, and a second one is the
        // conversion.
        {"modifier the host refuses", nullptr, "%Ed", "02"},
        {"two modifiers", nullptr, "%EOY", "OY"},
        // A format that ends inside a directive prints its last character.
        {"ends after a flag", nullptr, "abc%-", "abc-"},
        {"ends after the modifier", nullptr, "abc%E", "abcE"},
        // Always a space for %e, %k and %l.
        {"%e under -", nullptr, "%-e", " 2"},
        {"%e under 0", nullptr, "%0e", " 2"},
        {"%k under 0", [](ztime::tm& r) { r.tm_hour = 3; }, "%0k", " 3"},
        {"%l under -", nullptr, "%-l", " 3"},
        // %P prints as the upper-case setting says.
        {"%P under ^", nullptr, "%^P", "PM"},
        // Years are zero filled to four digits, centuries to two.
        {"year before 1000", [](ztime::tm& r) { r.tm_year = 999 - 1900; }, "%Y %G", "0999 0999"},
        {"century before 1000", [](ztime::tm& r) { r.tm_year = 999 - 1900; }, "%C", "09"},
        // %Z is the record's own name, empty included; the host falls back to
        // its own zone's name.
        {"empty zone name", [](ztime::tm& r) { r.tm_zone_name = ""; }, "x%Zy", "xy"},
    };
    for (const ztime::testing::changed_case& row : rows) {
        SCOPED_TRACE(row.name);
        const ztime::tm ours = ztime::testing::changed_record(row.change);
        EXPECT_EQ(our_text(row.format, ours), row.expected);
        EXPECT_NE(host_text(row.format, host_record(ours)), row.expected);
    }
    // A null zone name fails here; the host prints a name of its own.
    ztime::tm no_zone = ztime::testing::reference_record();
    no_zone.tm_zone_name = nullptr;
    EXPECT_EQ(our_text("%Z", no_zone), "");
}

}  // namespace

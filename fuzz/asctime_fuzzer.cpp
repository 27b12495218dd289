// asctime_r, asctime, ctime_r and ctime of arbitrary fields and instants.
// The host's snprintf with the classic format is the oracle for the text;
// a text longer than the 25 characters and NUL of the 26-byte buffer must
// give null with EOVERFLOW and leave the buffer alone, and nothing may be
// written outside those 26 bytes.
//
// Input: seven int32 (tm_sec to tm_wday), a uint32 instant, a zone byte.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fixture_zones.h"
#include "fuzz_checks.h"
#include "fuzz_entry.h"
#include "fuzz_input.h"
#include "ztime/ztime.h"

namespace ztime::fuzz {
namespace {

constexpr std::size_t ASCTIME_SIZE = 26;
constexpr std::size_t GUARD = 32;
constexpr unsigned char FILL = 0xa5;

const char* const ZONES[] = {"TZ=", "TZ=:posixrules", "TZ=:Fix/Kiritimati", "TZ=:Fix/Pago_Pago"};

// The text and its length without the NUL, as printf gives it.
int expected_text(const tm& record, char* text, std::size_t room) {
    static const char days[] = "SunMonTueWedThuFriSat";
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const char* day = record.tm_wday >= 0 && record.tm_wday < 7 ? days + 3 * record.tm_wday : "???";
    const char* month =
        record.tm_mon >= 0 && record.tm_mon < 12 ? months + 3 * record.tm_mon : "???";
    return std::snprintf(text, room, "%.3s %.3s%3d %02d:%02d:%02d %lld\n", day, month,
                         record.tm_mday, record.tm_hour, record.tm_min, record.tm_sec,
                         static_cast<long long>(record.tm_year) + 1900);
}

struct guarded_buffer {
    unsigned char bytes[GUARD + ASCTIME_SIZE + GUARD];
    guarded_buffer() { std::memset(bytes, FILL, sizeof bytes); }
    char* buffer() { return reinterpret_cast<char*>(bytes + GUARD); }
    // Bytes from offset on, up to the end of the trailing guard, still filled;
    // and nothing before the buffer touched.
    bool untouched_from(std::size_t offset) const {
        for (std::size_t i = 0; i < GUARD; ++i) {
            if (bytes[i] != FILL) return false;
        }
        for (std::size_t i = GUARD + offset; i < sizeof bytes; ++i) {
            if (bytes[i] != FILL) return false;
        }
        return true;
    }
};

void check_text_of(const tm& record) {
    char expected[128];
    int length = expected_text(record, expected, sizeof expected);
    FUZZ_CHECK(length > 0 && std::size_t(length) < sizeof expected);
    bool fits = std::size_t(length) + 1 <= ASCTIME_SIZE;

    guarded_buffer area;
    errno = 0;
    char* text = asctime_r(&record, area.buffer());
    if (fits) {
        FUZZ_CHECK(text == area.buffer());
        FUZZ_CHECK(std::memcmp(text, expected, std::size_t(length) + 1) == 0);
        FUZZ_CHECK(area.untouched_from(std::size_t(length) + 1));
    } else {
        FUZZ_CHECK(text == nullptr && errno == EOVERFLOW);
        FUZZ_CHECK(area.untouched_from(0));
    }

    errno = 0;
    char* shared = asctime(&record);
    FUZZ_CHECK((shared != nullptr) == fits);
    if (fits) {
        FUZZ_CHECK(std::strcmp(shared, expected) == 0);
    } else {
        FUZZ_CHECK(errno == EOVERFLOW);
    }
}

}  // namespace

void initialize() { install_fixture_zones(); }

void run_one(const std::uint8_t* data, std::size_t size) {
    input_reader input(data, size);
    tm record{};
    read_tm_fields(input, &record, 7);
    time_t instant = input.uint32();
    const char* zone = ZONES[input.byte() % (sizeof ZONES / sizeof ZONES[0])];
    check_text_of(record);

    // Every instant of the range reads as a year of four digits, so its
    // text always fits.
    FUZZ_CHECK(putenv(zone) == 0);
    tzset();
    tm local;
    FUZZ_CHECK(localtime_r(&instant, &local) == &local);
    char expected[128];
    int length = expected_text(local, expected, sizeof expected);
    FUZZ_CHECK(length == 25);
    guarded_buffer area;
    char* text = ctime_r(&instant, area.buffer());
    FUZZ_CHECK(text == area.buffer() && std::strcmp(text, expected) == 0);
    FUZZ_CHECK(area.untouched_from(ASCTIME_SIZE));
    char* shared = ctime(&instant);
    FUZZ_CHECK(shared != nullptr && std::strcmp(shared, expected) == 0);
}

}  // namespace ztime::fuzz

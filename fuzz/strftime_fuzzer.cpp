// strftime with an arbitrary format, arbitrary field values over the whole
// int range, a zone name that is null or arbitrary text, and a buffer of 0
// to 128 bytes. Each call is made twice over differently filled memory, so a
// byte counts as written when both runs agree on it; nothing may be written
// outside the buffer, and a short buffer must hold the first bytes of what
// an ample one receives.
//
// Input: size byte, ten int32 (the nine fields, tm_utc_offset), name flag
// byte (bit 0: a name), name length byte, the name, then the format.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fixture_zones.h"
#include "fuzz_checks.h"
#include "fuzz_entry.h"
#include "fuzz_input.h"
#include "ztime/ztime.h"

namespace ztime::fuzz {
namespace {

constexpr std::size_t MAX_SIZE = 128;
constexpr std::size_t GUARD = 32;
constexpr unsigned char FILLS[2] = {0xaa, 0x55};

struct formatted {
    std::size_t result;
    std::size_t written;  // bytes of the buffer written, from its start
    std::vector<char> text;
};

// Formats into a buffer of size bytes with GUARD bytes on each side.
formatted format_twice(std::size_t size, const std::string& format, const tm& record) {
    std::vector<unsigned char> runs[2];
    std::size_t results[2];
    for (int run = 0; run < 2; ++run) {
        runs[run].assign(GUARD + size + GUARD, FILLS[run]);
        char* buffer = reinterpret_cast<char*>(runs[run].data() + GUARD);
        results[run] = strftime(buffer, size, format.c_str(), &record);
    }
    FUZZ_CHECK(results[0] == results[1]);
    const std::vector<unsigned char>& first = runs[0];
    const std::vector<unsigned char>& second = runs[1];
    for (std::size_t i = 0; i < GUARD; ++i) {
        FUZZ_CHECK(first[i] != second[i]);
        FUZZ_CHECK(first[GUARD + size + i] != second[GUARD + size + i]);
    }
    std::size_t written = 0;
    while (written < size && first[GUARD + written] == second[GUARD + written]) ++written;
    // What is written is one run from the start of the buffer.
    for (std::size_t i = written; i < size; ++i) FUZZ_CHECK(first[GUARD + i] != second[GUARD + i]);
    formatted out{results[0], written, {}};
    out.text.assign(first.begin() + GUARD, first.begin() + std::ptrdiff_t(GUARD + written));
    return out;
}

}  // namespace

void initialize() {
    // %s converts through mktime under a zone with daylight saving and leap seconds.
    install_fixture_zones();
    putenv("TZ=:posixrules");
    tzset();
}

void run_one(const std::uint8_t* data, std::size_t size) {
    input_reader input(data, size);
    std::size_t buffer_size = input.byte() % (MAX_SIZE + 1);
    tm record{};
    read_tm_fields(input, &record, 9);
    record.tm_utc_offset = input.int32();
    bool has_name = (input.byte() & 1) != 0;
    std::string name = input.text(input.byte());
    std::string format = input.rest();
    format.resize(std::strlen(format.c_str()));
    record.tm_zone_name = has_name ? name.c_str() : nullptr;

    // Room for any result: no directive prints more than a composite's
    // handful of 64-bit numbers, or the whole zone name.
    std::size_t directives = 0;
    for (char c : format) directives += c == '%';
    std::size_t ample = format.size() + directives * (200 + name.size()) + 1;
    formatted full = format_twice(ample, format, record);
    formatted short_run = format_twice(buffer_size, format, record);

    // Nothing a format produces holds a NUL, so a NUL ends a finished text.
    bool finished = full.written > 0 && full.text[full.written - 1] == '\0';
    FUZZ_CHECK(finished || full.result == 0);
    std::size_t length = finished ? full.written - 1 : 0;
    auto text_end = full.text.begin() + std::ptrdiff_t(finished ? length : full.written);
    FUZZ_CHECK(std::find(full.text.begin(), text_end, '\0') == text_end);
    if (finished) FUZZ_CHECK(full.result == length);

    if (short_run.result != 0) {
        FUZZ_CHECK(short_run.result <= buffer_size - 1);
        FUZZ_CHECK(short_run.text[short_run.result] == '\0');
    }
    if (finished && length < buffer_size) {
        FUZZ_CHECK(short_run.result == length);
        FUZZ_CHECK(short_run.written == length + 1);
    } else {
        // Out of room, or a failed conversion: the bytes up to where it
        // stopped, unterminated.
        FUZZ_CHECK(short_run.result == 0);
        std::size_t expected = full.written < buffer_size ? full.written : buffer_size;
        if (finished) expected = buffer_size;
        FUZZ_CHECK(short_run.written == expected);
    }
    FUZZ_CHECK(std::equal(short_run.text.begin(), short_run.text.end(), full.text.begin()));
}

}  // namespace ztime::fuzz

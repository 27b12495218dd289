// The fixed 25-character text of a broken-down time: asctime_r.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "ztime/ztime.h"

namespace ztime {

namespace {

constexpr char asctime_day_names[] = "SunMonTueWedThuFriSat";
constexpr char asctime_month_names[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
constexpr char UNKNOWN_NAME[] = "???";
// "Thu Jan  1 00:00:00 1970\n" and its NUL.
constexpr std::size_t ASCTIME_SIZE = 26;
// Room for the text with every field at its widest (eleven characters an
// int), so the length can be known before anything reaches the caller.
constexpr std::size_t ASCTIME_WORK_SIZE = 80;

void put_name(char*& out, const char* table, int index, int count) {
    const char* name = index >= 0 && index < count ? table + 3 * index : UNKNOWN_NAME;
    std::memcpy(out, name, 3);
    out += 3;
}

// printf's %<width>d, with '0' or ' ' as the fill.
void put_number(char*& out, std::int64_t value, int width, char fill) {
    bool negative = value < 0;
    std::uint64_t magnitude = negative ? 0 - std::uint64_t(value) : std::uint64_t(value);
    char digits[20];
    int count = 0;
    do {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int padding = width - count - (negative ? 1 : 0);
    if (fill == ' ') {
        for (; padding > 0; --padding) *out++ = ' ';
    }
    if (negative) *out++ = '-';
    for (; padding > 0; --padding) *out++ = '0';
    while (count > 0) *out++ = digits[--count];
}

}  // namespace

char* asctime_r(const tm* record, char* buffer) {
    if (record == nullptr || buffer == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    char text[ASCTIME_WORK_SIZE];
    char* out = text;
    put_name(out, asctime_day_names, record->tm_wday, 7);
    *out++ = ' ';
    put_name(out, asctime_month_names, record->tm_mon, 12);
    put_number(out, record->tm_mday, 3, ' ');
    *out++ = ' ';
    put_number(out, record->tm_hour, 2, '0');
    *out++ = ':';
    put_number(out, record->tm_min, 2, '0');
    *out++ = ':';
    put_number(out, record->tm_sec, 2, '0');
    *out++ = ' ';
    put_number(out, std::int64_t(record->tm_year) + 1900, 1, '0');
    *out++ = '\n';
    *out++ = '\0';
    std::size_t length = std::size_t(out - text);
    if (length > ASCTIME_SIZE) {
        errno = EOVERFLOW;
        return nullptr;
    }
    std::memcpy(buffer, text, length);
    return buffer;
}

}  // namespace ztime

// The byte layout of the structured fuzz inputs: little-endian integers and
// counted texts read front to back, zero once the input runs out, so every
// input means something. The seed generator writes the same layout.
#ifndef ZTIME_FUZZ_FUZZ_INPUT_H
#define ZTIME_FUZZ_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ztime/ztime.h"

namespace ztime::fuzz {

class input_reader {
public:
    input_reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

    std::uint32_t uint32() {
        std::uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) value |= std::uint32_t(byte()) << shift;
        return value;
    }

    std::int32_t int32() { return static_cast<std::int32_t>(uint32()); }

    // Up to length bytes; fewer when the input ends.
    std::string text(std::size_t length) {
        std::size_t taken = length < size_ - at_ ? length : size_ - at_;
        std::string result(reinterpret_cast<const char*>(data_ + at_), taken);
        at_ += taken;
        return result;
    }

    std::string rest() { return text(size_ - at_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// The first count of the nine standard fields of a tm, in their order from
// tm_sec, as int32 values.
inline void read_tm_fields(input_reader& input, tm* record, int count) {
    int* const fields[] = {&record->tm_sec,  &record->tm_min,  &record->tm_hour,
                           &record->tm_mday, &record->tm_mon,  &record->tm_year,
                           &record->tm_wday, &record->tm_yday, &record->tm_isdst};
    for (int i = 0; i < count && i < 9; ++i) *fields[i] = input.int32();
}

struct input_writer {
    std::vector<std::uint8_t> bytes;

    void byte(std::uint8_t value) { bytes.push_back(value); }
    void uint32(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(std::uint8_t(value >> shift));
    }
    void int32(std::int32_t value) { uint32(static_cast<std::uint32_t>(value)); }
    void text(const std::string& value) { bytes.insert(bytes.end(), value.begin(), value.end()); }
};

}  // namespace ztime::fuzz

#endif  // ZTIME_FUZZ_FUZZ_INPUT_H

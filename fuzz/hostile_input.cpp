/*
 * Builds a TZif image from fuzz bytes and loads it into a zone, and writes a zone description as
 * such bytes so that it can serve as a seed. The loading half draws the parts in a fixed order,
 * brings counts and choices into range by masks and remainders, and lets the zone's own loader
 * accept or refuse the result. No part carries a tag, so the writing half has to emit the same
 * widths in the same order. Both halves share the name table and the footer list by index, so
 * reordering either changes what stored inputs mean.
 */
#include "hostile_input.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/hostile_zones.h"

namespace ztime::fuzz {

namespace {

const char* const NAMES[] = {"STD", "DST", "A", "LONGNAME", "", "-03", "+0530", "X"};
// A footer byte: 0 for none, else one of the hostile zones' footers.
constexpr int FOOTER_CHOICES = testing::HOSTILE_FOOTER_COUNT + 1;

// A name outside the table falls back to index 0, so a description with the abbreviation EST loads
// with STD.
int name_index(const std::string& name) {
    for (int k = 0; k < 8; ++k) {
        if (name == NAMES[k]) return k;
    }
    return 0;
}

}  // namespace

bool load_hostile_file(input_reader& input, zone* value) {
    testing::tzif_description file;
    file.version = '2';
    // At least one type, which keeps the remainder by type_count below defined.
    const int type_count = 1 + input.byte();
    for (int t = 0; t < type_count; ++t) {
        const std::int32_t offset = input.int32();
        const int flags = input.byte();
        file.types.push_back({offset, flags & 1, NAMES[(flags >> 1) & 7]});
    }
    int count = input.byte();
    count |= input.byte() << 8;
    count %= 1201;
    const std::int64_t moved_back = input.int32();
    for (int k = 0; k < count; ++k) {
        // Widened before the subtraction, so that 100 moved back by 200 gives -100 instead of
        // wrapping.
        const std::int64_t time = std::int64_t(input.uint32()) - moved_back;
        file.transitions.push_back({time, input.byte() % type_count});
    }
    const auto by_time = [](const testing::tzif_transition& a, const testing::tzif_transition& b) {
        return a.time < b.time;
    };
    switch (input.byte() % 5) {
        case 0:
            break;
        case 1:
            std::stable_sort(file.transitions.begin(), file.transitions.end(), by_time);
            break;
        case 2: {
            std::stable_sort(file.transitions.begin(), file.transitions.end(), by_time);
            // Both bytes are read even when there is no pair to swap, so the parts after them keep
            // their place. The remainder by count - 1 leaves room for the neighbour: three
            // transitions give position 0 or 1.
            int at = input.byte();
            at |= input.byte() << 8;
            if (count > 1) {
                at %= count - 1;
                std::swap(file.transitions[std::size_t(at)].time, file.transitions[std::size_t(at) + 1].time);
            }
            break;
        }
        case 3:
            std::stable_sort(file.transitions.begin(), file.transitions.end(), by_time);
            for (std::size_t k = 0; k + 1 < file.transitions.size(); k += 7) {
                std::swap(file.transitions[k].time, file.transitions[k + 1].time);
            }
            break;
        default:
            std::stable_sort(file.transitions.begin(), file.transitions.end(), by_time);
            std::reverse(file.transitions.begin(), file.transitions.end());
            break;
    }
    const int leap_count = input.byte() % 51;
    for (int k = 0; k < leap_count; ++k) {
        const std::int64_t time = input.uint32();
        file.leaps.push_back({time, input.int32()});
    }
    if (input.byte() & 1) {
        std::stable_sort(file.leaps.begin(), file.leaps.end(),
                         [](const testing::tzif_leap& a, const testing::tzif_leap& b) {
                             return a.time < b.time;
                         });
    }
    const int footer = input.byte() % FOOTER_CHOICES;
    file.footer = footer == 0 ? "" : testing::HOSTILE_FOOTERS[footer - 1];
    const std::vector<unsigned char> image = testing::build_tzif(file);
    return value->load_image(image.data(), image.size()).status == zone_status::ok;
}

void write_hostile_file(const testing::tzif_description& description, input_writer* out) {
    out->byte(std::uint8_t(description.types.size() - 1));
    for (const testing::tzif_type& type : description.types) {
        out->int32(type.utc_offset);
        // Name index 5 with the daylight flag set gives 11, which the loader splits back into 1
        // and 5.
        out->byte(std::uint8_t((type.is_dst & 1) | name_index(type.abbrev) << 1));
    }
    // The loader takes the count modulo 1201, so a count of 1201 would come back as 0.
    const std::size_t count = std::min<std::size_t>(description.transitions.size(), 1200);
    out->byte(std::uint8_t(count & 0xff));
    out->byte(std::uint8_t(count >> 8));
    out->int32(0);  // no time moved back
    for (std::size_t k = 0; k < count; ++k) {
        // A time before 1970 comes back as a late one: -100 is stored as 4294967196.
        out->uint32(std::uint32_t(description.transitions[k].time));
        out->byte(std::uint8_t(description.transitions[k].type));
    }
    out->byte(0);  // as given
    out->byte(std::uint8_t(description.leaps.size()));
    for (const testing::tzif_leap& leap : description.leaps) {
        out->uint32(std::uint32_t(leap.time));
        out->int32(leap.correction);
    }
    out->byte(0);  // as given
    int footer = 0;
    for (int k = 0; k < testing::HOSTILE_FOOTER_COUNT; ++k) {
        if (description.footer == testing::HOSTILE_FOOTERS[k]) footer = k + 1;
    }
    out->byte(std::uint8_t(footer));
}

}  // namespace ztime::fuzz

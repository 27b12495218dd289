/*
 * Encodes a zone description as TZif bytes and puts such images on disk. One internal build step
 * writes the version-1 block, then for later versions the 64-bit block and the footer, noting in a
 * layout where each part begins. The public builder applies patches and the cut to that result,
 * while the layout function runs the same step and keeps only the offsets, so the two agree. The
 * slim form is made by reading the header counts of a finished image to find its second header.
 * Files are closed before their modification time is changed.
 */
#include "support/tzif_writer.h"

#include <stdlib.h>  // mkdtemp

#include <chrono>

#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace ztime::testing {
namespace {

using bytes = std::vector<unsigned char>;

// Decides which transitions and leap records the version-1 block can hold; put_block leaves the
// others out of it.
bool fits_32(std::int64_t time) {
    return time >= std::numeric_limits<std::int32_t>::min() &&
           time <= std::numeric_limits<std::int32_t>::max();
}

// Every multi-byte field of the format is big-endian two's complement.
void put_32(bytes& out, std::int64_t value) {
    // The cast keeps the low 32 bits, so a negative value comes out as two's complement: -18000 is
    // written as FF FF B9 B0.
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<unsigned char>(bits >> shift));
    }
}

void put_64(bytes& out, std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    for (int shift = 56; shift >= 0; shift -= 8) {
        out.push_back(static_cast<unsigned char>(bits >> shift));
    }
}

void put_byte(bytes& out, int value) {
    // Only the low eight bits are kept: -1 is written as 255 and 256 as 0.
    out.push_back(static_cast<unsigned char>(value));
}

// The index of the entry equal to abbrev in text, an entry being the bytes
// from the start or from just after a NUL up to the next NUL; npos if none.
std::size_t find_entry(const std::string& text, const std::string& abbrev) {
    // With the NUL included, a match must reach the end of an entry, so "EST" does not match the
    // start of "ESTX". Since the loop steps from entry to entry, "ST" is not found inside "EST"
    // either.
    const std::string wanted = abbrev + '\0';
    for (std::size_t at = 0; at < text.size();) {
        if (text.compare(at, wanted.size(), wanted) == 0) {
            return at;
        }
        const std::size_t nul = text.find('\0', at);
        if (nul == std::string::npos) {
            break;
        }
        at = nul + 1;
    }
    return std::string::npos;
}

struct designation_text {
    std::string text;
    std::vector<int> index;  // one per type
};

// Types LMT, EST, EDT, EST with no explicit text give "LMT", "EST" and "EDT", each with its NUL,
// and the indexes 0, 4, 8, 4. An abbrev_index of 0 or more replaces the index written, but the
// abbreviation still goes into an assembled text.
designation_text assemble_designations(const tzif_block& zone) {
    designation_text result;
    if (zone.designations) {
        result.text = *zone.designations;
    }
    for (const tzif_type& type : zone.types) {
        std::size_t at = find_entry(result.text, type.abbrev);
        if (at == std::string::npos) {
            // A missing abbreviation is an error only when its position is needed; a type with its
            // own abbrev_index may name one that the explicit text lacks.
            if (zone.designations && type.abbrev_index < 0) {
                throw std::invalid_argument("abbreviation \"" + type.abbrev +
                                            "\" is not in the designation text");
            }
            at = result.text.size();
            if (!zone.designations) {
                result.text += type.abbrev;
                result.text += '\0';
            }
        }
        result.index.push_back(type.abbrev_index >= 0 ? type.abbrev_index
                                                      : static_cast<int>(at));
    }
    return result;
}

// One header and its data block, with 4-byte times (the version-1 block)
// or 8-byte times (the block after the second header).
tzif_block_layout put_block(bytes& out, char version, const tzif_block& zone,
                            const designation_text& designations,
                            const tzif_counts& counts, int time_size) {
    // The lists are filtered before the header is written, because timecnt and leapcnt must count
    // the records this block really holds.
    std::vector<tzif_transition> transitions;
    std::vector<tzif_leap> leaps;
    for (const tzif_transition& transition : zone.transitions) {
        if (time_size == 8 || fits_32(transition.time)) {
            transitions.push_back(transition);
        }
    }
    for (const tzif_leap& leap : zone.leaps) {
        if (time_size == 8 || fits_32(leap.time)) {
            leaps.push_back(leap);
        }
    }
    const auto put_time = [&out, time_size](std::int64_t time) {
        time_size == 8 ? put_64(out, time) : put_32(out, time);
    };
    // A replacement changes the number in the header and nothing else, so header and data can be
    // made to disagree on purpose.
    const auto count = [](const std::optional<std::int32_t>& replacement,
                          std::size_t derived) -> std::int64_t {
        return replacement ? *replacement : static_cast<std::int64_t>(derived);
    };

    tzif_block_layout layout{};
    // Offsets count from the start of the whole image, not of the block, as out already holds the
    // first block when the second is written.
    layout.header = out.size();
    const char magic[] = {'T', 'Z', 'i', 'f'};
    out.insert(out.end(), magic, magic + 4);
    put_byte(out, version);
    // Fifteen reserved bytes bring the header to 44: 4 of magic, 1 of version, 15 reserved and six
    // counts of 4 bytes.
    out.insert(out.end(), 15, 0);
    // The count for is_ut comes first here, though its bytes come last in the data. block_end
    // reads the counts in this same order.
    put_32(out, count(counts.isutcnt, zone.is_ut.size()));
    put_32(out, count(counts.isstdcnt, zone.is_std.size()));
    put_32(out, count(counts.leapcnt, leaps.size()));
    put_32(out, count(counts.timecnt, transitions.size()));
    put_32(out, count(counts.typecnt, zone.types.size()));
    put_32(out, count(counts.charcnt, designations.text.size()));

    layout.transition_times = out.size();
    for (const tzif_transition& transition : transitions) {
        put_time(transition.time);
    }
    layout.transition_types = out.size();
    for (const tzif_transition& transition : transitions) {
        put_byte(out, transition.type);
    }
    layout.types = out.size();
    for (std::size_t i = 0; i < zone.types.size(); ++i) {
        put_32(out, zone.types[i].utc_offset);
        put_byte(out, zone.types[i].is_dst);
        put_byte(out, designations.index[i]);
    }
    layout.designations = out.size();
    out.insert(out.end(), designations.text.begin(), designations.text.end());
    layout.leaps = out.size();
    for (const tzif_leap& leap : leaps) {
        put_time(leap.time);
        put_32(out, leap.correction);
    }
    layout.is_std = out.size();
    for (int indicator : zone.is_std) {
        put_byte(out, indicator);
    }
    layout.is_ut = out.size();
    for (int indicator : zone.is_ut) {
        put_byte(out, indicator);
    }
    layout.end = out.size();
    return layout;
}

bool has_second_block(const tzif_description& zone) {
    return zone.version >= '2';
}

tzif_block main_block(const tzif_description& zone) {
    // The values are matched to tzif_block's members by position. is_std and is_ut have the same
    // type, so swapping them would still compile.
    return {zone.transitions, zone.types, zone.leaps, zone.is_std, zone.is_ut,
            zone.designations};
}

bytes build(const tzif_description& zone, tzif_layout* layout) {
    const tzif_block main = main_block(zone);
    const designation_text designations = assemble_designations(main);
    bytes image;
    if (zone.v1_block) {
        // A substitute block brings its own designation text, but v1_counts still applies to it.
        layout->v1 = put_block(image, zone.version, *zone.v1_block,
                               assemble_designations(*zone.v1_block), zone.v1_counts, 4);
    } else {
        layout->v1 = put_block(image, zone.version, main, designations, zone.v1_counts, 4);
    }
    if (has_second_block(zone)) {
        layout->v2 = put_block(image, zone.version, main, designations, zone.v2_counts, 8);
        layout->footer = image.size();
        image.push_back('\n');
        image.insert(image.end(), zone.footer.begin(), zone.footer.end());
        image.push_back('\n');
    }
    layout->size = image.size();
    return image;
}

std::size_t block_end(const bytes& image, std::size_t header, std::size_t time_size) {
    if (image.size() < header + 44) {
        throw std::invalid_argument("no whole header at byte " + std::to_string(header));
    }
    // Adds each count times its record size to the header's 44 bytes. A block with one type and
    // one designation byte ends at 44 + 6 + 1 = 51. The end is not compared with the image's size
    // here.
    std::size_t end = header + 44;
    // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
    const std::size_t sizes[] = {1, 1, time_size + 4, time_size + 1, 6, 1};
    for (std::size_t field = 0; field < 6; ++field) {
        std::uint32_t count = 0;
        for (std::size_t i = 0; i < 4; ++i) count = count << 8 | image[header + 20 + 4 * field + i];
        end += std::size_t(count) * sizes[field];
    }
    return end;
}

}  // namespace

tzif_block slim_v1_block() {
    tzif_block block;
    block.types = {{0, 0, ""}};
    block.types[0].abbrev_index = 0;
    // Built from a count and a character, because a "\0" literal would be read as a C string and
    // give no bytes at all.
    block.designations = std::string(1, '\0');
    return block;
}

std::vector<unsigned char> slim_form(const std::vector<unsigned char>& image) {
    if (image.size() < 44 || image[4] < '2') {
        throw std::invalid_argument("not a version-2 or later image");
    }
    const std::size_t second_header = block_end(image, 0, 4);
    // Called only for its exception when the second header is not whole; the result is not needed.
    block_end(image, second_header, 8);
    tzif_description minimal;
    minimal.version = '\0';  // the first block alone; the version byte follows
    const tzif_block slim = slim_v1_block();
    minimal.types = slim.types;
    minimal.designations = slim.designations;
    bytes result = build_tzif(minimal);
    // Puts the source's version byte into the first header, which was built as version 1 so that
    // build_tzif would add no second block of its own.
    result[4] = image[4];
    result.insert(result.end(), image.begin() + std::ptrdiff_t(second_header), image.end());
    return result;
}

std::vector<unsigned char> build_tzif(const tzif_description& zone) {
    tzif_layout layout{};
    bytes image = build(zone, &layout);
    for (const tzif_patch& patch : zone.patches) {
        // Offsets refer to the uncut image, so a patch may lie beyond truncate_to. One beyond the
        // image itself makes at() throw std::out_of_range.
        image.at(patch.offset) = patch.byte;
    }
    // A cut at or beyond the image's size changes nothing.
    if (zone.truncate_to && *zone.truncate_to < image.size()) {
        image.resize(*zone.truncate_to);
    }
    return image;
}

// For example, v1.types + 4 is the is_dst byte of the first type, after its four offset bytes, and
// v1.types + 10 is that of the second.
tzif_layout layout_tzif(const tzif_description& zone) {
    tzif_layout layout{};
    build(zone, &layout);
    return layout;
}

void give_new_modification_time(const std::string& path) {
    // The time the file system gave, one nanosecond later for each file the
    // process has written: two writes within one tick still differ.
    static long long written = 0;
    std::error_code error;
    const auto given = std::filesystem::last_write_time(path, error);
    // The second call runs only if the first succeeded, so the single check below reports a
    // failure of either.
    if (!error) {
        std::filesystem::last_write_time(path, given + std::chrono::nanoseconds(++written), error);
    }
    if (error) {
        throw std::runtime_error("cannot set the modification time of " + path + ": " +
                                 error.message());
    }
}

std::string write_zone_file(const std::string& directory,
                            const std::string& name,
                            const std::vector<unsigned char>& image) {
    const std::filesystem::path path = std::filesystem::path(directory) / name;
    std::error_code error;
    // name may contain directories, as "America/New_York" does. Directories that already exist are
    // not an error.
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        throw std::runtime_error("cannot create the directory of " +
                                 path.string() + ": " + error.message());
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    // Closing flushes the data, so the check below also sees a late write error, and no later
    // flush can replace the modification time set afterwards.
    file.close();
    if (!file) {
        throw std::runtime_error("cannot write " + path.string());
    }
    give_new_modification_time(path.string());
    return path.string();
}

scoped_zone_dir::scoped_zone_dir() {
    // mkdtemp overwrites the X's in place, so this has to be a writable array and not a pointer to
    // a literal.
    char pattern[] = "/tmp/ztime-zones-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("cannot create a directory under /tmp");
    }
    path_ = pattern;
}

scoped_zone_dir::~scoped_zone_dir() {
    std::error_code ignored;
    // The overload with an error code reports a failed removal without throwing, which a
    // destructor must not do.
    std::filesystem::remove_all(path_, ignored);
}

std::string scoped_zone_dir::write(const std::string& name,
                                   const std::vector<unsigned char>& image) const {
    return write_zone_file(path_, name, image);
}

}  // namespace ztime::testing

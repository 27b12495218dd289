// Builds TZif zone images (RFC 8536) from a plain description, for test
// fixtures and fuzz seeds, and writes them into scratch zone directories.
//
// The description is the file's content, not a validated zone: a field may
// hold any value its byte or word can carry, so a refusal fixture differs
// from a valid one in exactly the field it breaks. The counts in the headers
// follow from the vectors unless an override says otherwise.
//
// The same encoder produces the built-in "posixrules" image at build time,
// so this file depends on the standard library and POSIX only.
#ifndef ZTIME_TESTS_SUPPORT_TZIF_WRITER_H
#define ZTIME_TESTS_SUPPORT_TZIF_WRITER_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ztime::testing {

struct tzif_transition {
    std::int64_t time;  // seconds since 1970, signed as in the file
    int type;           // written as one unsigned byte
};

struct tzif_type {
    std::int32_t utc_offset;  // seconds east of UTC
    int is_dst;               // written as one byte: 0, 1, or a fault
    std::string abbrev;       // placed in the assembled designation text
    // Written as the designation index when 0 or more (one byte); -1 takes
    // the index of abbrev in the designation text.
    int abbrev_index = -1;
};

struct tzif_leap {
    std::int64_t time;
    std::int32_t correction;
};

// Header counts that replace the ones derived from the data; the data
// written stays as described.
struct tzif_counts {
    std::optional<std::int32_t> isutcnt;
    std::optional<std::int32_t> isstdcnt;
    std::optional<std::int32_t> leapcnt;
    std::optional<std::int32_t> timecnt;
    std::optional<std::int32_t> typecnt;
    std::optional<std::int32_t> charcnt;
};

struct tzif_patch {
    std::size_t offset;
    unsigned char byte;
};

// The content of one data block, for a version-1 block unlike the 64-bit
// block (a slim file's minimal one): times written as 32 bits, the counts
// following from the vectors unless tzif_description::v1_counts says
// otherwise, the designation text assembled as described below.
struct tzif_block {
    std::vector<tzif_transition> transitions;
    std::vector<tzif_type> types;
    std::vector<tzif_leap> leaps;
    std::vector<int> is_std;
    std::vector<int> is_ut;
    std::optional<std::string> designations;
};

// The version-1 block of a slim file: no transitions, one type of offset 0,
// one NUL of designation text.
tzif_block slim_v1_block();

struct tzif_description {
    // '\0' for version 1; from '2' on the image also holds the second
    // header, the 64-bit data block and the footer.
    char version = '\0';
    std::vector<tzif_transition> transitions;
    std::vector<tzif_type> types;
    std::vector<tzif_leap> leaps;
    // One byte per entry; their lengths are isstdcnt and isutcnt, so they
    // may differ from the number of types.
    std::vector<int> is_std;
    std::vector<int> is_ut;
    // The footer's TZ string, written between two newlines (version 2 on).
    std::string footer;

    // The designation text. Unset: assembled from the types' abbreviations
    // in type order, each followed by a NUL, an abbreviation already present
    // as a whole entry shared. Set: these bytes exactly (embedded NULs and
    // all), and a type with abbrev_index -1 gets the first entry equal to
    // its abbreviation (a missing one is an error).
    std::optional<std::string> designations;

    // The version-1 block holds only the transitions and leap records whose
    // times fit in 32 signed bits; the 64-bit block holds all of them.
    tzif_counts v1_counts;
    tzif_counts v2_counts;

    // Set: the version-1 block holds this instead, and the vectors above
    // fill the 64-bit block alone.
    std::optional<tzif_block> v1_block;

    // Applied to the finished image, patches first, then the cut.
    std::vector<tzif_patch> patches;
    std::optional<std::size_t> truncate_to;
};

// Where each part of one header and data block begins.
struct tzif_block_layout {
    std::size_t header;
    std::size_t transition_times;
    std::size_t transition_types;
    std::size_t types;  // 6 bytes per type: offset, is_dst, index
    std::size_t designations;
    std::size_t leaps;
    std::size_t is_std;
    std::size_t is_ut;
    std::size_t end;
};

struct tzif_layout {
    tzif_block_layout v1;
    std::optional<tzif_block_layout> v2;
    std::optional<std::size_t> footer;  // the opening newline
    std::size_t size;                   // before truncation
};

// The image's bytes. Throws std::invalid_argument for a description that
// cannot be written (a designation missing from an explicit text).
std::vector<unsigned char> build_tzif(const tzif_description& zone);

// Offsets into the image build_tzif gives for zone, for patches.
tzif_layout layout_tzif(const tzif_description& zone);

// The slim form of a version-2 or later image: its second header, 64-bit
// block and footer after a minimal version-1 block (slim_v1_block) under a
// header with the same version byte. Throws std::invalid_argument for an
// image without a whole second header.
std::vector<unsigned char> slim_form(const std::vector<unsigned char>& image);

// Sets path's modification time to one no other file written by the
// process has: the engine keeps what it read of a file until its identity
// (inode, size, times) changes, and a rewrite within one tick of the file
// system's clock would otherwise look like the file before.
void give_new_modification_time(const std::string& path);

// Writes image to directory/name, creating the directories on the way, and
// returns that path. Throws std::runtime_error when the file cannot be made; the
// file gets a modification time of its own (give_new_modification_time).
std::string write_zone_file(const std::string& directory,
                            const std::string& name,
                            const std::vector<unsigned char>& image);

// A fresh directory under /tmp for fixture zones, removed with everything
// in it when the object goes.
class scoped_zone_dir {
public:
    scoped_zone_dir();
    ~scoped_zone_dir();
    scoped_zone_dir(const scoped_zone_dir&) = delete;
    scoped_zone_dir& operator=(const scoped_zone_dir&) = delete;

    const std::string& path() const { return path_; }

    // write_zone_file into this directory.
    std::string write(const std::string& name,
                      const std::vector<unsigned char>& image) const;

private:
    std::string path_;
};

}  // namespace ztime::testing

#endif  // ZTIME_TESTS_SUPPORT_TZIF_WRITER_H

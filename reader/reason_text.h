// Why a zone file or a TZ string was refused, in words kept in one place:
// describe() (zone values and the C interface) and the tool's explain take
// them from here, so that one reason reads one way wherever it is shown.
//
// Positions in words: a TZ string's character counts from 1, as a reader
// counts ("refused at character 15"); a byte of a file or image is its
// offset from 0, as od and hexdump show it ("refused at byte 36"). The
// numbers the load results carry are offsets from 0 for both.
#ifndef ZTIME_READER_REASON_TEXT_H
#define ZTIME_READER_REASON_TEXT_H

#include <cstddef>

#include "reader/load_context.h"

namespace ztime {

// What a TZ-string parse stopped at ("the start date is not followed by ','
// and an end date"); "accepted" for an accepted one.
const char* tz_reason_text(tz_reason reason);

// The words of one check of the zone file reader. The tool reads the file
// again and says what it found: "<subject> is <value>, but <rule>" for a
// header count, "<subject> <entry> is <value>, but <rule>" for a byte of
// the data, where a "%d" in rule stands for the count of the file that
// bounds it. summary is the whole reason without the file's values, as
// describe() says it. Every member is null for a reason that is no check of
// the data (an open that failed, a load that succeeded).
struct file_check_words {
    const char* subject;
    const char* rule;
    const char* summary;
};
file_check_words file_check_words_of(zone_reason reason);

// zone_result::check holds the reason's code and, above it, marks that let
// describe() say more than the code does.
constexpr int CHECK_REASON_MASK = 0xff;
// The refused bytes do not begin with "TZif": no zone file at all. The
// reader never looks at the magic; only the words do.
constexpr int CHECK_NOT_TZIF = 0x100;
// not_found from the embedded table: no zone of that name is compiled in.
constexpr int CHECK_EMBEDDED = 0x200;

constexpr char NOT_TZIF_TEXT[] = "this is not a zone file: it does not begin with \"TZif\"";
constexpr char EMBEDDED_NOT_FOUND_TEXT[] = "the embedded table holds no zone of that name";

// True when the image does not begin with "TZif" (an empty or short one
// included).
bool lacks_tzif_magic(const unsigned char* image, std::size_t length);

}  // namespace ztime

#endif  // ZTIME_READER_REASON_TEXT_H

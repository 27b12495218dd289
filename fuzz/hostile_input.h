// The byte layout of a hostile zone file in the fuzz inputs of the targets
// that hold mktime to its bound and the civil lookup to to_local: the
// parts the attack found worth changing (the types and their count, the
// order of the times, the leap records and their corrections, a footer),
// written by the TZif writer and read by the reader, so that every file a
// target tries is one the reader takes or refuses as it would from disk.
//
// Layout: type count byte (plus 1); per type an int32 offset and a byte
// (bit 0 the daylight flag, bits 1-3 its name); transition count, two
// bytes (at most 1200); an int32 the times are moved back by (so that some
// lie before 1970); per transition a uint32 time and a type byte; an order
// byte (0 as given, 1 sorted, 2 sorted with
// the neighbours at a two-byte position swapped, 3 sorted with every
// seventh pair swapped, 4 sorted backwards); leap count byte (at most 50);
// per leap record a uint32 time and an int32 correction; a byte (bit 0:
// the leap records sorted); a footer byte (0: none, else one of a few TZ
// strings, extreme ones among them).
#ifndef ZTIME_FUZZ_HOSTILE_INPUT_H
#define ZTIME_FUZZ_HOSTILE_INPUT_H

#include "fuzz_input.h"
#include "support/tzif_writer.h"
#include "ztime/zone.h"

namespace ztime::fuzz {

// The file the input describes, loaded into value: false when the reader
// refuses it.
bool load_hostile_file(input_reader& input, zone* value);

// The same file as input bytes, for the seeds: the description's types,
// times (cut to 32 bits) in their order, leap records and footer (one of
// those the layout knows, or none).
void write_hostile_file(const testing::tzif_description& description, input_writer* out);

}  // namespace ztime::fuzz

#endif  // ZTIME_FUZZ_HOSTILE_INPUT_H

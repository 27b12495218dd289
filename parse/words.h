// The parsers' refusals in words, kept in one place as the readers' are in
// reader/reason_text.h: describe(), the C interface and the tool take them
// from here.
#ifndef ZTIME_PARSE_WORDS_H
#define ZTIME_PARSE_WORDS_H

#include "ztime/parse.h"

namespace ztime {

// What zone::load_offset takes, for its refusal.
constexpr char OFFSET_FORM_TEXT[] =
    "an ISO offset is Z, +hh, +hh:mm or +hhmm (or -), or UTC or GMT with +h[h][[:]mm] or "
    "nothing, hours 0-23, minutes 0-59";

}  // namespace ztime

#endif  // ZTIME_PARSE_WORDS_H

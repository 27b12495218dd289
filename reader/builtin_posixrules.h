// The built-in default rules: the image the reader takes for "posixrules"
// when that file cannot be opened, computed at build time by
// generators/make_builtin_posixrules.
#ifndef ZTIME_READER_BUILTIN_POSIXRULES_H
#define ZTIME_READER_BUILTIN_POSIXRULES_H

#include <cstddef>

namespace ztime {

constexpr std::size_t BUILTIN_POSIXRULES_SIZE = 1267;
extern const unsigned char builtin_posixrules[BUILTIN_POSIXRULES_SIZE];

}  // namespace ztime

#endif  // ZTIME_READER_BUILTIN_POSIXRULES_H

// The engine's only I/O: read a whole file in one request.
#ifndef ZTIME_PLATFORM_FILE_H
#define ZTIME_PLATFORM_FILE_H

#include <cstddef>

namespace ztime {

enum class file_status { ok, open_failed, read_failed, close_failed };

// Opens path read-only in binary mode, reads up to capacity bytes in one
// request and closes it: one open, one read, one close for a regular file.
// A read that delivers fewer bytes than asked is taken as the end of the
// file (so a pipe gives only what its first read delivers); one interrupted
// before it delivered anything is repeated. A path that begins "/dev/env/NAME" stands for the value of NAME
// (nothing when unset) followed by the rest of the path. *length receives the
// bytes read when the result is ok or close_failed.
file_status read_file(const char* path, unsigned char* buffer,
                      std::size_t capacity, std::size_t* length);

}  // namespace ztime

#endif  // ZTIME_PLATFORM_FILE_H

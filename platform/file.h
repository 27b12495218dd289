// The engine's only I/O: read a whole file in one request.
#ifndef ZTIME_PLATFORM_FILE_H
#define ZTIME_PLATFORM_FILE_H

#include <cstddef>

namespace ztime {

enum class file_status {
    ok,
    open_failed,        // the open failed for a reason none of the others name
    read_failed,
    close_failed,
    not_found,          // no such file, or a part of the path is no directory
    permission_denied,  // the file or a directory on the way may not be read
    too_many_links,     // a loop of symbolic links, or too long a chain
    not_regular,        // a FIFO, a device, a socket or a directory
    path_too_long,      // a /dev/env/ name past 255 characters, or what it resolves to past 4095
};

// Opens path read-only in binary mode, reads up to capacity bytes in one
// request and closes it: one open, one read, one close for a regular file.
// Only regular files are read: the open never blocks (it asks not to, and
// takes no controlling terminal), and anything else is refused as
// not_regular before a read. A read that delivers fewer bytes than asked is
// taken as the end of the file; one interrupted before it delivered
// anything is repeated. A path that begins "/dev/env/NAME" stands for the
// value of NAME (nothing when unset) followed by the rest of the path; the
// empty path is not_found; a variable name of more than 255 characters, or
// a resolved path of more than 4095, is path_too_long. *length receives the bytes read when the result
// is ok or close_failed.
file_status read_file(const char* path, unsigned char* buffer,
                      std::size_t capacity, std::size_t* length);

// Bytes a "/dev/env/" path may resolve into, its NUL included.
constexpr std::size_t FILE_PATH_SCRATCH_SIZE = 4096;

// read_file with the path resolved inside buffer, which the read then
// overwrites: capacity is at least FILE_PATH_SCRATCH_SIZE, and the frame
// holds no path of its own (the zone reader's loads run in a small stack).
// A smaller buffer is refused as path_too_long.
file_status read_file_in(const char* path, unsigned char* buffer, std::size_t capacity,
                         std::size_t* length);

// What tells one content of a file from another without reading it: the
// file's device and inode, its size, mode and the times of its last
// modification and status change (to the nanosecond), symbolic links
// followed. A file replaced by a rename has another inode; one rewritten in
// place another modification time, unless the rewrite keeps the size and
// falls within one tick of the file system's clock. status is ok when the
// rest is set; otherwise the rest is zero and status says, as read_file's
// open would, why the file could not be looked at.
struct file_identity {
    file_status status;
    unsigned mode;
    unsigned long long device;
    unsigned long long inode;
    long long size;
    long long modified_seconds;
    long modified_nanoseconds;
    long long changed_seconds;
    long changed_nanoseconds;
};

// One stat of path (resolved as read_file resolves it, inside scratch of
// FILE_PATH_SCRATCH_SIZE bytes) into *identity.
void read_file_identity(const char* path, file_identity* identity, char* scratch);

inline bool same_file_identity(const file_identity& a, const file_identity& b) {
    return a.status == b.status && a.mode == b.mode && a.device == b.device &&
           a.inode == b.inode && a.size == b.size && a.modified_seconds == b.modified_seconds &&
           a.modified_nanoseconds == b.modified_nanoseconds &&
           a.changed_seconds == b.changed_seconds &&
           a.changed_nanoseconds == b.changed_nanoseconds;
}

// Whether path names a directory, symbolic links followed.
bool is_directory(const char* path);

// The target of the symbolic link path, NUL-terminated in buffer: its
// length, or -1 when path is no link or the target needs size bytes or more.
long read_link(const char* path, char* buffer, std::size_t size);

// The status of an open that failed with error_number (an errno value).
file_status open_failure_status(int error_number);

}  // namespace ztime

#endif  // ZTIME_PLATFORM_FILE_H

// What the zone-value face asks of the file system besides a file's bytes:
// whether a zone directory is there, and where /etc/localtime points.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file.h"

namespace ztime {

bool is_directory(const char* path) {
    struct stat status;
    return path != nullptr && ::stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

long read_link(const char* path, char* buffer, std::size_t size) {
    if (path == nullptr || size == 0) return -1;
    ssize_t length = ::readlink(path, buffer, size);
    if (length < 0 || std::size_t(length) >= size) return -1;
    buffer[length] = '\0';
    return long(length);
}

}  // namespace ztime

#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ztime/ztime.h"

namespace ztime {

namespace {

constexpr char ENV_PREFIX[] = "/dev/env/";
constexpr std::size_t ENV_PREFIX_LENGTH = sizeof ENV_PREFIX - 1;
constexpr std::size_t RESOLVED_PATH_MAX = FILE_PATH_SCRATCH_SIZE;
// A longer variable name is no variable: the path does not resolve.
constexpr std::size_t VARIABLE_NAME_MAX = 255;

// "/dev/env/NAME/rest" becomes the value of NAME followed by "/rest". Returns
// the path to open, or null when the result would not fit.
const char* resolve_env_path(const char* path, char* resolved) {
    if (std::strncmp(path, ENV_PREFIX, ENV_PREFIX_LENGTH) != 0) return path;
    const char* name = path + ENV_PREFIX_LENGTH;
    const char* rest = std::strchr(name, '/');
    if (rest == nullptr) rest = name + std::strlen(name);
    std::size_t name_length = std::size_t(rest - name);
    char variable[VARIABLE_NAME_MAX + 1];
    if (name_length > VARIABLE_NAME_MAX) return nullptr;
    std::memcpy(variable, name, name_length);
    variable[name_length] = '\0';
    const char* value = ztime::getenv(variable);
    if (value == nullptr) value = "";
    std::size_t value_length = std::strlen(value);
    std::size_t rest_length = std::strlen(rest);
    if (value_length + rest_length >= RESOLVED_PATH_MAX) return nullptr;
    std::memcpy(resolved, value, value_length);
    std::memcpy(resolved + value_length, rest, rest_length + 1);
    return resolved;
}

}  // namespace

file_status open_failure_status(int error_number) {
    switch (error_number) {
        case ENOENT:
        case ENOTDIR:
            return file_status::not_found;
        case EACCES:
        case EPERM:
            return file_status::permission_denied;
        case ELOOP:
            return file_status::too_many_links;
        // A socket, or a device with no driver behind it: files that exist
        // but are no regular file.
        case ENXIO:
        case ENODEV:
            return file_status::not_regular;
        default:
            return file_status::open_failed;
    }
}

void read_file_identity(const char* path, file_identity* identity, char* scratch) {
    *identity = file_identity{};
    const char* real_path = resolve_env_path(path, scratch);
    if (real_path == nullptr) {
        identity->status = file_status::path_too_long;
        return;
    }
    if (real_path[0] == '\0') {
        identity->status = file_status::not_found;
        return;
    }
    struct stat status;
    if (::stat(real_path, &status) != 0) {
        identity->status = open_failure_status(errno);
        return;
    }
    identity->status = file_status::ok;
    identity->mode = unsigned(status.st_mode);
    identity->device = static_cast<unsigned long long>(status.st_dev);
    identity->inode = static_cast<unsigned long long>(status.st_ino);
    identity->size = static_cast<long long>(status.st_size);
    identity->modified_seconds = static_cast<long long>(status.st_mtim.tv_sec);
    identity->modified_nanoseconds = long(status.st_mtim.tv_nsec);
    identity->changed_seconds = static_cast<long long>(status.st_ctim.tv_sec);
    identity->changed_nanoseconds = long(status.st_ctim.tv_nsec);
}

namespace {

file_status read_resolved(const char* real_path, unsigned char* buffer, std::size_t capacity,
                          std::size_t* length) {
    if (real_path == nullptr) return file_status::path_too_long;
    if (real_path[0] == '\0') return file_status::not_found;

    // A FIFO without a writer would block the open, a terminal could become
    // the controlling one: O_NONBLOCK and O_NOCTTY keep the open harmless,
    // and fstat then refuses whatever is not a regular file before a read
    // could wait on it. A regular file's reads ignore O_NONBLOCK.
    int descriptor;
    do {
        descriptor = ::open(real_path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return open_failure_status(errno);
    struct stat status;
    if (::fstat(descriptor, &status) != 0) {
        ::close(descriptor);
        return file_status::open_failed;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return file_status::not_regular;
    }

    // A regular file's read returns fewer bytes than asked only at the end
    // of the file, so the read that does so ends the loading: asking again
    // would cost a second request only to be told 0. A read interrupted
    // before it delivered anything is repeated.
    std::size_t total = 0;
    bool read_error = false;
    while (total < capacity) {
        std::size_t asked = capacity - total;
        ssize_t got = ::read(descriptor, buffer + total, asked);
        if (got < 0) {
            if (errno == EINTR) continue;
            read_error = true;
            break;
        }
        total += std::size_t(got);
        if (std::size_t(got) < asked) break;
    }
    if (::close(descriptor) != 0 && errno != EINTR) return file_status::close_failed;
    if (read_error) return file_status::read_failed;
    *length = total;
    return file_status::ok;
}

}  // namespace

file_status read_file(const char* path, unsigned char* buffer,
                      std::size_t capacity, std::size_t* length) {
    char resolved[RESOLVED_PATH_MAX];
    return read_resolved(resolve_env_path(path, resolved), buffer, capacity, length);
}

file_status read_file_in(const char* path, unsigned char* buffer, std::size_t capacity,
                         std::size_t* length) {
    if (capacity < FILE_PATH_SCRATCH_SIZE) return file_status::path_too_long;
    // The open takes the path before the read overwrites it.
    char* resolved = reinterpret_cast<char*>(buffer);
    return read_resolved(resolve_env_path(path, resolved), buffer, capacity, length);
}

}  // namespace ztime

// The file layer of a build without a file system (ZTIME_NO_FILES): every
// open fails as a missing file does, so zones come from the embedded table
// or a TZ string, and "posixrules" from the built-in image.
#include "platform/file.h"

namespace ztime {

file_status read_file(const char*, unsigned char*, std::size_t, std::size_t*) {
    return file_status::not_found;
}

file_status read_file_in(const char*, unsigned char*, std::size_t, std::size_t*) {
    return file_status::not_found;
}

void read_file_identity(const char*, file_identity* identity, char*) {
    *identity = file_identity{};
    identity->status = file_status::not_found;
}

bool is_directory(const char*) { return false; }

long read_link(const char*, char*, std::size_t) { return -1; }

}  // namespace ztime

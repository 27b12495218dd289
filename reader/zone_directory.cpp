// The zone directory's rule: the caller's, the environment's, the system's,
// or the current directory.
#include "reader/zone_directory.h"

#include <cstring>

#include "platform/environment.h"
#include "platform/file.h"

namespace ztime {

namespace {

// Picks one zone directory by fixed precedence and writes it as joined text with its length. The
// first source that applies wins and returns at once, so later ones are never consulted, even if
// the chosen text proves too long.
void set_zone_directory(zone_directory_text* directory, const char* first, const char* second) {
    std::size_t first_length = std::strlen(first);
    std::size_t second_length = std::strlen(second);
    directory->length = first_length + second_length;
    // The full length stays recorded beside the empty text, so read_zone_file's length test
    // refuses any relative name before copying from it.
    if (directory->length > ZONE_PATH_MAX) {
        directory->text[0] = '\0';
        return;
    }
    std::memcpy(directory->text, first, first_length);
    // The extra byte is second's NUL, which ends the text even when second is empty.
    std::memcpy(directory->text + first_length, second, second_length + 1);
}

}  // namespace

zone_directory_source find_zone_directory(zone_directory_text* directory, const char* given,
                                          bool system_fallback,
                                          bool (*is_there)(const char* path)) {
    if (given != nullptr && given[0] != '\0') {
        set_zone_directory(directory, given, "");
        return zone_directory_source::given;
    }
    const zone_directory_variables variables = read_zone_directory_variables();
    if (variables.tzdir != nullptr) {
        set_zone_directory(directory, variables.tzdir, "");
        return zone_directory_source::tzdir;
    }
    if (variables.ztdir != nullptr) {
        // A ZTDIR of "/opt/z" gives "/opt/z/zoneinfo", length 15.
        set_zone_directory(directory, variables.ztdir, ZONEINFO_SUFFIX);
        return zone_directory_source::ztdir;
    }
    if (is_there == nullptr) is_there = is_directory;
    // Testing system_fallback first spares the directory probe when it is off.
    if (system_fallback && is_there(SYSTEM_ZONE_DIRECTORY)) {
        set_zone_directory(directory, SYSTEM_ZONE_DIRECTORY, "");
        return zone_directory_source::system;
    }
    set_zone_directory(directory, CURRENT_DIRECTORY, "");
    return zone_directory_source::current;
}

}  // namespace ztime

/*
 * Finds the installed zone files by their leading bytes rather than by name, and reads whole files
 * into memory.
 */
#include "helpers/system_zones.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace ztime::testing {

namespace fs = std::filesystem;

const char SYSTEM_ZONEINFO[] = "/usr/share/zoneinfo";

std::vector<std::string> system_zone_files() {
    std::vector<std::string> files;
    std::error_code error;
    // The error_code overload returns false for a missing directory instead of throwing, which
    // gives the empty list.
    if (!fs::is_directory(SYSTEM_ZONEINFO, error)) return files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(SYSTEM_ZONEINFO)) {
        if (entry.is_symlink() || !entry.is_regular_file()) continue;
        char magic[4] = {};
        std::ifstream file(entry.path(), std::ios::binary);
        // A file shorter than four bytes fails the read, so it is skipped before the comparison.
        if (file.read(magic, sizeof magic) && std::memcmp(magic, "TZif", 4) == 0) {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<unsigned char> file_image(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
}

}  // namespace ztime::testing

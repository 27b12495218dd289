// The system's compiled zones, for tests that walk every one of them.
#ifndef ZTIME_TESTS_SUPPORT_SYSTEM_ZONES_H
#define ZTIME_TESTS_SUPPORT_SYSTEM_ZONES_H

#include <string>
#include <vector>

namespace ztime::testing {

// Where the system keeps its compiled zones.
extern const char SYSTEM_ZONEINFO[];

// Every TZif file under SYSTEM_ZONEINFO, right/ included, sorted; a link is
// the file it names, so links are left out. Empty when none is installed.
std::vector<std::string> system_zone_files();

// The bytes of a file, empty when it cannot be read.
std::vector<unsigned char> file_image(const std::string& path);

}  // namespace ztime::testing

#endif  // ZTIME_TESTS_SUPPORT_SYSTEM_ZONES_H

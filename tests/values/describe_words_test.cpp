// describe() in the tool's words: what a refused load was, said truly,
// whichever way the bytes or the name came in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "reader/load_context.h"
#include "reader/zone_file.h"
#include "support/tzif_writer.h"
#include "zone/zone_rules.h"

namespace {

using ztime::testing::build_tzif;
using ztime::testing::scoped_zone_dir;
using ztime::testing::tzif_description;

// The text comes back through a 256-byte buffer read up to its NUL, so an expected text of more
// than 255 characters could not match. That matters for the README case below, whose text carries
// the path of the test's directory.
std::string described(const ztime::zone_result& result) {
    char text[256];
    ztime::describe(result, text, sizeof text);
    return text;
}

// Takes the string's own length, so no terminating NUL is added: bytes_of("TZi") is exactly three
// bytes.
std::vector<unsigned char> bytes_of(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

TEST(DescribeWords, BytesThatAreNoZoneFileAreSaidToBeNone) {
    tzif_description zone;
    zone.types = {{3600, 0, "AAA"}};
    std::vector<unsigned char> valid = build_tzif(zone);
    // 50 bytes get past the 44 of a header, so this image is refused for what its counts call for
    // and not for a short header.
    std::vector<unsigned char> cut(valid.begin(), valid.begin() + 50);
    std::vector<unsigned char> no_types = valid;
    // The count is four bytes, high byte first, starting at byte 36. With one type only its last
    // byte, 39, is nonzero, so clearing that makes the whole count 0. The refusal names byte 36,
    // where the field starts.
    no_types[36 + 3] = 0;  // typecnt 0
    struct row {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* text;
    };
    // The rows pin the order of the checks. "TZi" is also shorter than a header, yet it is told it
    // does not begin with "TZif"; "TZif2" has those four letters, so its length of 5 is what gets
    // reported.
    const row rows[] = {
        {"a password file", bytes_of("root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1:daemon:"
                                     "/usr/sbin:/usr/sbin/nologin\n"),
         "zone image refused: this is not a zone file: it does not begin with \"TZif\""},
        {"three bytes", bytes_of("TZi"),
         "zone image refused: this is not a zone file: it does not begin with \"TZif\""},
        {"a short TZif", bytes_of("TZif2"),
         "zone image refused: 5 bytes, fewer than the 44 of a header"},
        {"a cut TZif", cut, "zone image refused: 50 bytes, fewer than the counts require"},
        {"no types", no_types,
         "zone image refused at byte 36: the type count (typecnt) must lie within 1..256"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        ztime::zone value;
        EXPECT_EQ(described(value.load_image(r.bytes.data(), r.bytes.size())), r.text);
    }

    // The same through a file.
    scoped_zone_dir zones;
    zones.write("README", bytes_of("# Zones\n\nThese files are the zones of the suite.\n" +
                                   std::string(100, '.')));
    // An ASSERT, because the bare name README is looked up under TZDIR; were it not set, the
    // checks below would be about some other directory.
    ASSERT_EQ(ztime::putenv(("TZDIR=" + zones.path()).c_str()), 0);
    ztime::zone value;
    // The reason is worded as for bytes in memory, but a file's text opens with "zone file" and
    // ends with the full path in parentheses.
    EXPECT_EQ(described(value.load_file("README")),
              "zone file refused: this is not a zone file: it does not begin with \"TZif\" (" +
                  zones.path() + "/README)");
    // Here the name goes in as a TZ value, and file_status keeps how the attempt at a file ended.
    ztime::zone_result as_value = value.load("README");
    EXPECT_EQ(as_value.file_status, ztime::zone_status::file_refused);
}

TEST(DescribeWords, ATzStringsCharacterCountsFromOne) {
    struct row {
        const char* text;
        const char* described;
    };
    // A position may be one past the end when something is missing there: "EST" has 3 characters
    // and is refused at 4, "EST5EDT,M3.2.0" has 14 and is refused at 15. The unclosed '<' is
    // reported where it opens, at 1, not where the text runs out.
    const row rows[] = {
        {"<AB", "TZ string refused at character 1: the standard name opens with '<' and has no "
                "closing '>'"},
        {"EST", "TZ string refused at character 4: the text ends after the standard name; an "
                "offset must follow it"},
        {"EST5EDT,M3.2.0", "TZ string refused at character 15: the start date is not followed "
                           "by ',' and an end date"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        ztime::zone value;
        ztime::zone_result result = value.load_tz_string(r.text);
        EXPECT_EQ(described(result), r.described);
    }
}

TEST(DescribeWords, AVariableNameTooLongForAPathIsSaidToBeTooLong) {
    ztime::zone value;
    const std::string path = "/dev/env/" + std::string(300, 'N') + "/etc/localtime";
    // The path is 9 + 300 + 14 = 323 characters long. Its text says "not opened" rather than
    // "refused", and leaves the path out.
    ztime::zone_result result = value.load_file(path.c_str());
    EXPECT_EQ(result.status, ztime::zone_status::path_too_long);
    EXPECT_EQ(described(result), "zone file not opened: its path is too long");
}

// Two newlines with nothing between say nothing of later times: no
// refusal, and the rules are the file's own.
TEST(DescribeWords, AnEmptyFooterIsNoRefusedOne) {
    tzif_description zone;
    // A TZif file has a footer only from version 2 on.
    zone.version = '2';
    zone.types = {{3600, 0, "AAA"}, {7200, 1, "BBB"}};
    zone.transitions = {{1000000000, 1}};
    zone.footer = "";
    std::vector<unsigned char> image = build_tzif(zone);
    ztime::zone_rules rules{};
    ztime::zone_directory_text directory{};
    auto storage = std::make_unique<ztime::load_storage>();
    const ztime::load_buffers buffers = storage->buffers();
    // The context is given the addresses of directory and buffers, so both are locals that outlive
    // the decode.
    ztime::load_context context = ztime::make_load_context(&directory, &buffers);
    ztime::zone_load_result result =
        ztime::decode_zone_image(context, image.data(), image.size(), &rules, 1);
    EXPECT_EQ(result.reason, ztime::zone_reason::loaded);
    EXPECT_EQ(result.footer, ztime::footer_outcome::empty);
    EXPECT_EQ(rules.type_count, 2);
}

}  // namespace

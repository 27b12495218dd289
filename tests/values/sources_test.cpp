// Where a zone value's loads look and what they keep: a directory given by
// the program, else the environment's, else the system's; the tried path
// and a refused file's byte in the result; the name a zone was loaded from
// and the local zone's name; the string_view forms and the small helpers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "helpers/system_zones.h"
#include "support/tzif_writer.h"
#include "ztime/ztime.h"

namespace {

using ztime::zone_status;
using ztime::testing::scoped_zone_dir;

// A zone file with a single type and no transitions. Its offset serves as a mark: the tests read
// it back to tell which of several files was loaded.
std::vector<unsigned char> one_type_zone(int offset, const char* abbrev) {
    ztime::testing::tzif_description zone;
    zone.types = {{offset, 0, abbrev}};
    return ztime::testing::build_tzif(zone);
}

// A name without "=" removes the variable. An ASSERT that fails here leaves this helper only, not
// the test that called it.
void unset_zone_environment() {
    ASSERT_EQ(ztime::putenv("TZDIR"), 0);
    ASSERT_EQ(ztime::putenv("ZTDIR"), 0);
}

// The same zone name exists in both directories, with 3600 in the given one and 7200 in the
// environment's, so the offset shows which was searched.
TEST(ZoneSources, TheGivenDirectoryThenTheEnvironmentThenTheSystem) {
    scoped_zone_dir given;
    given.write("Here/Zone", one_type_zone(3600, "GIV"));
    scoped_zone_dir from_environment;
    from_environment.write("Here/Zone", one_type_zone(7200, "ENV"));
    ASSERT_EQ(ztime::putenv(("TZDIR=" + from_environment.path()).c_str()), 0);

    ztime::zone zone;
    EXPECT_EQ(zone.load("Here/Zone", given.path().c_str()).status, zone_status::ok);
    EXPECT_EQ(zone.type(zone.default_type()).utc_offset, 3600);
    EXPECT_EQ(zone.load_file(std::string("Here/Zone"), given.path()).status, zone_status::ok);
    EXPECT_EQ(zone.type(zone.default_type()).utc_offset, 3600);
    // Null and empty are no directory given.
    for (const char* none : {static_cast<const char*>(nullptr), ""}) {
        EXPECT_EQ(zone.load_file("Here/Zone", none).status, zone_status::ok);
        // 7200 means that the environment's file was read, although the zone held the other one
        // until now.
        EXPECT_EQ(zone.type(zone.default_type()).utc_offset, 7200);
    }

    // Neither TZDIR nor ZTDIR: the system's directory, never "./".
    unset_zone_environment();
    ztime::zone_result result = zone.load_file("No/Such_Zone");
    EXPECT_EQ(result.status, zone_status::not_found);
    // The checks below need zone files installed on the host; without them the test ends here,
    // with the failed lookup already checked.
    if (ztime::testing::system_zone_files().empty()) return;
    EXPECT_STREQ(result.path, "/usr/share/zoneinfo/No/Such_Zone");
    EXPECT_EQ(zone.load("Europe/Paris").status, zone_status::ok);
    EXPECT_STREQ(zone.name(), "Europe/Paris");
}

// load tries the text as a file first and then as a TZ string. The status is that of the last
// attempt, while file_status and file_position keep the first. Byte 36 is where a TZif header
// holds the type count, here 0. As a TZ string, "Broken" is a six-letter name with no offset after
// it, hence character 7.
TEST(ZoneSources, AFailedLoadKeepsThePathAndTheRefusedFilesCheck) {
    scoped_zone_dir zones;
    ztime::testing::tzif_description no_types;
    no_types.types = {};
    zones.write("Broken", ztime::testing::build_tzif(no_types));
    ztime::zone zone;
    // Refused as a file, then refused as a TZ string: both reasons kept.
    ztime::zone_result result = zone.load("Broken", zones.path().c_str());
    EXPECT_EQ(result.status, zone_status::tz_string_refused);
    EXPECT_EQ(result.file_status, zone_status::file_refused);
    EXPECT_EQ(result.file_position, 36);
    EXPECT_EQ(std::string(result.path), zones.path() + "/Broken");
    char text[300];
    ztime::describe(result, text, sizeof text);
    EXPECT_STREQ(text,
                 "zone file refused at byte 36: the type count (typecnt) must lie within 1..256; "
                 "as a TZ string, refused at character 7: the text ends after the standard name; "
                 "an offset must follow it");

    // A path, and the default local zone's file.
    result = zone.load_file("/no/such/dir/Zone");
    // An absolute path is tried as it stands, with no directory put before it.
    EXPECT_STREQ(result.path, "/no/such/dir/Zone");
    ztime::describe(result, text, sizeof text);
    EXPECT_STREQ(text, "zone file not found (/no/such/dir/Zone)");
    ASSERT_EQ(ztime::putenv(("ZTDIR=" + zones.path()).c_str()), 0);
    result = zone.load_file(nullptr);
    // A null name stands for the local zone's file under ZTDIR. No such file was written, yet the
    // result still tells which path was tried.
    EXPECT_EQ(std::string(result.path), zones.path() + "/etc/localtime");
    // A TZ string or an image tries no file.
    EXPECT_STREQ(zone.load_tz_string("<+05>-5,bad").path, "");
    EXPECT_STREQ(zone.load_image(nullptr, 0).path, "");
}

TEST(ZoneSources, AZoneKnowsItsName) {
    scoped_zone_dir zones;
    zones.write("Area/City", one_type_zone(3600, "ONE"));
    // The bytes are kept in a variable that outlives the rows, because the lambda below captures
    // it by reference.
    std::vector<unsigned char> image = one_type_zone(0, "IMG");
    // A path that loads but passes the room for a name.
    const std::string long_path =
        zones.write(std::string(230 - zones.path().size(), 'n'), one_type_zone(0, "LNG"));
    struct row {
        const char* what;
        std::function<ztime::zone_result(ztime::zone&)> load;
        const char* name;
    };
    // UTC is the name of a default zone and of one whose load failed. The empty name belongs to
    // zones that loaded but have no name to give: an empty value, an image, or a path too long to
    // keep, which is dropped whole and not cut to a wrong name.
    const row rows[] = {
        {"default", [](ztime::zone&) { return ztime::zone_result{}; }, "UTC"},
        {"name", [&](ztime::zone& z) { return z.load("Area/City", zones.path().c_str()); },
         "Area/City"},
        {"colon", [&](ztime::zone& z) { return z.load(":Area/City", zones.path().c_str()); },
         ":Area/City"},
        {"tz string", [](ztime::zone& z) { return z.load_tz_string("EST5EDT,M3.2.0,M11.1.0"); },
         "EST5EDT,M3.2.0,M11.1.0"},
        {"empty value", [](ztime::zone& z) { return z.load(""); }, ""},
        {"image", [&](ztime::zone& z) { return z.load_image(image.data(), image.size()); }, ""},
        {"failed", [](ztime::zone& z) { return z.load_file("/no/such/Zone"); }, "UTC"},
        {"too long to keep", [&](ztime::zone& z) { return z.load_file(long_path.c_str()); }, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        ztime::zone zone;
        ASSERT_EQ(zone.load_tz_string("JST-9").status, zone_status::ok);
        // Assigning a default zone must also replace the name "JST-9", so the first row, which
        // loads nothing, finds "UTC".
        zone = ztime::zone();
        r.load(zone);
        EXPECT_STREQ(zone.name(), r.name);
        // The name travels with the value: a copy answers with the same one.
        ztime::zone copy = zone;
        EXPECT_STREQ(copy.name(), r.name);
    }
}

TEST(ZoneSources, TheLocalZonesName) {
    char name[64];
    ASSERT_EQ(ztime::putenv("TZ=:Asia/Tokyo"), 0);
    // The colon is dropped here, so 10 characters are counted, whereas a zone loaded from
    // ":Area/City" keeps the colon in its name.
    EXPECT_EQ(ztime::local_zone_name(name, sizeof name), 10u);
    EXPECT_STREQ(name, "Asia/Tokyo");
    // Room for five gives "Asia" and the terminator, and the full length of 10 is returned all the
    // same.
    EXPECT_EQ(ztime::local_zone_name(name, 5), 10u);
    EXPECT_STREQ(name, "Asia");
    EXPECT_EQ(ztime::local_zone_name(nullptr, 0), 10u);
    // Cleared first, so that the EINVAL below can only come from the call with a null buffer and a
    // size that is not 0.
    errno = 0;
    EXPECT_EQ(ztime::local_zone_name(nullptr, 8), 0u);
    EXPECT_EQ(errno, EINVAL);

    // TZ unset: the link $ZTDIR/etc/localtime names the zone.
    ASSERT_EQ(ztime::putenv("TZ"), 0);
    scoped_zone_dir root;
    const std::string link = root.path() + "/etc/localtime";
    // Written for the sake of its directory: symlink() does not create "etc", and the link needs
    // it.
    root.write("etc/placeholder", one_type_zone(0, "X"));
    ASSERT_EQ(ztime::putenv(("ZTDIR=" + root.path()).c_str()), 0);
    struct row {
        const char* target;
        const char* name;
    };
    // The name is what follows "zoneinfo/" in the link's target, whatever comes before it,
    // relative or absolute. A target without that part gives an empty name. The targets need not
    // exist, since a link can be made to a missing file.
    const row rows[] = {
        {"/usr/share/zoneinfo/Europe/Berlin", "Europe/Berlin"},
        {"../../usr/share/zoneinfo/America/New_York", "America/New_York"},
        {"/var/db/timezone/zoneinfo/Asia/Kolkata", "Asia/Kolkata"},
        {"/somewhere/else", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.target);
        ::unlink(link.c_str());
        // symlink() fails if the name is taken, so the link of the row before is removed first. In
        // the first turn there is none, and that unlink's result is ignored.
        ASSERT_EQ(::symlink(r.target, link.c_str()), 0);
        EXPECT_EQ(ztime::local_zone_name(name, sizeof name), std::strlen(r.name));
        EXPECT_STREQ(name, r.name);
    }
    // A regular file names nothing; neither does no file.
    ::unlink(link.c_str());
    EXPECT_EQ(ztime::local_zone_name(name, sizeof name), 0u);
    // The link is gone by now, so this makes a regular file and does not write through the link to
    // its target.
    root.write("etc/localtime", one_type_zone(0, "X"));
    EXPECT_EQ(ztime::local_zone_name(name, sizeof name), 0u);

    // The default local zone takes that name.
    if (ztime::testing::system_zone_files().empty()) return;
    ::unlink(link.c_str());
    ASSERT_EQ(::symlink("/usr/share/zoneinfo/Europe/Berlin", link.c_str()), 0);
    ztime::zone local;
    ASSERT_EQ(local.load(nullptr).status, zone_status::ok);
    EXPECT_STREQ(local.name(), "Europe/Berlin");
}

TEST(ZoneSources, StringViewLoadsCopyOrRefuse) {
    ztime::zone zone;
    // The view covers the first 26 characters, up to "/3". Nothing ends the text there, so a
    // loader that read on to the terminator would take in " and more" and refuse it.
    const std::string_view unterminated("CET-1CEST,M3.5.0,M10.5.0/3 and more", 26);
    EXPECT_EQ(zone.load_tz_string(unterminated).status, zone_status::ok);
    EXPECT_STREQ(zone.name(), "CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(zone.load(std::string("JST-9")).status, zone_status::ok);
    EXPECT_EQ(zone.load(std::string_view()).status, zone_status::ok);  // the empty value: UTC

    struct row {
        const char* what;
        std::string text;
        std::int32_t position;
    };
    // The length 7 is given because a string built from the literal alone would stop at the NUL.
    // Position 5 is that NUL; position 511 is the first character beyond what a TZ string may
    // hold.
    const row rows[] = {
        {"a NUL", std::string("JST-9\0x", 7), 5},
        {"too long for a TZ string", "JST-9" + std::string(600, ' '), 511},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        for (int form = 0; form < 3; ++form) {
            // Loaded anew for each form, so that the UTC found afterwards is the work of the
            // refused load and not of an earlier one.
            ASSERT_EQ(zone.load_tz_string("JST-9").status, zone_status::ok);
            ztime::zone_result result = form == 0   ? zone.load(std::string_view(r.text))
                                        : form == 1 ? zone.load_tz_string(std::string_view(r.text))
                                                    : zone.load_file(std::string_view(r.text));
            EXPECT_EQ(result.status, zone_status::text_refused);
            // A name has the room of a path.
            EXPECT_EQ(result.position, form == 2 ? std::min(r.position, 260) : r.position);
            EXPECT_EQ(zone.to_local(0).tm_utc_offset, 0);  // UTC, as after any failure
            EXPECT_STREQ(zone.name(), "UTC");
        }
    }
    // The same 300 characters are refused with different statuses: as a string_view while they are
    // being copied, as a C string when the path is put together.
    EXPECT_EQ(zone.load_file(std::string_view("x"), std::string(300, 'd')).status,
              zone_status::text_refused);
    // A C-string directory too long for any path: refused as the reader
    // refuses it, with no path to show.
    ztime::zone_result result = zone.load_file("x", std::string(300, 'd').c_str());
    EXPECT_EQ(result.status, zone_status::path_too_long);
    EXPECT_STREQ(result.path, "");
    EXPECT_STREQ(zone.name(), "UTC");
}

TEST(ZoneSources, HelpersForCpp17) {
    struct row {
        std::int64_t seconds;
        std::optional<ztime::time_t> instant;
    };
    // The range is 0 to 4294967295, both included. A plain cast would wrap instead: -1 to
    // 4294967295, and 5000000000 to 705032704, both of which look like real instants.
    const row rows[] = {
        {0, 0u},
        {4294967295, 4294967295u},
        {-1, std::nullopt},
        {-86400, std::nullopt},
        {4294967296, std::nullopt},
        {5000000000, std::nullopt},
    };
    for (const row& r : rows)
        EXPECT_EQ(ztime::instant_from_seconds(r.seconds), r.instant) << r.seconds;
    static_assert(ztime::FAILURE_INSTANT == 4294967295u);
    ztime::tm bad{};
    // tm_year counts from 1900, so this is the year 900, long before the first instant.
    // FAILURE_INSTANT is also the last valid instant, as the rows above show, so the value alone
    // does not prove a failure.
    bad.tm_year = -1000;
    EXPECT_EQ(ztime::zone().to_instant(&bad), ztime::FAILURE_INSTANT);

    // Every status has words of its own.
    std::vector<std::string> texts;
    // The loop ends at offset_refused; a status added after it is not covered until this bound
    // moves.
    for (int s = 0; s <= int(zone_status::offset_refused); ++s) {
        const char* text = ztime::status_text(zone_status(s));
        ASSERT_NE(text, nullptr);
        for (const std::string& other : texts) EXPECT_NE(other, text);
        texts.push_back(text);
    }
    EXPECT_STREQ(ztime::status_text(zone_status::not_found), "zone file not found");

    // The value form of to_local reads as the record form.
    ztime::zone tokyo;
    ASSERT_EQ(tokyo.load_tz_string("JST-9").status, zone_status::ok);
    ztime::tm record{};
    tokyo.to_local(1700000000, &record);
    ztime::tm value = tokyo.to_local(1700000000);
    // memcmp takes in the name pointer too, so both forms must point at the same abbreviation, not
    // just at equal text.
    EXPECT_EQ(std::memcmp(&record, &value, sizeof record), 0);
}

}  // namespace

// The enumerations' own names, for logs and tests, and a load's result as a
// truth value: true for a load that succeeded, whichever way it failed
// otherwise.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ztime/zone.h"

namespace {

using ztime::civil_kind;
using ztime::zone_status;

// Names are compared as text, so renaming an enumerator without its string, or the reverse, shows
// up here.
TEST(EnumerationNames, EachValueHasItsEnumeratorsName) {
    struct status_row {
        zone_status status;
        const char* name;
    };
    // Thirteen rows, matching the 13 used below as the first value past the end. A new status
    // needs a row here and moves that bound.
    const status_row statuses[] = {
        {zone_status::ok, "ok"},
        {zone_status::not_found, "not_found"},
        {zone_status::permission_denied, "permission_denied"},
        {zone_status::too_many_links, "too_many_links"},
        {zone_status::not_regular_file, "not_regular_file"},
        {zone_status::open_failed, "open_failed"},
        {zone_status::read_failed, "read_failed"},
        {zone_status::path_too_long, "path_too_long"},
        {zone_status::file_refused, "file_refused"},
        {zone_status::tz_string_refused, "tz_string_refused"},
        {zone_status::image_refused, "image_refused"},
        {zone_status::text_refused, "text_refused"},
        {zone_status::offset_refused, "offset_refused"},
    };
    for (const status_row& r : statuses) {
        SCOPED_TRACE(r.name);
        EXPECT_STREQ(ztime::zone_status_name(r.status), r.name);
    }
    EXPECT_STREQ(ztime::civil_kind_name(civil_kind::unique), "unique");
    EXPECT_STREQ(ztime::civil_kind_name(civil_kind::skipped), "skipped");
    EXPECT_STREQ(ztime::civil_kind_name(civil_kind::repeated), "repeated");

    // A value a cast made, past either end: a fixed text, not a stray read.
    for (int outside : {-1, 13, 1000}) {
        SCOPED_TRACE(outside);
        EXPECT_STREQ(ztime::zone_status_name(zone_status(outside)), "unknown");
    }
    // Three kinds, so 3 is the first value past the end.
    for (int outside : {-1, 3, 1000}) {
        SCOPED_TRACE(outside);
        EXPECT_STREQ(ztime::civil_kind_name(civil_kind(outside)), "unknown");
    }
}

TEST(LoadResult, TestsTrueOnlyForALoadThatSucceeded) {
    struct row {
        const char* what;
        // A plain function pointer, so each row's lambda must capture nothing and gets its zone as
        // an argument.
        ztime::zone_result (*load)(ztime::zone&);
        const char* status;
    };
    // The NUL row passes its length, 7, explicitly: built from the literal alone, the view would
    // stop at the NUL and hold just "JST-9".
    const row rows[] = {
        {"a TZ string",
         [](ztime::zone& z) { return z.load_tz_string("CET-1CEST,M3.5.0,M10.5.0/3"); }, "ok"},
        {"a TZ string without its end date",
         [](ztime::zone& z) { return z.load_tz_string("EST5EDT,M3.2.0"); },
         "tz_string_refused"},
        {"a text holding a NUL",
         [](ztime::zone& z) { return z.load_tz_string(std::string_view("JST-9\0x", 7)); },
         "text_refused"},
        {"bytes that are no zone file",
         [](ztime::zone& z) {
             static const unsigned char password_file[] = "root:x:0:0:root:/root:/bin/bash";
             // sizeof counts the literal's closing NUL too, 32 bytes in all; the refusal does not
             // depend on it, since the first four bytes are already not "TZif".
             return z.load_image(password_file, sizeof password_file);
         },
         "image_refused"},
        {"a file that is not there",
         [](ztime::zone& z) { return z.load_file("No/Such_Zone", "/nonexistent/zoneinfo"); },
         "not_found"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new zone for each row, so no result can depend on what an earlier row loaded.
        ztime::zone zone;
        const ztime::zone_result result = r.load(zone);
        EXPECT_STREQ(ztime::zone_status_name(result.status), r.status);
        // Checked in both directions: true on the one "ok" row, false on every other status in the
        // table.
        EXPECT_EQ(static_cast<bool>(result), std::string(r.status) == "ok");
    }
    // As a caller writes it.
    ztime::zone zone;
    // The result is tested straight from the call, with no named variable and no comparison with a
    // status.
    EXPECT_TRUE(!zone.load_tz_string("EST5EDT,M3.2.0"));

    // A result value-initialised, as callers keep one before a load, is ok.
    const ztime::zone_result untouched{};
    EXPECT_TRUE(untouched);
}

}  // namespace

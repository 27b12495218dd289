// The engine and the formatter allocate nothing: zone loads (a footer and
// the nested "posixrules" load included), TZ strings, conversions, mktime,
// strftime and the text forms run between a start and a stop mark while
// every allocation function counts its calls. TZ is changed before the
// start mark: the host environment keeps its own copy and may allocate.
#include <gtest/gtest.h>

#include <stdlib.h>  // setenv
#include <string.h>

#include <cstddef>
#include <new>

#include "platform/environment.h"
#include "posix/posix_state.h"
#include "reader/builtin_posixrules.h"
#include "zone/zone_rules.h"
#include "ztime/parse.h"

namespace {

// Both are constant-initialized, so they hold their values before any constructor runs.
// Allocations made during static start-up, before a test opens a window, find counting false and
// are passed through uncounted.
int allocation_calls = 0;
bool counting = false;

// Runs inside each wrapper and replaced operator, so it must not allocate itself: with counting
// on, that would come back here without end.
void note_call() {
    if (counting) ++allocation_calls;
}

// Clears the total, so a test that opens several windows, such as the loop over TZ settings,
// judges each one alone.
void start_counting() {
    allocation_calls = 0;
    counting = true;
}

// Closes the window before handing back the total. As an argument of EXPECT_EQ it runs before
// googletest builds a message, so whatever the macro allocates is not charged to the engine.
int stop_counting() {
    counting = false;
    return allocation_calls;
}

}  // namespace

// The link wraps these (tests/integration/noalloc/CMakeLists.txt): calls from the
// engine's objects and from this file arrive here.
extern "C" {
// The linker's --wrap option binds a __real_ name to the original function and sends references to
// the plain name to the __wrap_ one. The wrappers must forward through __real_: calling malloc by
// its plain name here would lead back to __wrap_malloc.
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* memory, std::size_t size);
void __real_free(void* memory);
int __real_posix_memalign(void** memory, std::size_t alignment, std::size_t size);
void* __real_aligned_alloc(std::size_t alignment, std::size_t size);
void* __real_memalign(std::size_t alignment, std::size_t size);
void* __real_valloc(std::size_t size);
void* __real_pvalloc(std::size_t size);
char* __real_strdup(const char* text);
char* __real_strndup(const char* text, std::size_t size);

void* __wrap_malloc(std::size_t size) {
    note_call();
    return __real_malloc(size);
}
void* __wrap_calloc(std::size_t count, std::size_t size) {
    note_call();
    return __real_calloc(count, size);
}
void* __wrap_realloc(void* memory, std::size_t size) {
    note_call();
    return __real_realloc(memory, size);
}
// Releases count as well, so a window also fails when it only frees memory obtained before it
// opened, or frees null.
void __wrap_free(void* memory) {
    note_call();
    __real_free(memory);
}
int __wrap_posix_memalign(void** memory, std::size_t alignment, std::size_t size) {
    note_call();
    return __real_posix_memalign(memory, alignment, size);
}
void* __wrap_aligned_alloc(std::size_t alignment, std::size_t size) {
    note_call();
    return __real_aligned_alloc(alignment, size);
}
void* __wrap_memalign(std::size_t alignment, std::size_t size) {
    note_call();
    return __real_memalign(alignment, size);
}
void* __wrap_valloc(std::size_t size) {
    note_call();
    return __real_valloc(size);
}
void* __wrap_pvalloc(std::size_t size) {
    note_call();
    return __real_pvalloc(size);
}
// Wrapped in its own right because the malloc inside the C library's strdup does not pass through
// __wrap_malloc. One strdup therefore counts as one call, which the total of 6 below relies on.
char* __wrap_strdup(const char* text) {
    note_call();
    return __real_strdup(text);
}
char* __wrap_strndup(const char* text, std::size_t size) {
    note_call();
    return __real_strndup(text, size);
}
}

// The replaceable global allocation functions, every form.
namespace {

// Goes to __real_malloc so that one new counts once, not a second time in the wrapper. A size of 0
// becomes 1 because malloc(0) may return null, which the next check would take for exhaustion,
// while operator new must return a non-null pointer.
void* allocate(std::size_t size) {
    note_call();
    void* memory = __real_malloc(size == 0 ? 1 : size);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

// Serves the align_val_t forms, which the compiler picks for types aligned more strictly than
// plain new guarantees. posix_memalign reports failure by its return value, so that is tested
// rather than the pointer. Its memory may be passed to free, which lets release serve both kinds.
void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
    note_call();
    void* memory = nullptr;
    std::size_t bytes = size == 0 ? 1 : size;
    if (__real_posix_memalign(&memory, static_cast<std::size_t>(alignment), bytes) != 0) {
        throw std::bad_alloc();
    }
    return memory;
}

void release(void* memory) {
    note_call();
    __real_free(memory);
}

}  // namespace

// These definitions stand at global scope because that is what replaces the library's operators
// for the whole program, googletest and the standard library included. Each form ends in one call
// of allocate, allocate_aligned or release, and so counts once.
void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        // The bad_alloc has to be caught here: leaving a noexcept function, it would end the
        // program instead of giving the caller null.
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate_aligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return allocate_aligned(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t& tag) noexcept {
    return operator new(size, alignment, tag);
}
void operator delete(void* memory) noexcept {
    release(memory);
}
void operator delete[](void* memory) noexcept {
    release(memory);
}
// The size passed by sized delete is not needed, since free finds the block from its address
// alone.
void operator delete(void* memory, std::size_t) noexcept {
    release(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    release(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    release(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    release(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    release(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    release(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    release(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    release(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    release(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    release(memory);
}

namespace {

// Points TZDIR at the source tree's zone files, replacing any value already set, before the new
// run starts. setenv may allocate, so tests call this ahead of start_counting.
void use_bundled_zones() {
    ::setenv("TZDIR", ZTIME_SOURCE_DIR "/zoneinfo", 1);
    ztime::start_new_run();
}

// Everything a program does with a selected zone, each entry point once.
void convert_and_format() {
    // Called inside the window, so the work of taking up the TZ value just set is counted too.
    ztime::tzset();
    // The epoch; 2013-03-10 07:00 UTC, when New York's clocks jump from 02:00 to 03:00; 2013-11-03
    // 05:30 UTC, which is 01:30 there in the hour that occurs twice; and the largest unsigned
    // 32-bit value, 2106-02-07 06:28:15 UTC.
    ztime::time_t instants[] = {0, 1362898800, 1383456600, 4294967295u};
    char text[128];
    for (ztime::time_t& instant : instants) {
        ztime::tm local;
        ztime::localtime_r(&instant, &local);
        ztime::tm* shared = ztime::localtime(&instant);
        ztime::gmtime(&instant);
        ztime::tm request = *shared;
        request.tm_isdst = -1;
        ztime::mktime(&request);
        // Takes the day out of its month so that mktime has to carry: 10 March becomes day 50,
        // which is 19 April. The flag now claims daylight time, whatever the zone has on that
        // date.
        request.tm_mday += 40;
        request.tm_isdst = 1;
        ztime::mktime(&request);
        ztime::strftime(text, sizeof text, "%c %x %X %G-W%V-%u %s %z %^Z %#Z %j %p", &local);
        ztime::asctime_r(&local, text);
        ztime::asctime(&local);
        ztime::ctime_r(&instant, text);
        ztime::ctime(&instant);
    }
}

// The wrappers and the replaced operators are live: calls in the window
// count. Called through volatile pointers, which no compiler can elide.
TEST(NoAllocation, TheCounterSeesAllocations) {
    void* (*volatile allocate_bytes)(std::size_t) = std::malloc;
    void (*volatile free_bytes)(void*) = std::free;
    void* (*volatile allocate_object)(std::size_t) = ::operator new;
    void (*volatile delete_object)(void*) noexcept = ::operator delete;
    char* (*volatile duplicate)(const char*) = ::strdup;
    start_counting();
    free_bytes(allocate_bytes(16));
    delete_object(allocate_object(16));
    free_bytes(duplicate("text"));
    // Three allocations and three releases: malloc and free, new and delete, strdup and free. A
    // lower total would mean some calls bypass the counter, and the zeros expected by the other
    // tests would prove nothing.
    EXPECT_EQ(stop_counting(), 6);
}

TEST(NoAllocation, SelectingZonesAndConverting) {
    use_bundled_zones();
    // Zone files with footers (the footer's rules load "posixrules", built
    // in here), TZ strings expanded and re-timed, UTC, a refusal.
    const char* const settings[] = {
        "TZ=:America/New_York",      "TZ=America/Los_Angeles",
        "TZ=EST5EDT,M3.2.0,M11.1.0", "TZ=CST6CDT",
        "TZ=<+0330>-3:30",           "TZ=",
        "TZ=:Nowhere/Zone",          "TZ=AEST-10AEDT,M10.1.0,M4.1.0/3",
    };
    // Each setting gets its own window, with the trace and putenv outside it, so a failure names
    // the setting that allocated.
    for (const char* setting : settings) {
        SCOPED_TRACE(setting);
        ASSERT_EQ(ztime::putenv(setting), 0);
        start_counting();
        convert_and_format();
        EXPECT_EQ(stop_counting(), 0);
    }
}

TEST(NoAllocation, LoadingAndParsingDirectly) {
    use_bundled_zones();
    // One object takes the result of each load below in turn. The return values are not looked at:
    // this test is about allocation only.
    ztime::zone_rules rules;
    start_counting();
    ztime::load_zone_file("America/New_York", &rules, 1);
    ztime::load_zone_file("posixrules", &rules, 0);
    ztime::parse_tz_rule("EST5EDT", &rules, 0);
    ztime::parse_tz_rule("GMT", &rules, 1);
    ztime::load_zone_image(ztime::builtin_posixrules, ztime::BUILTIN_POSIXRULES_SIZE, &rules, 1);
    EXPECT_EQ(stop_counting(), 0);
}

TEST(NoAllocation, ZoneValuesAnswers) {
    use_bundled_zones();
    static ztime::zone zone;
    // The view covers the 16 characters of "America/New_York" and no terminator follows them, so
    // the load has to go by length. The check of zone.name() below would show any of the trailing
    // text.
    const std::string_view name("America/New_York and more", 16);
    ztime::tm reading{};
    // 2024-03-10 02:30, a time New York's clocks pass over when they go from 02:00 to 03:00. The
    // lookup below must therefore answer skipped.
    reading.tm_year = 2024 - 1900;
    reading.tm_mon = 2;
    reading.tm_mday = 10;
    reading.tm_hour = 2;
    reading.tm_min = 30;
    char text[300];
    start_counting();
    ztime::zone_result result = zone.load(name);
    ztime::describe(zone.load_file("Nowhere/Zone", "/no/such/directory"), text, sizeof text);
    zone.load_tz_string(std::string_view("CET-1CEST,M3.5.0,M10.5.0/3"));
    // Has to be the last load: the queries after it expect New York, and the TZ string before it
    // had put Central European rules in the same object.
    zone.load(name, std::string_view(ZTIME_SOURCE_DIR "/zoneinfo"));
    std::optional<ztime::time_t> instant = zone.choose_instant(reading, ztime::civil_choice::later);
    ztime::civil_lookup found = zone.lookup(reading);
    std::optional<ztime::zone_transition> next = zone.next_transition(1700000000);
    std::optional<ztime::zone_transition> previous = zone.previous_transition(1700000000);
    ztime::local_zone_name(text, sizeof text);
    ztime::tm local = zone.to_local(1700000000);
    EXPECT_EQ(stop_counting(), 0);
    // The answers are checked once the window is closed, to show that the calls did real work and
    // did not merely return early.
    EXPECT_EQ(result.status, ztime::zone_status::ok);
    EXPECT_STREQ(zone.name(), "America/New_York");
    EXPECT_EQ(found.kind, ztime::civil_kind::skipped);
    EXPECT_TRUE(instant && next && previous);
    // 1700000000 is 2023-11-14 22:13:20 UTC, when New York is on standard time, five hours behind:
    // -5 * 3600 = -18000.
    EXPECT_EQ(local.tm_utc_offset, -18000);
}

TEST(NoAllocation, ReadingAndWritingTimesAsText) {
    use_bundled_zones();
    static ztime::zone zone;
    static ztime::zone bracket;
    ASSERT_TRUE(zone.load_tz_string("CET-1CEST,M3.5.0,M10.5.0/3"));
    // Under the CET rules the first text occurs twice, the second names a day that April lacks,
    // and the third falls in the skipped hour.
    const std::string_view texts[] = {"2024-10-27 02:30:00", "2024-04-31 00:00:00",
                                      "2024-03-31 02:30:00"};
    const std::string_view rfc3339[] = {"2024-10-27T02:30:00+01:00", "2024-10-27T02:30:00Z"};
    ztime::time_t instants[3];
    char text[200];
    start_counting();
    ztime::text_reading local = ztime::parse_time(zone, "%F %T", texts[0]);
    ztime::describe(ztime::parse_time(zone, "%d %b %Y %R %Z", "27 Oct 2024 02:30 CET"), text,
                    sizeof text);
    ztime::describe(ztime::read_time("%Y-%m-%d", "2024-13-01"), text, sizeof text);
    ztime::text_reading iso = ztime::parse_iso8601(zone, "2024-W43-7T02:30:00+01:00");
    ztime::text_reading rfc = ztime::parse_rfc3339(rfc3339[0]);
    // New York is still on daylight time on this date, so -04:00 agrees with the bracketed zone
    // and the reject choice finds no conflict. The call also fills bracket, which format_rfc9557
    // uses before load_offset replaces it.
    ztime::text_reading bracketed = ztime::parse_rfc9557(
        "2024-10-27T02:30:00-04:00[America/New_York]", &bracket, ztime::offset_conflict::reject,
        ZTIME_SOURCE_DIR "/zoneinfo");
    const std::size_t refused =
        ztime::batch_parse(zone, "%Y-%m-%d %H:%M:%S", texts, 3, ztime::civil_choice::compatible,
                           instants);
    ztime::batch_parse_rfc3339(rfc3339, 2, instants);
    ztime::format_rfc9557(text, sizeof text, bracket, bracketed.instant);
    ztime::format_iso8601(text, sizeof text, zone, 0, ztime::iso_date_form::week, true);
    ztime::zone_result offset = bracket.load_offset("UTC+3");
    ztime::tm reading = zone.to_local(1700000000);
    zone.format(text, sizeof text, "%FT%T%:z", &reading);
    EXPECT_EQ(stop_counting(), 0);
    EXPECT_TRUE(local && iso && rfc && bracketed && offset);
    // Only 31 April is refused: the compatible choice still gives an instant for the repeated and
    // the skipped time.
    EXPECT_EQ(refused, 1u);
    // Every call that writes to text overwrites it, so this sees the last format: 22:13:20 UTC
    // plus one hour of CET.
    EXPECT_STREQ(text, "2023-11-14T23:13:20+01:00");
}

}  // namespace

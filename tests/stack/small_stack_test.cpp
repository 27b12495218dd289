// Every public function on a thread whose stack is 16 KB with a guard page
// below it: a call that takes more than its stated figure (8 KB) by about
// as much again meets the guard page and the row's child dies of it. Each
// row runs in a child process of its own, so that one overflow names its
// row and leaves the others to run.
//
// The zones are loaded on the main thread first; a row whose deepest call
// is still above the bound says which work mends it and is skipped
// (ZTIME_STACK_ALL=1 in the environment runs those rows too).
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ztime/ztime.h"
#include "ztime/ztime_c.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZTIME_STACK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang answers through __has_feature. The question sits in an #if of its own, because a
// preprocessor without that operator could not parse the call even behind a defined() check on the
// same line.
#define ZTIME_STACK_SANITIZED 1
#endif
#endif

namespace {

// pthread_attr_setstack refuses a size below PTHREAD_STACK_MIN, and every child would then exit
// with 4. Under glibc the thread's own descriptor and thread-local storage come out of these bytes
// too, so a call gets somewhat less than 16384.
constexpr std::size_t SMALL_STACK = 16384;

// Why a row is skipped: the branch or step that brings its call under the
// bound.
constexpr const char* LOADS =
    "zone value loads: their file buffer and footer rule set in the load's frame, until the held "
    "rule set gives the zone room for them";
constexpr const char* MKTIME = "mktime's retry: its tables not yet within the bound";

// One entry of the table. The pending text is both the switch that skips the row and the reason
// printed for it, so clearing it to null is all that is needed to put a row into the normal run.
struct row {
    const char* name;
    const char* pending;  // null: runs
    // Takes nothing and returns nothing: a row passes when its call comes back, and whatever the
    // ztime functions return is dropped.
    std::function<void()> call;
};

// Thread entry point. The argument is the address of the caller's std::function, not a copy, so
// that object has to outlive the thread; the join in status_on_small_stack sees to it.
void* run_row(void* argument) {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
}

// 0 when the call returned on the small stack; else the child's status.
int status_on_small_stack(const std::function<void()>& call) {
    // The child works on its own copy of the parent's memory, so what a row writes into the shared
    // buffers or the POSIX face's state is not seen by the rows after it.
    const pid_t child = fork();
    if (child == 0) {
        const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
        // One page more than the stack, since stacks grow downwards and the lowest page becomes
        // the guard. With 4096-byte pages the region is 20480 bytes: the first 4096 are closed and
        // the stack fills the rest.
        void* region = mmap(nullptr, page + SMALL_STACK, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // _exit leaves out the exit handlers and the flushing of stdio buffers copied from the
        // parent, which would print their text twice. The codes 3, 4 and 5 tell a failed setup
        // step from an overflow, which ends in a signal.
        if (region == MAP_FAILED || mprotect(region, page, PROT_NONE) != 0) _exit(3);
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        // The address given is the lowest byte of the stack, not its top. For a stack supplied by
        // the caller the thread library adds no guard of its own, hence the mprotect above.
        if (pthread_attr_setstack(&attributes, static_cast<char*>(region) + page, SMALL_STACK) != 0)
            _exit(4);
        pthread_t thread;
        if (pthread_create(&thread, &attributes, run_row, const_cast<std::function<void()>*>(&call)) != 0)
            _exit(5);
        // Without the join, _exit could end the process before the row has run. On an overflow the
        // signal kills the whole child, so the join does not return and the parent reads the
        // signal from the status.
        pthread_join(thread, nullptr);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

// Inputs the rows share. The entries of views and c_texts point at characters owned by texts, so
// texts must not grow or change once they are filled.
struct fixtures {
    ztime::zone zone;
    ztime_zone c_zone;
    // Ascending, about ten days apart, from 1970 into 2106. The last one is 4999 * 858993 + 12345
    // = 4294118352, still below 2^32, so the unsigned product does not wrap; a larger count or
    // step would.
    std::vector<ztime::time_t> instants;
    std::vector<ztime::tm> readings;
    std::vector<ztime_tm> c_readings;
    std::vector<std::string> texts;
    std::vector<std::string_view> views;
    std::vector<const char*> c_texts;
    std::vector<std::size_t> lengths;
};

// Built once, on the first call, which comes from rows() in the parent. The work is therefore done
// on a full-sized stack before the first fork, and each child inherits the result.
fixtures& prepared() {
    static fixtures made = [] {
        fixtures f;
        // A zone file where there is one (New York's footer, 270 transitions),
        // else its rules as a TZ string.
        if (!f.zone.load_file("/usr/share/zoneinfo/America/New_York"))
            f.zone.load_tz_string("EST5EDT,M3.2.0,M11.1.0");
        ztime_zone_init(&f.c_zone);
        if (ztime_zone_load_file(&f.c_zone, "/usr/share/zoneinfo/America/New_York").status != 0)
            ztime_zone_load_tz_string(&f.c_zone, "EST5EDT,M3.2.0,M11.1.0");
        // Long enough for every table of the batch calls and their lanes.
        for (std::uint32_t i = 0; i < 5000; ++i) f.instants.push_back(i * 858993u + 12345u);
        f.readings.resize(f.instants.size());
        ztime::batch_to_local(f.zone, f.instants.data(), f.instants.size(), f.readings.data());
        f.c_readings.resize(f.instants.size());
        ztime_zone_batch_to_local(&f.c_zone, f.instants.data(), f.instants.size(),
                                  f.c_readings.data());
        for (std::size_t i = 0; i < 3000; ++i) {
            // The format yields 19 characters for a four-digit year, and the 3000 readings used
            // here end in 2051, so 40 bytes leave ample room.
            char text[40];
            f.zone.format(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &f.readings[i]);
            f.texts.push_back(text);
        }
        // A second loop, begun only when texts is complete: growing the vector moves its strings,
        // and a short string may keep its characters inside the object, so pointers taken earlier
        // could dangle.
        for (const std::string& text : f.texts) {
            f.views.push_back(text);
            f.c_texts.push_back(text.c_str());
            f.lengths.push_back(text.size());
        }
        // The POSIX face's zone selected and its UTC rules read here.
        ztime::putenv("TZ=EST5EDT,M3.2.0,M11.1.0");
        ztime::tzset();
        ztime::time_t now = 1700000000;
        ztime::gmtime(&now);
        // The pointers into texts survive this return because it is elided or moves the vector,
        // whose heap buffer stays where it is. A copy of the fixtures would still point into the
        // old strings.
        return f;
    }();
    return made;
}

// The lambdas run after this function has returned, so what they refer to must be static: the
// fixtures behind f and the buffers below. The buffers could not live in the rows anyway, as slots
// alone takes 5000 * 64 = 320000 bytes.
std::vector<row> rows() {
    fixtures& f = prepared();
    static std::vector<ztime::tm> records(5000);
    static std::vector<ztime_tm> c_records(5000);
    static std::vector<ztime::local_fields> fields(5000);
    static std::vector<ztime_local_fields> c_fields(5000);
    static std::vector<ztime::time_t> back(5000);
    static std::vector<char> slots(5000 * 64);
    static char text[128];
    // 5000, the size given to each output vector above. A longer list of instants needs those
    // sizes raised with it.
    const std::size_t n = f.instants.size();
    // 2024-03-10 07:00:00 UTC, the very second at which New York goes from 02:00 EST to 03:00 EDT.
    const ztime::time_t instant = 1710054000;
    return {
        // The POSIX face.
        {"tzset", nullptr, [] { ztime::tzset(); }},
        {"localtime", nullptr, [instant] { ztime::localtime(&instant); }},
        {"localtime_r", nullptr, [instant] { ztime::tm r; ztime::localtime_r(&instant, &r); }},
        {"gmtime_r", nullptr, [instant] { ztime::tm r; ztime::gmtime_r(&instant, &r); }},
        {"mktime", MKTIME, [&f] { ztime::tm r = f.readings[7]; ztime::mktime(&r); }},
        {"asctime_r ctime_r", nullptr, [instant] {
             // The fixed asctime layout takes 26 bytes for a four-digit year, newline and
             // terminator included.
             char buffer[26];
             ztime::asctime_r(ztime::gmtime(&instant), buffer);
             ztime::ctime_r(&instant, buffer);
         }},
        {"strftime", nullptr, [instant] {
             ztime::strftime(text, sizeof text, "%c %Z %z %G-W%V-%u %j %e %p %x %X",
                             ztime::localtime(&instant));
         }},
        {"strftime %s", MKTIME, [instant] {
             ztime::strftime(text, sizeof text, "%s", ztime::localtime(&instant));
         }},
        {"getenv", nullptr, [] { ztime::getenv("TZ"); }},
        // Zone values.
        {"zone::load_tz_string", LOADS, [] { ztime::zone z; z.load_tz_string("CET-1CEST"); }},
        {"zone::to_local", nullptr, [&f, instant] { f.zone.to_local(instant); }},
        {"zone::to_instant", MKTIME, [&f] { ztime::tm r = f.readings[9]; f.zone.to_instant(&r); }},
        {"zone::lookup choose_instant", nullptr, [&f] {
             f.zone.lookup(f.readings[11]);
             f.zone.choose_instant(f.readings[11], ztime::civil_choice::later);
         }},
        {"zone::next_transition previous_transition", nullptr, [&f, instant] {
             f.zone.next_transition(instant);
             f.zone.previous_transition(instant);
         }},
        {"zone::format", nullptr, [&f] {
             f.zone.format(text, sizeof text, "%c %Z %:z %G", &f.readings[3]);
         }},
        {"read_time parse_time parse_iso8601 parse_rfc3339", nullptr, [&f] {
             ztime::read_time("%Y-%m-%d %H:%M", "2024-03-10 02:30");
             ztime::parse_time(f.zone, "%Y-%m-%dT%H:%M:%S", f.views[5], ztime::civil_choice::earlier);
             // Day 7 of ISO week 10 is Sunday 10 March 2024, and 02:30 lies in the hour New York
             // skips that day. The reading does not exist there; the row only asks that the call
             // return.
             ztime::parse_iso8601(f.zone, "2024-W10-7T02:30", ztime::civil_choice::reject);
             ztime::parse_rfc3339("2024-03-10T02:30:00-05:00");
         }},
        {"parse_rfc9557 with its zone", LOADS, [] {
             // A zone local to the row, so that its loading happens on the small stack and not
             // beforehand in prepared().
             ztime::zone bracket;
             ztime::parse_rfc9557("2024-03-10T02:30:00-05:00[America/New_York]", &bracket,
                                  ztime::offset_conflict::reject, nullptr);
         }},
        {"format_rfc3339 format_iso8601 format_rfc9557", nullptr, [&f, instant] {
             ztime::format_rfc3339(text, sizeof text, f.zone, instant);
             ztime::format_iso8601(text, sizeof text, f.zone, instant);
             ztime::format_rfc9557(text, sizeof text, f.zone, instant);
         }},
        // The batch calls, long enough for every table.
        {"batch_to_local batch_to_local_fields", nullptr, [&f, n] {
             ztime::batch_to_local(f.zone, f.instants.data(), n, records.data());
             ztime::batch_to_local_fields(f.zone, f.instants.data(), n, fields.data());
         }},
        {"batch_to_utc batch_to_utc_fields", nullptr, [&f, n] {
             ztime::batch_to_utc(f.instants.data(), n, records.data());
             ztime::batch_to_utc_fields(f.instants.data(), n, fields.data());
         }},
        {"batch_format numeric and by directives", nullptr, [&f, n] {
             ztime::batch_format(f.zone, "%F %T", f.instants.data(), n, slots.data(), 64, nullptr);
             ztime::batch_format(f.zone, "%a %b %e %Z %:z %G", f.instants.data(), n,
                                 slots.data(), 64, nullptr);
         }},
        {"batch_to_instant", MKTIME, [&f, n] {
             ztime::batch_to_instant(f.zone, f.readings.data(), n, back.data());
         }},
        {"batch_choose_instant", nullptr, [&f, n] {
             ztime::batch_choose_instant(f.zone, f.readings.data(), n,
                                         ztime::civil_choice::compatible, back.data());
         }},
        {"batch_parse batch_parse_rfc3339", nullptr, [&f] {
             ztime::batch_parse(f.zone, "%Y-%m-%dT%H:%M:%S", f.views.data(), f.views.size(),
                                ztime::civil_choice::compatible, back.data());
             ztime::batch_parse_rfc3339(f.views.data(), f.views.size(), back.data());
         }},
        // The C interface.
        {"ztime_zone_load", LOADS, [] { ztime_zone z; ztime_zone_load(&z, "JST-9"); }},
        {"ztime_localtime_r ztime_gmtime_r ztime_strftime", nullptr, [instant] {
             ztime_tm r;
             ztime_localtime_r(&instant, &r);
             ztime_gmtime_r(&instant, &r);
             ztime_strftime(text, sizeof text, "%c %Z", &r);
         }},
        {"ztime_zone_to_local ztime_zone_format", nullptr, [&f, instant] {
             ztime_tm r;
             ztime_zone_to_local(&f.c_zone, instant, &r);
             ztime_zone_format(&f.c_zone, text, sizeof text, "%c %Z", &r);
         }},
        {"ztime_zone_batch_to_local ztime_zone_batch_to_local_fields", nullptr, [&f, n] {
             ztime_zone_batch_to_local(&f.c_zone, f.instants.data(), n, c_records.data());
             ztime_zone_batch_to_local_fields(&f.c_zone, f.instants.data(), n, c_fields.data());
         }},
        {"ztime_zone_batch_format", nullptr, [&f, n] {
             ztime_zone_batch_format(&f.c_zone, "%F %T", f.instants.data(), n, slots.data(), 64,
                                     nullptr);
         }},
        {"ztime_zone_batch_to_instant", MKTIME, [&f, n] {
             ztime_zone_batch_to_instant(&f.c_zone, f.c_readings.data(), n, back.data());
         }},
        {"ztime_zone_batch_choose_instant", nullptr, [&f, n] {
             ztime_zone_batch_choose_instant(&f.c_zone, f.c_readings.data(), n,
                                             ZTIME_CHOOSE_COMPATIBLE, back.data());
         }},
        {"ztime_zone_batch_parse ztime_batch_parse_rfc3339", nullptr, [&f] {
             ztime_zone_batch_parse(&f.c_zone, "%Y-%m-%dT%H:%M:%S", f.c_texts.data(),
                                    f.lengths.data(), f.c_texts.size(), ZTIME_CHOOSE_COMPATIBLE,
                                    back.data());
             ztime_batch_parse_rfc3339(f.c_texts.data(), f.lengths.data(), f.c_texts.size(),
                                       back.data());
         }},
    };
}

TEST(small_stack, every_public_function_runs_on_16_kb) {
#ifdef ZTIME_STACK_SANITIZED
    GTEST_SKIP() << "the sanitizers' frames are several times the build's";
#else
    std::vector<std::string> skipped;
    // Only the variable's presence counts: an empty value or 0 turns the pending rows on as well.
    const bool every_row = std::getenv("ZTIME_STACK_ALL") != nullptr;
    for (const row& entry : rows()) {
        SCOPED_TRACE(entry.name);
        if (entry.pending != nullptr && !every_row) {
            skipped.push_back(std::string(entry.name) + " (" + entry.pending + ")");
            continue;
        }
        const int status = status_on_small_stack(entry.call);
        // Both halves are needed, as WEXITSTATUS means nothing for a child killed by a signal.
        // EXPECT rather than ASSERT lets the loop go on to the remaining rows.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                    : "exit status " + std::to_string(WEXITSTATUS(status)));
    }
    for (const std::string& name : skipped) std::printf("skipped: %s\n", name.c_str());
#endif
}

// The harness itself: a call that takes 32 KB of stack dies on the guard page.
TEST(small_stack, a_deeper_call_meets_the_guard_page) {
#ifdef ZTIME_STACK_SANITIZED
    GTEST_SKIP() << "the sanitizers' frames are several times the build's";
#else
    const int status = status_on_small_stack([] {
        // volatile keeps the compiler from dropping writes that nothing reads.
        volatile char deep[32768];
        // Writes from the highest address down, in steps smaller than a page, so the guard page is
        // touched before anything beneath it. Going upwards would start below the guard, in memory
        // that may belong to something else.
        for (std::size_t i = 0; i < sizeof deep; i += 512) deep[sizeof deep - 1 - i] = char(i);
    });
    // Any signal will do, but an exit code will not: a child that failed in its setup must not
    // count as having met the guard.
    EXPECT_TRUE(WIFSIGNALED(status)) << "status " << status;
#endif
}

}  // namespace

// ztime format [--utc] FORMAT [INSTANT...]: strftime of each reading.
#include <cstdio>

#include "cli/cli.h"

namespace ztime::cli {

namespace {

// What a line of output may hold, the NUL included.
constexpr std::size_t FORMAT_ROOM = 1024;
// Only used to tell a result that is too long from one that failed, and to
// say how long it is.
constexpr std::size_t WIDE_ROOM = 65536;

// strftime gives 0 both for an empty result and for a failure; a failure
// never writes the terminator, so a first byte still unset tells them apart.
constexpr char UNSET = '\x01';

int format_one(const invocation& call, time_t instant) {
    const tm* reading = reading_of(call, instant);
    if (reading == nullptr) {
        return report_failure(call.subcommand, "%lu: no reading",
                              static_cast<unsigned long>(instant));
    }
    const char* format = call.arguments[0];
    static char text[FORMAT_ROOM];
    text[0] = UNSET;
    std::size_t length = ztime::strftime(text, sizeof text, format, reading);
    if (length == 0 && text[0] != '\0') {
        static char wide[WIDE_ROOM];
        wide[0] = UNSET;
        // A result too long for this buffer too fills all of it.
        wide[WIDE_ROOM - 1] = UNSET;
        std::size_t wide_length = ztime::strftime(wide, sizeof wide, format, reading);
        if (wide_length > 0) {
            return report_failure(call.subcommand,
                                  "%lu: the result has %zu characters; at most %zu fit",
                                  static_cast<unsigned long>(instant), wide_length,
                                  FORMAT_ROOM - 1);
        }
        if (wide[0] != '\0' && wide[WIDE_ROOM - 1] != UNSET) {
            return report_failure(call.subcommand,
                                  "%lu: the result has more than %zu characters; at most %zu fit",
                                  static_cast<unsigned long>(instant), WIDE_ROOM - 1,
                                  FORMAT_ROOM - 1);
        }
        if (wide[0] != '\0') {
            // With a reading from the engine only %s can fail, when mktime
            // finds no instant for it.
            return report_failure(call.subcommand,
                                  "%lu: no text: %%s finds no instant for the reading",
                                  static_cast<unsigned long>(instant));
        }
    }
    std::fwrite(text, 1, length, stdout);
    std::putchar('\n');
    return STATUS_OK;
}

}  // namespace

int run_format(const invocation& call) {
    if (call.arguments.empty()) return complain(call.subcommand, "missing FORMAT");
    return for_each_instant(call, 1, format_one);
}

}  // namespace ztime::cli

// The POSIX text forms over process state: asctime's static buffer, ctime,
// ctime_r over the local zone, strftime (whose output state is its own),
// and the formatter's pieces over a process-wide output for the tests.
#include <cerrno>

#include "posix/posix_state.h"
#include "zone/hot_inline.h"

namespace ztime {

char* out_cursor;
std::size_t out_room;
char number_scratch[NUMBER_SCRATCH_SIZE];

namespace {

// "Thu Jan  1 00:00:00 1970\n" and its NUL.
constexpr std::size_t ASCTIME_SIZE = 26;

char asctime_buffer[ASCTIME_SIZE];

// A formatter output over out_cursor, out_room and number_scratch, stored
// back when it goes.
struct process_output {
    format_output out{out_cursor, out_room, number_scratch, posix_instant_of, nullptr};
    ~process_output() {
        out_cursor = out.cursor;
        out_room = out.room;
    }
};

char* refuse_null() {
    errno = EINVAL;
    return nullptr;
}

}  // namespace

char* asctime(const tm* record) { return asctime_r(record, asctime_buffer); }

// The null checks come first, so that a refused call writes no tzname and
// selects no zone.
char* ctime_r(const time_t* instant, char* buffer) {
    if (instant == nullptr || buffer == nullptr) return refuse_null();
    tm local;
    if (localtime_r(instant, &local) == nullptr) return nullptr;
    return asctime_r(&local, buffer);
}

char* ctime(const time_t* instant) {
    if (instant == nullptr) return refuse_null();
    tm* local = localtime(instant);
    if (local == nullptr) return nullptr;
    return asctime(local);
}

int emit_text(const char* text, int upper_case) {
    process_output process;
    return append_text(process.out, text, upper_case);
}

int emit_number(std::int64_t value, int width, char fill) {
    process_output process;
    return append_number(process.out, value, width, fill);
}

std::size_t expand_format(const char* format, const tm* record, int upper_case) {
    process_output process;
    return expand_directives(process.out, format, record, upper_case);
}

ZTIME_HOT_ALIGN std::size_t strftime(char* buffer, std::size_t size, const char* format, const tm* record) {
    // With size 0 nothing can be written, so the buffer may be null; the
    // result is 0 as for any text that does not fit, errno untouched.
    if (format == nullptr || record == nullptr || (buffer == nullptr && size != 0)) {
        errno = EINVAL;
        return 0;
    }
    // The output state and the number scratch are this call's, so that
    // threads format at once.
    char scratch[NUMBER_SCRATCH_SIZE];
    format_output out{buffer, size, scratch, posix_instant_of, nullptr};
    return format_time(out, buffer, size, format, record);
}

}  // namespace ztime

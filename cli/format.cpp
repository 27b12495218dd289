// ztime format [--utc] [+]FORMAT [ZONE...] [INSTANT...]: strftime of each
// reading; and ztime [+FORMAT] [INSTANT...] alone, as date.
#include <cstdio>
#include <cstring>

#include "cli/cli.h"
#include "format/format.h"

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

// strftime's answers, %s by mktime as the POSIX strftime finds it, and
// %:z as the zone values write it (+01:00), which the batch path gives too.
time_t local_instant(const void*, tm* record) { return ztime::mktime(record); }

// Under column, a zone value of several over standard input, its own
// format (%s under that zone, %:z as here); else the POSIX face's.
std::size_t tool_strftime(const zone* column, char* buffer, std::size_t size, const char* format,
                          const tm* record) {
    if (column != nullptr) return column->format(buffer, size, format, record);
    char scratch[NUMBER_SCRATCH_SIZE];
    format_output out{buffer, size, scratch, local_instant, nullptr};
    out.colon_offsets = true;
    return format_time(out, buffer, size, format, record);
}

// The text of instant's reading (under column, when given) in text, or a
// complaint.
int format_text(const invocation& call, const zone* column, time_t instant, const char** result,
                std::size_t* result_length) {
    tm column_reading{};
    const tm* reading =
        column != nullptr ? column->to_local(instant, &column_reading) : reading_of(call, instant);
    if (reading == nullptr) {
        return report_failure(call.subcommand, "%lu: no reading",
                              static_cast<unsigned long>(instant));
    }
    const char* format = call.arguments[0];
    static char text[FORMAT_ROOM];
    text[0] = UNSET;
    std::size_t length = tool_strftime(column, text, sizeof text, format, reading);
    if (length == 0 && text[0] != '\0') {
        static char wide[WIDE_ROOM];
        wide[0] = UNSET;
        // A result too long for this buffer too fills all of it.
        wide[WIDE_ROOM - 1] = UNSET;
        std::size_t wide_length = tool_strftime(column, wide, sizeof wide, format, reading);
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
    *result = text;
    *result_length = length;
    return STATUS_OK;
}

// The text of one instant, under column when given, and its newline.
int print_text(const invocation& call, const zone* column, time_t instant) {
    const char* text = nullptr;
    std::size_t length = 0;
    int status = format_text(call, column, instant, &text, &length);
    if (status != STATUS_OK) return status;
    std::fwrite(text, 1, length, stdout);
    std::putchar('\n');
    return STATUS_OK;
}

int format_one(const invocation& call, time_t instant) { return print_text(call, nullptr, instant); }

// date -u names the zone UTC, as a zone value's UTC does (gmtime's says GMT).
int date_one(const invocation& call, time_t instant) {
    static const zone utc;
    return print_text(call, call.utc ? &utc : nullptr, instant);
}

// Several zones over standard input: the texts of each zone, tab-separated,
// on one line; a text that cannot be made is said on standard error and
// leaves its column empty.
int format_columns(const invocation& call, time_t instant) {
    const std::vector<zone>& columns = *call.column_zones;
    std::string line;
    int status = STATUS_OK;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) line += '\t';
        const char* text = nullptr;
        std::size_t length = 0;
        const int one = format_text(call, &columns[i], instant, &text, &length);
        status = worse(status, one);
        if (one == STATUS_OK) line.append(text, length);
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    return status;
}

// Many lines of standard input: the texts in one batch call. The slots
// start small, so that a run's texts lie close together in memory, and
// grow up to FORMAT_ROOM when a run's texts do not fit them. A slot whose
// text did not come out (too long for its slot, or %s without an instant)
// goes through format_one, which prints it or says why. With --utc the
// one-at-a-time path stays: strftime's %s is local time there.
int format_batch(const invocation& call, const time_t* instants, std::size_t count) {
    static std::size_t stride = 64;
    static char slots[INPUT_BATCH * FORMAT_ROOM];
    static std::size_t lengths[INPUT_BATCH];
    const zone* readings = call.utc ? nullptr : reading_zone(call);
    if (readings != nullptr) {
        for (std::size_t i = 0; i < count; ++i) slots[i * stride] = UNSET;
        batch_format(*readings, call.arguments[0], instants, count, slots, stride, lengths);
    }
    int status = STATUS_OK;
    bool short_slots = false;
    // The texts and their newlines go out in one write; a slot that takes
    // the one-at-a-time path writes what came before it first.
    static char out[INPUT_BATCH * (FORMAT_ROOM + 1)];
    std::size_t out_length = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char* slot = slots + i * stride;
        if (readings == nullptr || (lengths[i] == 0 && slot[0] != '\0')) {
            short_slots = short_slots || readings != nullptr;
            std::fwrite(out, 1, out_length, stdout);
            out_length = 0;
            int one = format_one(call, instants[i]);
            status = one > status ? one : status;
            continue;
        }
        std::memcpy(out + out_length, slot, lengths[i]);
        out_length += lengths[i];
        out[out_length++] = '\n';
    }
    std::fwrite(out, 1, out_length, stdout);
    if (short_slots && stride < FORMAT_ROOM) stride *= 2;
    return status;
}

}  // namespace

int run_format(const invocation& call) {
    if (call.arguments.empty()) return complain(call.subcommand, "missing FORMAT");
    if (call.column_zones != nullptr) return for_each_instant(call, 1, format_columns);
    return for_each_instant(call, 1, format_one, format_batch);
}

int run_date(const invocation& call) {
    if (call.arguments.size() > 1) return for_each_instant(call, 1, date_one);
    // date prints now, and never waits for standard input.
    time_t now;
    if (!parse_instant("now", &now)) {
        return report_failure(call.subcommand, "the host clock lies outside 1970..2106");
    }
    return date_one(call, now);
}

}  // namespace ztime::cli

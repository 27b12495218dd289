// Every zone of the embedded table reads as its file does, checked where the
// program runs (under WebAssembly by scripts/run-wasm): at every transition
// of either and a second either side, at the ends of the range and at
// scattered instants, formatted, and in the instant that each reading gives
// back with tm_isdst -1, 0 and 1. It prints a digest of everything it read,
// so the same check built for another target (natively) must print the same.
// Usage: ztime-table-check ZONE_DIR   (the directory the table was built from)
// Exit status 0 when every zone agrees, 1 otherwise.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "ztime/tzdb.h"
#include "ztime/ztime.h"

namespace {

constexpr std::size_t TEXT_SIZE = 192;  // one reading: its text and its fields
constexpr int SCATTERED_INSTANTS = 64;
constexpr int FAILURES_SHOWN = 10;
const char* const ANSWERS[] = {"answer, dst -1", "answer, dst 0", "answer, dst 1"};

ztime::zone from_file;
ztime::zone from_table;
std::uint64_t digest = 14695981039346656037u;  // FNV-1a over every text read
long readings = 0;
int failures = 0;

void add_to_digest(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        digest = (digest ^ static_cast<unsigned char>(*c)) * 1099511628211u;
    }
    digest = (digest ^ '\n') * 1099511628211u;
}

void text_of(const ztime::zone& zone, const ztime::tm& record, char* text) {
    // %s finds no instant for some readings (a daylight reading asked of a
    // zone without daylight time): then the whole text fails, on both sides.
    char formatted[64];
    if (zone.format(formatted, sizeof formatted, "%Y-%m-%d %H:%M:%S %Z %z %a %j %s", &record) ==
        0) {
        std::snprintf(formatted, sizeof formatted, "no text");
    }
    std::snprintf(text, TEXT_SIZE, "%s | %d %d %d %d:%d:%d wday %d yday %d dst %d off %d",
                  formatted, record.tm_year, record.tm_mon, record.tm_mday, record.tm_hour,
                  record.tm_min, record.tm_sec, record.tm_wday, record.tm_yday, record.tm_isdst,
                  record.tm_utc_offset);
}

// Both zones' texts for one reading or one answer; they must be equal.
void compare(const char* name, ztime::time_t instant, const char* what, const char* want,
             const char* got) {
    ++readings;
    add_to_digest(got);
    if (std::strcmp(want, got) == 0) return;
    if (++failures <= FAILURES_SHOWN) {
        std::printf("%s at %lu, %s: file \"%s\", table \"%s\"\n", name,
                    static_cast<unsigned long>(instant), what, want, got);
    }
}

void compare_at(const char* name, ztime::time_t instant) {
    ztime::tm file_record{};
    ztime::tm table_record{};
    char want[TEXT_SIZE] = "no record";
    char got[TEXT_SIZE] = "no record";
    if (from_file.to_local(instant, &file_record) != nullptr) text_of(from_file, file_record, want);
    if (from_table.to_local(instant, &table_record) != nullptr) {
        text_of(from_table, table_record, got);
    }
    compare(name, instant, "reading", want, got);
    for (int is_dst = -1; is_dst <= 1; ++is_dst) {
        ztime::tm file_asked = file_record;
        ztime::tm table_asked = table_record;
        file_asked.tm_isdst = is_dst;
        table_asked.tm_isdst = is_dst;
        char file_answer[TEXT_SIZE + 16];
        char table_answer[TEXT_SIZE + 16];
        char file_text[TEXT_SIZE];
        char table_text[TEXT_SIZE];
        const ztime::time_t file_instant = from_file.to_instant(&file_asked);
        const ztime::time_t table_instant = from_table.to_instant(&table_asked);
        text_of(from_file, file_asked, file_text);
        text_of(from_table, table_asked, table_text);
        std::snprintf(file_answer, sizeof file_answer, "%lu %s",
                      static_cast<unsigned long>(file_instant), file_text);
        std::snprintf(table_answer, sizeof table_answer, "%lu %s",
                      static_cast<unsigned long>(table_instant), table_text);
        compare(name, instant, ANSWERS[is_dst + 1], file_answer, table_answer);
    }
}

void compare_around_transitions(const char* name, const ztime::zone& zone) {
    for (int k = 0; k < zone.transition_count(); ++k) {
        const ztime::time_t when = zone.transition_time(k);
        if (when > 0) compare_at(name, when - 1);
        compare_at(name, when);
        if (when < 4294967295u) compare_at(name, when + 1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ztime-table-check ZONE_DIR\n");
        return 2;
    }
    std::uint32_t scatter = 20250214;
    char path[512];
    const int count = ztime::embedded_zone_count();
    for (int index = 0; index < count; ++index) {
        const char* name = ztime::embedded_zone_name(index);
        std::snprintf(path, sizeof path, "%s/%s", argv[1], name);
        if (from_file.load_file(path).status != ztime::zone_status::ok) {
            std::printf("%s: the file %s does not load\n", name, path);
            ++failures;
            continue;
        }
        if (ztime::load_embedded_zone(from_table, name).status != ztime::zone_status::ok) {
            std::printf("%s: the table does not load it\n", name);
            ++failures;
            continue;
        }
        compare_at(name, 0);
        compare_at(name, 4294967295u);
        compare_around_transitions(name, from_file);
        compare_around_transitions(name, from_table);
        for (int k = 0; k < SCATTERED_INSTANTS; ++k) {
            scatter = scatter * 1664525u + 1013904223u;
            compare_at(name, scatter);
        }
    }
    if (failures != 0) {
        std::printf("table check: %d of %ld readings differ from the files\n", failures, readings);
        return 1;
    }
    std::printf(
        "table check: %d names (tzdata %s), %ld readings as their files "
        "read them, "
        "digest %016llx\n",
        count, ztime::embedded_zone_version(), readings, static_cast<unsigned long long>(digest));
    return 0;
}

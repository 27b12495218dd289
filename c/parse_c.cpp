// The C interface's readers and ISO writers: thin wrappers over
// ztime/parse.h. Texts come as bytes and a length, so a log line needs no
// NUL of its own.
#include <cerrno>
#include <cstddef>
#include <new>
#include <string_view>

#include "c/zone_mark.h"
#include "ztime/parse.h"
#include "ztime/ztime.h"
#include "ztime/ztime_c.h"

namespace {

// c_reading and ztime_describe_reading turn reasons from one enumeration into the other by a plain
// cast, so the numbers must match. This compares one enumerator; an unnumbered one added before it
// on one side only would shift it and stop the build.
static_assert(int(ZTIME_PARSE_TEXT_TOO_LONG) == int(ztime::parse_reason::text_too_long),
              "the C reasons follow the C++ ones");
// ztime_parse_rfc9557 uses this enumerator as its upper bound and then casts, so both sides must
// give it the same number.
static_assert(int(ZTIME_OFFSET_CONFLICT_USE_ZONE) == int(ztime::offset_conflict::use_zone),
              "the C conflicts follow the C++ ones");

// The zone was built by placement new in the byte storage, and std::launder gives a pointer to
// that object from the address of the bytes. There is no null test, so callers ask usable first.
const ztime::zone* zone_in(const ztime_zone* zone) {
    return std::launder(reinterpret_cast<const ztime::zone*>(zone->private_storage.bytes));
}

// The null test must come first, as the mark is looked up through the pointer.
bool usable(const ztime_zone* zone) {
    return zone != nullptr && ztime::c_interface::zone_marked(zone);
}

// The -1 keeps a refused call apart from the 0 and 1 of c_reading, which say whether the text was
// read.
int null_argument() {
    errno = EINVAL;
    return -1;
}

// Callers ask this before they cast to ztime::civil_choice, so only 0 to ZTIME_CHOOSE_REJECT
// reaches the C++ calls.
bool known_choice(ztime_civil_choice choice) {
    return int(choice) >= 0 && int(choice) <= int(ZTIME_CHOOSE_REJECT);
}

// A text of the caller's: null with a length is refused, null alone is empty.
bool text_view(const char* text, size_t length, std::string_view* view) {
    // On refusal *view stays as it was, so a caller must not go on to use it.
    if (text == nullptr && length != 0) return false;
    *view = text == nullptr ? std::string_view() : std::string_view(text, length);
    return true;
}

// Copies the whole reading whether or not it succeeded, so after a 0 the caller still finds the
// reason and position. The result must not be null; callers test it before they parse.
int c_reading(const ztime::text_reading& reading, ztime_text_reading* result) {
    const ztime::tm& f = reading.fields;
    result->reason = ztime_parse_reason(reading.reason);
    result->position = reading.position;
    result->expected = reading.expected;
    result->fields = ztime_tm{f.tm_sec,  f.tm_min,  f.tm_hour,  f.tm_mday,
                              f.tm_mon,  f.tm_year, f.tm_wday,  f.tm_yday,
                              f.tm_isdst, f.tm_zone_name, f.tm_utc_offset};
    result->nanosecond = reading.nanosecond;
    result->has_offset = reading.has_offset ? 1 : 0;
    result->has_instant = reading.has_instant ? 1 : 0;
    result->instant = reading.instant;
    // An empty view becomes a null pointer with length 0. Otherwise the pointer is the view's own,
    // not a copy, and no NUL is promised after it: read it with its length, and only while the
    // characters it points to live.
    result->abbreviation = reading.abbreviation.empty() ? nullptr : reading.abbreviation.data();
    result->abbreviation_length = reading.abbreviation.size();
    result->zone_name = reading.zone_name.empty() ? nullptr : reading.zone_name.data();
    result->zone_name_length = reading.zone_name.size();
    result->zone_critical = reading.zone_critical ? 1 : 0;
    return reading ? 1 : 0;
}

// The C batch calls' texts pass as views, a block at a time.
constexpr size_t VIEW_BLOCK = 256;

// Whether every text is one: a null text with a length is refused before
// anything is written.
bool texts_usable(const char* const* texts, const size_t* lengths, size_t count) {
    // The whole batch is looked through before the first block: with 600 texts, a bad one at index
    // 300 refuses the call before the first 256 instants are written.
    for (size_t i = 0; i < count; ++i) {
        if (texts[i] == nullptr && lengths[i] != 0) return false;
    }
    return true;
}

void views_of(const char* const* texts, const size_t* lengths, size_t count,
              std::string_view* views) {
    // The result of text_view can be ignored because texts_usable has already passed every text.
    for (size_t i = 0; i < count; ++i) text_view(texts[i], lengths[i], &views[i]);
}

size_t refuse_batch(size_t count) {
    errno = EINVAL;
    return count;
}

}  // namespace

extern "C" {

int ztime_read_time(const char* format, const char* text, size_t length,
                    ztime_text_reading* result) {
    std::string_view view;
    // The tests stop at the first failure, and text_view comes last, so view is filled only when
    // everything else is in order.
    if (format == nullptr || result == nullptr || !text_view(text, length, &view)) {
        return null_argument();
    }
    return c_reading(ztime::read_time(format, view), result);
}

int ztime_parse_time(const ztime_zone* zone, const char* format, const char* text, size_t length,
                     ztime_civil_choice choice, ztime_text_reading* result) {
    std::string_view view;
    if (!usable(zone) || format == nullptr || result == nullptr || !known_choice(choice) ||
        !text_view(text, length, &view)) {
        return null_argument();
    }
    return c_reading(
        ztime::parse_time(*zone_in(zone), format, view, ztime::civil_choice(choice)), result);
}

int ztime_parse_iso8601(const ztime_zone* zone, const char* text, size_t length,
                        ztime_civil_choice choice, ztime_text_reading* result) {
    std::string_view view;
    if (!usable(zone) || result == nullptr || !known_choice(choice) ||
        !text_view(text, length, &view)) {
        return null_argument();
    }
    return c_reading(ztime::parse_iso8601(*zone_in(zone), view, ztime::civil_choice(choice)),
                     result);
}

int ztime_parse_rfc3339(const char* text, size_t length, ztime_text_reading* result) {
    std::string_view view;
    if (result == nullptr || !text_view(text, length, &view)) return null_argument();
    return c_reading(ztime::parse_rfc3339(view), result);
}

// bracket_zone is an output and needs no initialisation before the call. The directory goes to the
// parser untested.
int ztime_parse_rfc9557(const char* text, size_t length, ztime_zone* bracket_zone,
                        ztime_offset_conflict conflict, const char* directory,
                        ztime_text_reading* result) {
    std::string_view view;
    if (bracket_zone == nullptr || result == nullptr || int(conflict) < 0 ||
        int(conflict) > int(ZTIME_OFFSET_CONFLICT_USE_ZONE) || !text_view(text, length, &view)) {
        return null_argument();
    }
    // The new zone is built only after the arguments pass, so a refused call leaves bracket_zone
    // alone. From here its former value is gone, even if the text then fails to parse.
    ztime::zone* value = new (bracket_zone->private_storage.bytes) ztime::zone();
    ztime::c_interface::mark_zone(bracket_zone);
    return c_reading(
        ztime::parse_rfc9557(view, value, ztime::offset_conflict(conflict), directory), result);
}

// Only the reason, position and expected text are carried back to the C++ reading. A null result
// is described as a value-initialised reading.
size_t ztime_describe_reading(const ztime_text_reading* result, char* buffer, size_t size) {
    ztime::text_reading reading{};
    if (result != nullptr) {
        reading.reason = ztime::parse_reason(result->reason);
        reading.position = result->position;
        reading.expected = result->expected;
    }
    return ztime::describe(reading, buffer, size);
}

ztime_zone_result ztime_zone_load_offset(ztime_zone* zone, const char* text) {
    if (zone == nullptr || text == nullptr) {
        errno = EINVAL;
        return ztime_zone_result{ZTIME_ZONE_OFFSET_REFUSED, 0, 0, ZTIME_ZONE_OFFSET_REFUSED, 0, 0,
                                 {}};
    }
    // The zone is rebuilt and marked before the load, so it counts as usable afterwards even when
    // the offset text is refused.
    ztime::zone* value = new (zone->private_storage.bytes) ztime::zone();
    ztime::c_interface::mark_zone(zone);
    const ztime::zone_result loaded = value->load_offset(text);
    // The path is left empty here; loaded.path is not carried over.
    ztime_zone_result result{ztime_zone_status(loaded.status), loaded.position, loaded.check,
                             ztime_zone_status(loaded.file_status), loaded.file_position,
                             loaded.file_check, {}};
    return result;
}

size_t ztime_format_rfc3339(char* buffer, size_t size, const ztime_zone* zone,
                            ztime_time_t instant) {
    if (!usable(zone)) {
        errno = EINVAL;
        return 0;
    }
    return ztime::format_rfc3339(buffer, size, *zone_in(zone), instant);
}

size_t ztime_format_iso8601(char* buffer, size_t size, const ztime_zone* zone,
                            ztime_time_t instant, int form, int basic) {
    // The form must be 0 to 2 before it is cast to iso_date_form, while any non-zero basic counts
    // as true. A refusal returns 0 and leaves the buffer alone.
    if (!usable(zone) || form < 0 || form > 2) {
        errno = EINVAL;
        return 0;
    }
    return ztime::format_iso8601(buffer, size, *zone_in(zone), instant,
                                 ztime::iso_date_form(form), basic != 0);
}

size_t ztime_format_rfc9557(char* buffer, size_t size, const ztime_zone* zone,
                            ztime_time_t instant) {
    if (!usable(zone)) {
        errno = EINVAL;
        return 0;
    }
    return ztime::format_rfc9557(buffer, size, *zone_in(zone), instant);
}

size_t ztime_zone_batch_parse(const ztime_zone* zone, const char* format,
                              const char* const* texts, const size_t* lengths, size_t count,
                              ztime_civil_choice choice, ztime_time_t* instants) {
    // An empty batch returns before any test, so its pointers may all be null and errno is not
    // touched.
    if (count == 0) return 0;
    if (!usable(zone) || format == nullptr || texts == nullptr || lengths == nullptr ||
        instants == nullptr || !known_choice(choice) || !texts_usable(texts, lengths, count)) {
        return refuse_batch(count);
    }
    // The views live on the stack, 4096 bytes where a string_view takes 16, and are reused for
    // each block, so a batch of any size needs no heap memory here.
    std::string_view views[VIEW_BLOCK];
    size_t refused = 0;
    for (size_t done = 0; done < count; done += VIEW_BLOCK) {
        const size_t n = count - done < VIEW_BLOCK ? count - done : VIEW_BLOCK;
        // Texts, lengths and instants all move on by done, so each result keeps the index of its
        // text. A count of 600 runs as 256, 256 and 88.
        views_of(texts + done, lengths + done, n, views);
        refused += ztime::batch_parse(*zone_in(zone), format, views, n,
                                      ztime::civil_choice(choice), instants + done);
    }
    return refused;
}

// No zone or choice is taken, since an RFC 3339 time carries its own offset.
size_t ztime_batch_parse_rfc3339(const char* const* texts, const size_t* lengths, size_t count,
                                 ztime_time_t* instants) {
    if (count == 0) return 0;
    if (texts == nullptr || lengths == nullptr || instants == nullptr ||
        !texts_usable(texts, lengths, count)) {
        return refuse_batch(count);
    }
    std::string_view views[VIEW_BLOCK];
    size_t refused = 0;
    for (size_t done = 0; done < count; done += VIEW_BLOCK) {
        const size_t n = count - done < VIEW_BLOCK ? count - done : VIEW_BLOCK;
        views_of(texts + done, lengths + done, n, views);
        refused += ztime::batch_parse_rfc3339(views, n, instants + done);
    }
    return refused;
}

}  // extern "C"

// The C interface: thin wrappers over zone values and the POSIX face. A
// ztime_zone's bytes hold a ztime::zone; records are copied between
// struct ztime_tm and ztime::tm, which have the same fields.
#include "ztime/ztime_c.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <new>
#include <optional>

#include "c/zone_mark.h"
#include "ztime/ztime.h"

namespace {

// fresh_zone builds a ztime::zone directly in the caller's ztime_zone, so a smaller C struct would
// let the constructor write past its end.
static_assert(sizeof(ztime_zone) == sizeof(ztime::zone), "a ztime_zone holds a ztime::zone");
// The mark's place is counted back from ZTIME_ZONE_SIZE, so a differing number would put it
// somewhere other than the last eight bytes of the zone.
static_assert(ZTIME_ZONE_SIZE == ztime::ZONE_SIZE, "the C and C++ zone sizes agree");
// C callers declare the storage themselves, with the alignment of the C type. Building a C++
// object there needs at least that object's own alignment.
static_assert(alignof(ztime_zone) >= alignof(ztime::zone), "a ztime_zone is aligned as a zone");
// Statuses cross between the enumerations by number, in c_result and status_held. An enumerator
// added ahead of these on one side only would shift the numbers and stop the build here.
static_assert(int(ZTIME_ZONE_TEXT_REFUSED) == int(ztime::zone_status::text_refused) &&
                  int(ZTIME_ZONE_OFFSET_REFUSED) == int(ztime::zone_status::offset_refused),
              "the C statuses follow the C++ ones");
// c_result and cpp_result copy the whole path array with one memcpy, sized by the destination.
// With unequal sizes that would read past the source or cut the path short.
static_assert(ZTIME_ZONE_PATH_SIZE == ztime::ZONE_PATH_SIZE, "the C and C++ path rooms agree");

// Does no checking of its own: callers must have passed the zone through usable() first. The
// launder is needed because the storage is declared as bytes, while the object living in it was
// made by placement new.
const ztime::zone* zone_in(const ztime_zone* zone) {
    return std::launder(reinterpret_cast<const ztime::zone*>(zone->private_storage.bytes));
}

// A load starts from a fresh zone, so the storage needs no ztime_zone_init.
ztime::zone* fresh_zone(ztime_zone* zone) {
    // Requires a non-null zone. The new value is built over whatever the storage held, and no
    // destructor is run for an earlier zone.
    ztime::zone* value = new (zone->private_storage.bytes) ztime::zone();
    // The mark lies within the bytes of the object just built, so it is written after the
    // constructor, which could otherwise overwrite it. It is also in place before a load runs, so
    // a zone whose load fails still passes usable().
    ztime::c_interface::mark_zone(zone);
    return value;
}

// A zone to convert under: one that an initialisation or a load marked.
bool usable(const ztime_zone* zone) {
    // The null test has to come first, since zone_marked reads the bytes. A true answer says that
    // an initialisation or load took place, not that the load succeeded.
    return zone != nullptr && ztime::c_interface::zone_marked(zone);
}

// A template so that functions returning a record and those returning text can share one refusal:
// errno is EINVAL and the pointer null.
template <class Result>
Result* refuse_null() {
    errno = EINVAL;
    return nullptr;
}

// A C enumeration as the caller's int holds it: C lets it hold any int,
// which a load of the enumeration type in C++ would not allow (its values
// are only those its enumerators need bits for). Every enumeration the C
// interface takes is read through this.
template <class Enumeration>
int int_held(const Enumeration& value) {
    static_assert(sizeof(Enumeration) == sizeof(int), "a C enumeration is an int");
    int held;
    // Copying the bytes gets the number without ever reading the object as its enumeration type,
    // which is also why value comes in by reference.
    std::memcpy(&held, &value, sizeof held);
    return held;
}

// Makes no range check, unlike choice_held: the number goes on to the C++ side as the caller's
// record holds it.
ztime::zone_status status_held(const ztime_zone_status& status) {
    return ztime::zone_status(int_held(status));
}

// A choice the C++ calls take, or nothing for a value outside the enumeration.
std::optional<ztime::civil_choice> choice_held(const ztime_civil_choice& choice) {
    const int held = int_held(choice);
    // The two comparisons accept everything between the first and last enumerator, so a new choice
    // has to be numbered between them or this test changed with it. The cast below keeps the
    // number, so both enumerations must number their choices alike.
    if (held < int(ZTIME_CHOOSE_COMPATIBLE) || held > int(ZTIME_CHOOSE_REJECT)) return std::nullopt;
    return ztime::civil_choice(held);
}

ztime_zone_result c_result(const ztime::zone_result& result) {
    ztime_zone_result copy{ztime_zone_status(result.status), result.position, result.check,
                           ztime_zone_status(result.file_status), result.file_position,
                           result.file_check, {}};
    std::memcpy(copy.path, result.path, sizeof copy.path);
    return copy;
}

ztime::zone_result cpp_result(const ztime_zone_result& result) {
    ztime::zone_result copy{status_held(result.status), result.position, result.check,
                            status_held(result.file_status), result.file_position,
                            result.file_check, {}};
    std::memcpy(copy.path, result.path, sizeof copy.path);
    // This record comes from the caller, who may have filled the path to its last byte. Ending it
    // here keeps the C++ side from reading beyond the array, at the cost of the last character of
    // such a path.
    copy.path[sizeof copy.path - 1] = '\0';
    return copy;
}

// The abbreviation is handed over as a pointer and its text is not copied.
ztime_zone_type c_type(const ztime::zone_type& type) {
    return ztime_zone_type{type.utc_offset, type.is_dst, type.abbrev};
}

// The -1 keeps bad arguments apart from the 0 and 1 with which the calling functions answer valid
// ones.
int null_argument() {
    errno = EINVAL;
    return -1;
}

// Returns 1 and fills *result when there is a transition, else 0 with *result untouched.
int c_transition(const std::optional<ztime::zone_transition>& found,
                 ztime_zone_transition* result) {
    if (!found) return 0;
    *result = ztime_zone_transition{found->instant, c_type(found->before), c_type(found->after)};
    return 1;
}

// Fields are matched by position, so the order here must follow the declaration of ztime::tm. The
// zone name goes across as a pointer, without its text.
ztime::tm cpp_record(const ztime_tm& record) {
    return ztime::tm{record.tm_sec,  record.tm_min,   record.tm_hour,
                     record.tm_mday, record.tm_mon,   record.tm_year,
                     record.tm_wday, record.tm_yday,  record.tm_isdst,
                     record.tm_zone_name, record.tm_utc_offset};
}

// Overwrites every field of *to and returns to, so that a caller can convert and return in one
// statement.
ztime_tm* copy_out(const ztime::tm& from, ztime_tm* to) {
    *to = ztime_tm{from.tm_sec,  from.tm_min,  from.tm_hour,  from.tm_mday,
                   from.tm_mon,  from.tm_year, from.tm_wday,  from.tm_yday,
                   from.tm_isdst, from.tm_zone_name, from.tm_utc_offset};
    return to;
}

// The result of every load given a null zone: both statuses say not found, the positions and
// checks are zero and the path is empty. It is a complete record, so it can be handed to
// ztime_describe like any other.
ztime_zone_result null_zone() {
    errno = EINVAL;
    return ztime_zone_result{ZTIME_ZONE_NOT_FOUND, 0, 0, ZTIME_ZONE_NOT_FOUND, 0, 0, {}};
}

// What ztime_localtime and ztime_gmtime return points at these, so each call overwrites the record
// an earlier call of the same function returned. Having two keeps a gmtime call from changing a
// localtime result. They are shared by all threads; the _r functions write to the caller's record
// instead.
ztime_tm localtime_copy;
ztime_tm gmtime_copy;

}  // namespace

extern "C" {

void ztime_zone_init(ztime_zone* zone) {
    if (zone != nullptr) fresh_zone(zone);
}

// The null test must precede fresh_zone, which writes to the storage at once. The previous zone is
// therefore gone even if this load fails.
ztime_zone_result ztime_zone_load(ztime_zone* zone, const char* tz_value) {
    if (zone == nullptr) return null_zone();
    return c_result(fresh_zone(zone)->load(tz_value));
}

ztime_zone_result ztime_zone_load_file(ztime_zone* zone, const char* name_or_path) {
    if (zone == nullptr) return null_zone();
    return c_result(fresh_zone(zone)->load_file(name_or_path));
}

ztime_zone_result ztime_zone_load_tz_string(ztime_zone* zone, const char* text) {
    if (zone == nullptr) return null_zone();
    return c_result(fresh_zone(zone)->load_tz_string(text));
}

ztime_zone_result ztime_zone_load_image(ztime_zone* zone, const unsigned char* bytes,
                                        size_t length) {
    if (zone == nullptr) return null_zone();
    return c_result(fresh_zone(zone)->load_image(bytes, length));
}

ztime_zone_result ztime_zone_load_in(ztime_zone* zone, const char* tz_value,
                                     const char* directory) {
    if (zone == nullptr) return null_zone();
    return c_result(fresh_zone(zone)->load(tz_value, directory));
}

ztime_zone_result ztime_zone_load_file_in(ztime_zone* zone, const char* name_or_path,
                                          const char* directory) {
    if (zone == nullptr) return null_zone();
    return c_result(fresh_zone(zone)->load_file(name_or_path, directory));
}

const char* ztime_zone_name(const ztime_zone* zone) {
    if (!usable(zone)) {
        errno = EINVAL;
        return nullptr;
    }
    return zone_in(zone)->name();
}

size_t ztime_local_zone_name(char* buffer, size_t size) {
    return ztime::local_zone_name(buffer, size);
}

// Returns 0 whenever the arguments are valid. What kind of reading it was is told in result->kind,
// not by the return value.
int ztime_zone_lookup(const ztime_zone* zone, const ztime_tm* reading,
                      ztime_civil_lookup* result) {
    if (!usable(zone) || reading == nullptr || result == nullptr) return null_argument();
    ztime::civil_lookup found = zone_in(zone)->lookup(cpp_record(*reading));
    *result = ztime_civil_lookup{ztime_civil_kind(found.kind), found.pre, found.trans, found.post,
                                 c_type(found.before), c_type(found.after)};
    return 0;
}

int ztime_zone_choose_instant(const ztime_zone* zone, const ztime_tm* reading,
                              ztime_civil_choice choice, ztime_time_t* instant) {
    if (!usable(zone) || reading == nullptr || instant == nullptr) return null_argument();
    const std::optional<ztime::civil_choice> held = choice_held(choice);
    if (!held) return null_argument();
    // An empty optional means that the zone gives no instant for this reading and choice. It
    // becomes 0 below, with errno not set here.
    std::optional<ztime::time_t> found = zone_in(zone)->choose_instant(cpp_record(*reading), *held);
    if (!found) return 0;
    *instant = *found;
    return 1;
}

int ztime_zone_next_transition(const ztime_zone* zone, ztime_time_t instant,
                               ztime_zone_transition* result) {
    if (!usable(zone) || result == nullptr) return null_argument();
    return c_transition(zone_in(zone)->next_transition(instant), result);
}

int ztime_zone_previous_transition(const ztime_zone* zone, ztime_time_t instant,
                                   ztime_zone_transition* result) {
    if (!usable(zone) || result == nullptr) return null_argument();
    return c_transition(zone_in(zone)->previous_transition(instant), result);
}

ztime_tm* ztime_zone_to_local(const ztime_zone* zone, ztime_time_t instant, ztime_tm* result) {
    if (!usable(zone) || result == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    ztime::tm record{};
    // On failure the function leaves before copy_out, so the caller's record is not half written.
    if (zone_in(zone)->to_local(instant, &record) == nullptr) return nullptr;
    return copy_out(record, result);
}

ztime_time_t ztime_zone_to_instant(const ztime_zone* zone, ztime_tm* record) {
    if (!usable(zone) || record == nullptr) {
        errno = EINVAL;
        return ZTIME_FAILURE;
    }
    ztime::tm asked = cpp_record(*record);
    ztime::time_t instant = zone_in(zone)->to_instant(&asked);
    // The C++ call gets the address of the copy and may change it. Whatever it leaves there goes
    // back to the caller's record, whether or not an instant was found.
    copy_out(asked, record);
    return instant;
}

size_t ztime_zone_format(const ztime_zone* zone, char* buffer, size_t size, const char* format,
                         const ztime_tm* record) {
    if (!usable(zone) || record == nullptr) {
        // A size of 0 leaves errno alone even for a refused zone or record, the return value being
        // 0 either way.
        if (size != 0) errno = EINVAL;
        return 0;
    }
    ztime::tm formatted = cpp_record(*record);
    return zone_in(zone)->format(buffer, size, format, &formatted);
}

size_t ztime_describe(const ztime_zone_result* result, char* buffer, size_t size) {
    if (result == nullptr) return ztime::describe(ztime::zone_result{}, buffer, size);
    return ztime::describe(cpp_result(*result), buffer, size);
}

void ztime_tzset(void) { ztime::tzset(); }

// The C++ functions refuse a null pointer with EINVAL; so do these.
ztime_tm* ztime_localtime(const ztime_time_t* instant) {
    if (instant == nullptr) return refuse_null<ztime_tm>();
    // The record belongs to the C++ side and has the C++ type, so its fields are copied to the C
    // interface's own static record before a pointer is returned.
    const ztime::tm* record = ztime::localtime(instant);
    return record != nullptr ? copy_out(*record, &localtime_copy) : nullptr;
}

ztime_tm* ztime_localtime_r(const ztime_time_t* instant, ztime_tm* result) {
    if (instant == nullptr || result == nullptr) return refuse_null<ztime_tm>();
    ztime::tm record{};
    // Converts into a local record so that *result changes only on success.
    if (ztime::localtime_r(instant, &record) == nullptr) return nullptr;
    return copy_out(record, result);
}

ztime_tm* ztime_gmtime(const ztime_time_t* instant) {
    if (instant == nullptr) return refuse_null<ztime_tm>();
    const ztime::tm* record = ztime::gmtime(instant);
    return record != nullptr ? copy_out(*record, &gmtime_copy) : nullptr;
}

ztime_tm* ztime_gmtime_r(const ztime_time_t* instant, ztime_tm* result) {
    if (instant == nullptr || result == nullptr) return refuse_null<ztime_tm>();
    ztime::tm record{};
    if (ztime::gmtime_r(instant, &record) == nullptr) return nullptr;
    return copy_out(record, result);
}

ztime_time_t ztime_mktime(ztime_tm* record) {
    // Null is passed on so that the C++ function gives its own refusal; only a real record can be
    // copied by cpp_record.
    if (record == nullptr) return ztime::mktime(nullptr);
    ztime::tm asked = cpp_record(*record);
    ztime::time_t instant = ztime::mktime(&asked);
    // Brings the fields as mktime leaves them back to the caller, also when it returns its failure
    // value.
    copy_out(asked, record);
    return instant;
}

size_t ztime_strftime(char* buffer, size_t size, const char* format, const ztime_tm* record) {
    if (record == nullptr) return ztime::strftime(buffer, size, format, nullptr);
    ztime::tm formatted = cpp_record(*record);
    return ztime::strftime(buffer, size, format, &formatted);
}

char* ztime_asctime(const ztime_tm* record) {
    if (record == nullptr) return ztime::asctime(nullptr);
    ztime::tm shown = cpp_record(*record);
    return ztime::asctime(&shown);
}

char* ztime_asctime_r(const ztime_tm* record, char* buffer) {
    // Both pointers are tested here because cpp_record reads *record before the C++ function could
    // refuse anything.
    if (record == nullptr || buffer == nullptr) return refuse_null<char>();
    ztime::tm shown = cpp_record(*record);
    return ztime::asctime_r(&shown, buffer);
}

char* ztime_ctime(const ztime_time_t* instant) { return ztime::ctime(instant); }

char* ztime_ctime_r(const ztime_time_t* instant, char* buffer) { return ztime::ctime_r(instant, buffer); }

const char* ztime_tzname(int is_dst) {
    // Any nonzero is_dst picks the second name, so 1, 5 and -1 all read index 1 and no value
    // reaches outside the pair. The acquire load lets a reader see what was written before a
    // matching release store of the pointer.
    return __atomic_load_n(&ztime::tzname[is_dst != 0 ? 1 : 0], __ATOMIC_ACQUIRE);
}

int ztime_putenv(const char* text) { return ztime::putenv(text); }

const char* ztime_getenv(const char* name) { return ztime::getenv(name); }

}  // extern "C"

// ---- Many instants at once: the C records pass through blocks of the C++
// ones, the compact fields byte for byte (the layouts are the same).

namespace {

// ztime_zone_batch_to_local_fields moves whole blocks with memcpy, which is right only while size
// and field offsets match. A change to one struct alone is meant to fail here.
static_assert(sizeof(ztime_local_fields) == sizeof(ztime::local_fields) &&
                  offsetof(ztime_local_fields, yday) == offsetof(ztime::local_fields, yday) &&
                  offsetof(ztime_local_fields, utc_offset) ==
                      offsetof(ztime::local_fields, utc_offset),
              "the C and C++ compact readings agree");

// The C records pass through a few C++ ones at a time, on the stack (56
// bytes each on a 64-bit machine), beside what the C++ call takes.
constexpr size_t C_BLOCK = 32;

// Null arrays are accepted when count is 0, since nothing is read or written then. An unusable
// zone is refused whatever the count, so with count 0 the callers return 0 but errno is still
// EINVAL.
bool batch_refused(const ztime_zone* zone, size_t count, const void* input, const void* output) {
    if (usable(zone) && (count == 0 || (input != nullptr && output != nullptr))) return false;
    errno = EINVAL;
    return true;
}

}  // namespace

size_t ztime_zone_batch_to_local(const ztime_zone* zone, const ztime_time_t* instants,
                                 size_t count, ztime_tm* results) {
    // A refused call returns count, reporting every element as unconverted.
    if (batch_refused(zone, count, instants, results)) return count;
    size_t unfit = 0;
    ztime::tm block[C_BLOCK];
    for (size_t done = 0; done < count; done += C_BLOCK) {
        // The last block may be short: for a count of 70 the blocks start at 0, 32 and 64 and hold
        // 32, 32 and 6 records.
        size_t n = count - done < C_BLOCK ? count - done : C_BLOCK;
        // The caller's records are loaded first because the whole block is copied back afterwards.
        // An entry the C++ call leaves alone thus returns with the contents it had.
        for (size_t i = 0; i < n; ++i) block[i] = cpp_record(results[done + i]);
        unfit += ztime::batch_to_local(*zone_in(zone), instants + done, n, block);
        for (size_t i = 0; i < n; ++i) copy_out(block[i], &results[done + i]);
    }
    return unfit;
}

size_t ztime_zone_batch_to_local_fields(const ztime_zone* zone, const ztime_time_t* instants,
                                        size_t count, ztime_local_fields* results) {
    if (batch_refused(zone, count, instants, results)) return count;
    size_t unfit = 0;
    ztime::local_fields block[C_BLOCK];
    for (size_t done = 0; done < count; done += C_BLOCK) {
        size_t n = count - done < C_BLOCK ? count - done : C_BLOCK;
        unfit += ztime::batch_to_local_fields(*zone_in(zone), instants + done, n, block);
        // Only the n entries of this block are copied, so a short last block does not write past
        // the caller's array.
        std::memcpy(static_cast<void*>(results + done), block, n * sizeof block[0]);
    }
    return unfit;
}

size_t ztime_zone_batch_format(const ztime_zone* zone, const char* format,
                               const ztime_time_t* instants, size_t count, char* buffer,
                               size_t stride, size_t* lengths) {
    if (!usable(zone)) {
        // The arrays and the format go to the C++ call as they are; just the zone is tested here.
        // With count 0 an unusable zone leaves errno alone, unlike in the calls that use
        // batch_refused.
        if (count != 0) errno = EINVAL;
        return count;
    }
    return ztime::batch_format(*zone_in(zone), format, instants, count, buffer, stride, lengths);
}

size_t ztime_zone_batch_to_instant(const ztime_zone* zone, const ztime_tm* readings, size_t count,
                                   ztime_time_t* instants) {
    if (batch_refused(zone, count, readings, instants)) return count;
    size_t failed = 0;
    ztime::tm block[C_BLOCK];
    for (size_t done = 0; done < count; done += C_BLOCK) {
        size_t n = count - done < C_BLOCK ? count - done : C_BLOCK;
        for (size_t i = 0; i < n; ++i) block[i] = cpp_record(readings[done + i]);
        // Instants have the same type on both sides and are written straight to the caller's
        // array. The readings are const, so changes to the block are not copied back.
        failed += ztime::batch_to_instant(*zone_in(zone), block, n, instants + done);
    }
    return failed;
}

size_t ztime_zone_batch_choose_instant(const ztime_zone* zone, const ztime_tm* readings,
                                       size_t count, ztime_civil_choice choice,
                                       ztime_time_t* instants) {
    if (batch_refused(zone, count, readings, instants)) return count;
    // The choice is checked once, before the first block, so a bad one is refused with no instant
    // written.
    const std::optional<ztime::civil_choice> held = choice_held(choice);
    if (!held) {
        errno = EINVAL;
        return count;
    }
    size_t refused = 0;
    ztime::tm block[C_BLOCK];
    for (size_t done = 0; done < count; done += C_BLOCK) {
        size_t n = count - done < C_BLOCK ? count - done : C_BLOCK;
        for (size_t i = 0; i < n; ++i) block[i] = cpp_record(readings[done + i]);
        refused += ztime::batch_choose_instant(*zone_in(zone), block, n, *held, instants + done);
    }
    return refused;
}

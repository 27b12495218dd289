// Zones as values: a rule set held in the caller's zone object, loaded the
// way tzset loads the local zone, converted both ways without touching
// anything but the arguments.
#include <cerrno>
#include <cstring>
#include <new>

#include "format/format.h"
#include "mktime/mktime.h"
#include "parse/words.h"
#include "reader/abbreviations.h"
#include "reader/kept_posixrules.h"
#include "reader/load_context.h"
#include "reader/reason_text.h"
#include "reader/tz_rule.h"
#include "reader/zone_file.h"
#include "values/zone_value.h"
#include "zone/local_reading.h"
#include "zone/zone_rules.h"

namespace ztime {

// The constructor builds the layout inside the zone's own storage, so a rule set that outgrew
// ZONE_SIZE would write past the object; this stops the build instead.
static_assert(sizeof(zone_value_layout) <= ZONE_SIZE,
              "a zone value holds a whole rule set and its name");
// Placement new needs storage aligned for the layout, or every access through it would be
// undefined.
static_assert(alignof(zone_value_layout) <= 8, "a zone value's storage is 8-byte aligned");

namespace {

// Serves as both the zone's name and its one abbreviation in the constructor, and as the name
// after a failed load.
constexpr char VALUE_UTC_NAME[] = "UTC";

// "posixrules" as zone values' loads last read it: its leap records and the
// file's identity. The zone-value face's one piece of process state.
kept_posixrules value_posixrules;

// A load's context: the zone directory given or found now, no listener,
// the files and the footer step on the load's own stack (a zone value has
// no room beside its rule set for them).
struct value_load {
    zone_directory_text directory;
    load_storage storage;
    load_buffers buffers;
    load_context context;
    explicit value_load(const char* given) : buffers{}, context{} {
        buffers = storage.buffers();
        find_value_directory(&directory, given);
        // Comes last, because the context is given the addresses of the directory and buffers
        // filled above. The object must therefore stay where it was built until its load is done.
        context = make_value_load_context(&directory, &buffers);
    }
};

// Outcomes of finding, opening and reading the file have their own status, with a failed close
// counted as a failed read. The default gathers the reasons that concern the contents; file_result
// keeps the exact one in check.
zone_status status_of_file(zone_reason reason) {
    switch (reason) {
        case zone_reason::loaded: return zone_status::ok;
        case zone_reason::path_too_long: return zone_status::path_too_long;
        case zone_reason::not_found: return zone_status::not_found;
        case zone_reason::permission_denied: return zone_status::permission_denied;
        case zone_reason::too_many_links: return zone_status::too_many_links;
        case zone_reason::open_failed: return zone_status::open_failed;
        case zone_reason::not_regular_file: return zone_status::not_regular_file;
        case zone_reason::read_failed:
        case zone_reason::close_failed: return zone_status::read_failed;
        default: return zone_status::file_refused;
    }
}

// The caller says what a refusal of the contents is called: file_refused for a file, image_refused
// for bytes in memory. Position and check are filled for such refusals alone.
zone_result file_result(const zone_load_result& load, zone_status refused_as) {
    zone_result result{};
    result.status = status_of_file(load.reason);
    if (result.status == zone_status::file_refused) {
        result.status = refused_as;
        result.position = load.offset;
        // Reason and flag share one integer; add_refusal takes them apart again with
        // CHECK_REASON_MASK and CHECK_NOT_TZIF.
        result.check = int(load.reason) | (load.not_tzif ? CHECK_NOT_TZIF : 0);
        result.file_position = result.position;
        result.file_check = result.check;
    }
    result.file_status = result.status;
    return result;
}

// Here check holds a tz_reason, not a zone_reason, so a reader must look at status before
// interpreting it. The file fields stay at their defaults for zone::load to fill.
zone_result tz_result(const tz_parse_result& parse) {
    zone_result result{};
    if (parse.reason != tz_reason::accepted) {
        result.status = zone_status::tz_string_refused;
        result.position = std::int32_t(parse.position);
        result.check = int(parse.reason);
    }
    return result;
}

// What a load leaves in the zone: on success the zone as a selection shows
// it and named by name (null: the default local zone's), on failure UTC as
// tzset falls back to it.
zone_result settle(load_context& context, zone& value, const char* name,
                   const zone_result& result) {
    // Each load from a file, TZ string or image ends here. The result passes through unchanged, so
    // a caller still sees the failure although the zone now works as UTC.
    zone_rules* rules = &rules_of(value);
    if (result.status != zone_status::ok) {
        // A reader that failed midway may have written part of the rules, so they are replaced
        // before anyone can convert with them.
        read_utc_rules(context, rules);
        name = VALUE_UTC_NAME;
    }
    if (name != nullptr) {
        set_zone_name(value, name);
    } else {
        char* kept = layout_of(value).name;
        // The name is written straight into the zone. default_zone_name returns the length it
        // needed, so ZONE_NAME_SIZE or more means the name was cut, and a cut name is cleared.
        if (default_zone_name(kept, ZONE_NAME_SIZE) >= ZONE_NAME_SIZE) kept[0] = '\0';
    }
    return result;
}

// A fresh start for the reader's records of a load.
zone_rules* rules_for_load(zone& value) {
    zone_rules* rules = &rules_of(value);
    rules->start_moved = 0;
    return rules;
}

// Also words the statuses that have no file behind them, as describe starts its other messages
// with this text.
const char* file_status_text(zone_status status) {
    switch (status) {
        case zone_status::ok: return "loaded";
        case zone_status::not_found: return "zone file not found";
        case zone_status::permission_denied: return "zone file not opened: permission denied";
        case zone_status::too_many_links:
            return "zone file not opened: too many symbolic links";
        case zone_status::not_regular_file: return "zone file not read: not a regular file";
        case zone_status::open_failed: return "zone file not opened";
        case zone_status::read_failed: return "zone file not read: the read failed";
        case zone_status::path_too_long: return "zone file not opened: its path is too long";
        case zone_status::file_refused: return "zone file refused";
        case zone_status::tz_string_refused: return "TZ string refused";
        case zone_status::image_refused: return "zone image refused";
        case zone_status::text_refused: return "text refused: too long, or holding a NUL";
        case zone_status::offset_refused: return "offset refused";
    }
    return "unknown outcome";
}

// The zone file a failed load tried, when it tried one.
void add_tried_path(bounded_text& text, const zone_result& result) {
    // An empty path means that no path was recorded, so no empty brackets are printed.
    if (result.path[0] == '\0') return;
    text.add(" (");
    text.add(result.path);
    text.add(")");
}

// Where and why the reader refused an image, after "zone file refused".
void add_refusal(bounded_text& text, std::int32_t position, int check) {
    // check may carry flags above the reason, so it is masked before the cast.
    const zone_reason reason = zone_reason(check & CHECK_REASON_MASK);
    const file_check_words words = file_check_words_of(reason);
    if ((check & CHECK_NOT_TZIF) != 0) {
        text.add(": ");
        text.add(NOT_TZIF_TEXT);
    } else if (words.summary == nullptr) {
        // With no summary for the reason, the byte's position is all there is to tell.
        text.add(" at byte ");
        text.add_number(position);
    } else if (reason == zone_reason::too_short || reason == zone_reason::data_short) {
        // Where these stop is the length: say it as one.
        text.add(": ");
        // For these reasons position is a length: 20 reads as ": 20 bytes, " and the summary. For
        // others it is an offset, as in " at byte 20: ".
        text.add_number(position);
        text.add(" bytes, ");
        text.add(words.summary);
    } else {
        text.add(" at byte ");
        text.add_number(position);
        text.add(": ");
        text.add(words.summary);
    }
}

}  // namespace

// Each context made here points at the same value_posixrules, so what one load read of that file
// is there for the next, whichever zone is being loaded.
load_context make_value_load_context(const zone_directory_text* directory,
                                     const load_buffers* buffers) {
    load_context context = make_load_context(directory, buffers);
    context.kept = &value_posixrules;
    return context;
}

zone_value_layout& layout_of(zone& value) {
    // The layout was created by placement new in the zone's storage. The cast needs that storage
    // to begin where the zone does, and launder makes it valid to reach the new object through the
    // old address.
    return *std::launder(reinterpret_cast<zone_value_layout*>(&value));
}

const zone_value_layout& layout_of(const zone& value) {
    return *std::launder(reinterpret_cast<const zone_value_layout*>(&value));
}

// A null text or one of ZONE_NAME_SIZE characters or more leaves an empty name, not a shortened
// one. The NUL is written in each case, so name() gives a C string.
void set_zone_name(zone& value, const char* text) {
    char* kept = layout_of(value).name;
    std::size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length >= ZONE_NAME_SIZE) length = 0;
    if (length > 0) std::memcpy(kept, text, length);
    kept[length] = '\0';
}

const char* zone::name() const { return layout_of(*this).name; }

zone_rules& rules_of(zone& value) {
    // Goes from the zone straight to its rules, which works because the rules stand at the very
    // start of the layout; another member placed before them would break this.
    return *std::launder(reinterpret_cast<zone_rules*>(&value));
}

const zone_rules& rules_of(const zone& value) {
    return *std::launder(reinterpret_cast<const zone_rules*>(&value));
}

// A new zone is UTC without any load: one type, whose zeroed fields mean offset 0 and no daylight
// time, and whose abbreviation index 0 points at "UTC".
zone::zone() {
    // All zero but for these, the record's transition index is in force.
    zone_value_layout* layout = new (storage_) zone_value_layout{};
    std::memcpy(layout->name, VALUE_UTC_NAME, sizeof VALUE_UTC_NAME);
    zone_rules* rules = &layout->rules;
    rules->type_count = 1;
    std::memcpy(rules->abbrevs, VALUE_UTC_NAME, sizeof VALUE_UTC_NAME);
    // sizeof counts the NUL, so the length is 4, the same as the bytes copied above.
    rules->abbrev_length = sizeof VALUE_UTC_NAME;
}

zone_result zone::load(const char* value) { return load(value, nullptr); }

// Tries the value as a zone file first and as a TZ string second, as tzset does. A null value
// stands for the default local zone, and an empty one is UTC with no file tried.
zone_result zone::load(const char* value, const char* directory) {
    // From here on the name load means this object and not the member function.
    value_load load(directory);
    zone_rules* rules = rules_for_load(*this);
    if (value != nullptr && value[0] == '\0') {
        build_empty_value_utc(rules);
        set_zone_name(*this, value);
        return zone_result{};
    }
    zone_result result =
        file_result(read_zone_file(load.context, value, rules, 1), zone_status::file_refused);
    // Recorded before the second attempt, so that the path tried is known even when the value
    // turns out to be a TZ string.
    note_tried_path(load.directory, value, &result);
    // A value that begins with ':' names a zone file, never a TZ string.
    if (result.status != zone_status::ok && value != nullptr && value[0] != ':') {
        zone_result file = result;
        result = tz_result(parse_tz_string(load.context, value, rules, 0));
        // tz_result starts from a fresh result, so the file's outcome is copied over. For
        // "<+03>-3", with no file of that name, status is ok while file_status is not_found; test
        // status to learn whether the load worked.
        result.file_status = file.status;
        result.file_position = file.position;
        result.file_check = file.check;
        std::memcpy(result.path, file.path, sizeof result.path);
    }
    return settle(load.context, *this, value, result);
}

zone_result zone::load_file(const char* name) { return load_file(name, nullptr); }

// Unlike load, a file that fails is not tried as a TZ string. A null name again means the default
// local zone.
zone_result zone::load_file(const char* name, const char* directory) {
    value_load load(directory);
    zone_rules* rules = rules_for_load(*this);
    zone_result result =
        file_result(read_zone_file(load.context, name, rules, 1), zone_status::file_refused);
    note_tried_path(load.directory, name, &result);
    return settle(load.context, *this, name, result);
}

zone_result zone::load_tz_string(const char* text) {
    value_load load(nullptr);
    zone_rules* rules = rules_for_load(*this);
    // The parser and settle both get a real string; a null name in settle would label the zone as
    // the default local one.
    if (text == nullptr) text = "";
    zone_result result = tz_result(parse_tz_string(load.context, text, rules, 0));
    return settle(load.context, *this, text, result);
}

zone_result zone::load_image(const unsigned char* bytes, std::size_t length) {
    value_load load(nullptr);
    zone_rules* rules = rules_for_load(*this);
    // A null pointer is treated as an image of no bytes, whatever length came with it.
    if (bytes == nullptr) length = 0;
    zone_result result = file_result(decode_zone_image(load.context, bytes, length, rules, 1),
                                     zone_status::image_refused);
    // An image comes without a name, so the zone is left unnamed; after a refusal settle names it
    // UTC.
    return settle(load.context, *this, "", result);
}

tm* zone::to_local(time_t instant, tm* result) const {
    if (result == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    return ztime::to_local(rules_of(*this), instant, result);
}

std::size_t zone::format(char* buffer, std::size_t size, const char* format,
                         const tm* record) const {
    // Null pointers are refused here when there is room to write. With size 0 this test is
    // skipped, and the arguments go on as given.
    if (size != 0 && (buffer == nullptr || format == nullptr || record == nullptr)) {
        errno = EINVAL;
        return 0;
    }
    // out keeps a pointer to this array, so it must live until format_time returns.
    char scratch[NUMBER_SCRATCH_SIZE];
    // The zone's rules go along with make_instant_in, so that a conversion needing an instant
    // searches under this zone and not the process's local one.
    format_output out{buffer, size, scratch, make_instant_in, &rules_of(*this)};
    out.colon_offsets = true;
    return format_time(out, buffer, size, format, record);
}

int zone::type_count() const { return rules_of(*this).type_count; }

zone_type zone::type(int index) const {
    const zone_rules& rules = rules_of(*this);
    // An index out of range gives an empty type with a real, empty abbreviation, so callers can
    // pass on -1 from transition_type without a test.
    if (index < 0 || index >= rules.type_count) return zone_type{0, 0, "", 0, 0};
    const local_time_type& type = rules.types[index];
    return zone_type{type.utc_offset, type.is_dst, rules.abbrevs + type.abbrev_index,
                     type.is_std, type.is_ut};
}

int zone::transition_count() const { return rules_of(*this).transition_count; }

time_t zone::transition_time(int index) const {
    const zone_rules& rules = rules_of(*this);
    // 0 is also a valid instant, so the return value cannot show a bad index; compare with
    // transition_count first.
    return index >= 0 && index < rules.transition_count ? rules.transition_times[index] : 0;
}

int zone::transition_type(int index) const {
    const zone_rules& rules = rules_of(*this);
    // -1 is no type's index, so here a bad index can be told from an answer.
    return index >= 0 && index < rules.transition_count ? rules.transition_types[index] : -1;
}

int zone::leap_count() const { return rules_of(*this).leap_count; }

zone_leap zone::leap(int index) const {
    const zone_rules& rules = rules_of(*this);
    if (index < 0 || index >= rules.leap_count) return zone_leap{0, 0};
    return zone_leap{rules.leaps[index].leap_time, rules.leaps[index].correction};
}

int zone::default_type() const { return rules_of(*this).default_type; }

const char* status_text(zone_status status) { return file_status_text(status); }

// Gives the enumerator's own spelling, for output that programs compare; status_text gives the
// sentence for people.
const char* zone_status_name(zone_status status) {
    switch (status) {
        case zone_status::ok: return "ok";
        case zone_status::not_found: return "not_found";
        case zone_status::permission_denied: return "permission_denied";
        case zone_status::too_many_links: return "too_many_links";
        case zone_status::not_regular_file: return "not_regular_file";
        case zone_status::open_failed: return "open_failed";
        case zone_status::read_failed: return "read_failed";
        case zone_status::path_too_long: return "path_too_long";
        case zone_status::file_refused: return "file_refused";
        case zone_status::tz_string_refused: return "tz_string_refused";
        case zone_status::image_refused: return "image_refused";
        case zone_status::text_refused: return "text_refused";
        case zone_status::offset_refused: return "offset_refused";
    }
    return "unknown";
}

// Composes the message from status first, then from the position and check that go with that
// status. It returns the full length, so a result of size or more means the text was cut.
std::size_t describe(const zone_result& result, char* buffer, std::size_t size) {
    // The words are the tool's (reader/reason_text.h); a TZ string's
    // character counts from 1, a byte of the data is its offset from 0.
    bounded_text text{buffer, size};
    // Both attempts failed, so both are told: a missing file and a fault at position 3 read "zone
    // file not found; as a TZ string, refused at character 4: " and the reason.
    if (result.status == zone_status::tz_string_refused && result.file_status != zone_status::ok) {
        // zone::load read the value as a TZ string after the file failed.
        text.add(file_status_text(result.file_status));
        if (result.file_status == zone_status::file_refused) {
            // Uses the file's own position and check, since the plain ones now describe the TZ
            // string.
            add_refusal(text, result.file_position, result.file_check);
        }
        // The TZ string's refusal is the news here; the path stays in the
        // result.
        text.add("; as a TZ string, refused at character ");
        text.add_number(std::int64_t(result.position) + 1);
        text.add(": ");
        text.add(tz_reason_text(tz_reason(result.check)));
        return text.length;
    }
    // This flag in check marks a search among embedded zones, where no file was involved and the
    // words for a missing one would mislead.
    if (result.status == zone_status::not_found && (result.check & CHECK_EMBEDDED) != 0) {
        text.add("zone not found: ");
        text.add(EMBEDDED_NOT_FOUND_TEXT);
        return text.length;
    }
    text.add(file_status_text(result.status));
    switch (result.status) {
        case zone_status::file_refused:
        case zone_status::image_refused:
            add_refusal(text, result.position, result.check);
            break;
        case zone_status::tz_string_refused:
            text.add(" at character ");
            // Widened before adding 1, so that the largest 32-bit position cannot overflow.
            text.add_number(std::int64_t(result.position) + 1);
            text.add(": ");
            text.add(tz_reason_text(tz_reason(result.check)));
            break;
        case zone_status::text_refused:
            text.add(" at byte ");
            // Left counting from 0, unlike the characters of a TZ string or an offset.
            text.add_number(result.position);
            break;
        case zone_status::offset_refused:
            text.add(" at character ");
            text.add_number(std::int64_t(result.position) + 1);
            text.add(": ");
            text.add(OFFSET_FORM_TEXT);
            break;
        default:
            break;
    }
    // A path too long to open is cut in the result: not worth showing.
    if (result.status != zone_status::ok && result.status != zone_status::tz_string_refused &&
        result.status != zone_status::path_too_long) {
        // For other failures the path is added when one was recorded, so an image or an offset
        // ends without it.
        add_tried_path(text, result);
    }
    return text.length;
}

}  // namespace ztime

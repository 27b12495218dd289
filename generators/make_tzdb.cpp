// make_tzdb: compiles a zone directory into the embedded table's source.
//
//   make_tzdb [--since YEAR] ZONE_DIR OUTPUT.cpp [NAME...]
//
// Every TZif file under ZONE_DIR (or only the names given) is read as the
// engine reads it (the first ZONE_READ_MAX bytes), decoded by the engine's
// own decoder, and written in the compact form of tzdb_entry.h. Each entry
// is loaded back through the loader's own code and compared with the zone
// as its file loads, field by field: the build fails rather than embed a
// zone that would read differently. With --since YEAR after 1970 the table
// is trimmed (generators/tzdb_since.h): each entry must read as its file
// from 1 January of YEAR on, and as the type in force then before it.
// Links and identical zones share one entry. The "posix" and "right" trees
// are left out: the first repeats the main tree, the second repeats it with
// leap seconds (point ZONE_DIR at a right/ tree to embed those instead).
// "localtime" is the host's own choice, not a zone of the database.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "generators/tzdb_since.h"
#include "reader/load_context.h"
#include "reader/tz_rule.h"
#include "reader/zone_directory.h"
#include "reader/zone_file.h"
#include "tzdb/tzdb_entry.h"
#include "zone/local_reading.h"
#include "zone/zone_rules.h"

namespace {

namespace fs = std::filesystem;
using ztime::zone_rules;
using bytes = std::vector<unsigned char>;

struct zone_source {
    std::string name;
    bytes image;
};

bool read_image(const fs::path& path, bytes* image) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    image->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (image->size() < 4 || std::memcmp(image->data(), "TZif", 4) != 0) return false;
    // The engine reads no more than this; a longer file loses what lies past it.
    if (image->size() > std::size_t(ztime::ZONE_READ_MAX)) image->resize(ztime::ZONE_READ_MAX);
    return true;
}

std::vector<zone_source> find_zones(const fs::path& directory) {
    std::vector<zone_source> zones;
    std::error_code error;
    fs::recursive_directory_iterator walk(directory, error), end;
    for (; !error && walk != end; walk.increment(error)) {
        fs::path relative = walk->path().lexically_relative(directory);
        std::string name = relative.generic_string();
        if (walk.depth() == 0 && (name == "posix" || name == "right")) {
            walk.disable_recursion_pending();
            continue;
        }
        if (name == "localtime" || !fs::is_regular_file(walk->path(), error)) continue;
        zone_source zone{name, {}};
        if (read_image(walk->path(), &zone.image)) zones.push_back(std::move(zone));
    }
    return zones;
}

std::string data_version(const fs::path& directory) {
    std::ifstream file(directory / "tzdata.zi");
    std::string line;
    const std::string prefix = "# version ";
    if (file && std::getline(file, line) && line.compare(0, prefix.size(), prefix) == 0) {
        return line.substr(prefix.size());
    }
    return "unknown";
}

// Loads as a zone value makes them: the zone directory the environment
// names, nobody listening. Only a footer without rules would read through it
// ("posixrules"), and then the file and its entry read the same one.
ztime::load_context& tool_context() {
    static ztime::zone_directory_text directory;
    static ztime::load_storage storage;
    static const ztime::load_buffers buffers = storage.buffers();
    static ztime::load_context context = ztime::make_load_context(&directory, &buffers);
    static bool found = false;
    if (!found) {
        ztime::find_zone_directory(&directory, nullptr, false);
        found = true;
    }
    context.depth = 0;
    return context;
}

// ---- The compact form ------------------------------------------------------

void put_number(bytes* out, std::uint64_t value) {
    do {
        unsigned char byte = value & 0x7f;
        value >>= 7;
        if (value != 0) byte |= 0x80;
        out->push_back(byte);
    } while (value != 0);
}

void put_signed(bytes* out, std::int32_t value) {
    put_number(out, (std::uint32_t(value) << 1) ^ std::uint32_t(value >> 31));
}

// Offsets in quarter hours when they are whole ones (bit 0 clear), else in
// seconds: local mean time is the only common exception.
void put_offset(bytes* out, std::int32_t offset) {
    bool quarters = offset % 900 == 0;
    std::int32_t value = quarters ? offset / 900 : offset;
    put_number(out, std::uint64_t((std::uint32_t(value) << 1) ^ std::uint32_t(value >> 31)) << 1 |
                        (quarters ? 0 : 1));
}

void put_rule(bytes* out, const ztime::rule_date& rule) {
    put_number(out, std::uint32_t(rule.kind));
    if (rule.kind == ztime::RULE_MONTH_WEEK_DAY) {
        put_number(out, std::uint32_t(rule.month << 6 | rule.week << 3 | rule.day));
    } else {
        put_number(out, std::uint32_t(rule.day));
    }
    put_signed(out, rule.time_of_day);
}

// value in the largest unit that divides it, the unit in bits 1-2, the flag
// in bit 0; a signed value is zigzag-mapped first.
void put_time_code(bytes* out, std::int64_t value, bool is_signed, int flag) {
    for (std::uint64_t unit = 0; unit < 4; ++unit) {
        std::int64_t size = ztime::TIME_CODE_UNITS[unit];
        if (value % size != 0) continue;
        std::int64_t count = value / size;
        std::uint64_t mapped = is_signed ? (std::uint64_t(count) << 1) ^ std::uint64_t(count >> 63)
                                         : std::uint64_t(count);
        put_number(out, mapped << 3 | unit << 1 | std::uint64_t(flag));
        return;
    }
}

// The footers' pool: each TZ string once, NUL-terminated, however many
// zones use it.
struct text_pool {
    std::string text;
    std::map<std::string, std::size_t> offsets;

    std::size_t add(const std::string& piece) {
        auto found = offsets.find(piece);
        if (found != offsets.end()) return found->second;
        std::size_t offset = text.size();
        text += piece;
        text += '\0';
        offsets.emplace(piece, offset);
        return offset;
    }
};

// The zones' abbreviation texts, each without a leading "LMT\0" (the
// entry's flag puts it back), stored longest first so that a text found
// within the pool already, as most short ones are, takes no byte of its own.
struct abbrev_pool {
    std::string text;

    static std::string rest_of(const zone_rules& rules) {
        std::string whole(rules.abbrevs, std::size_t(rules.abbrev_length));
        return whole.compare(0, ztime::LMT_FIRST_SIZE, ztime::LMT_FIRST, ztime::LMT_FIRST_SIZE) == 0
                   ? whole.substr(ztime::LMT_FIRST_SIZE)
                   : whole;
    }

    void build(std::vector<std::string> pieces) {
        std::sort(pieces.begin(), pieces.end(), [](const std::string& a, const std::string& b) {
            return a.size() != b.size() ? a.size() > b.size() : a < b;
        });
        for (const std::string& piece : pieces) {
            if (text.find(piece) == std::string::npos) text += piece;
        }
    }
};

// Where an entry finds its abbreviation text.
struct abbrev_reference {
    std::uint32_t code;  // length << 1 | lmt_first
    std::size_t offset;  // of the bytes after "LMT\0" with lmt_first

    abbrev_reference(const abbrev_pool& pool, const zone_rules& rules) {
        const std::string rest = abbrev_pool::rest_of(rules);
        const bool lmt_first = rest.size() != std::size_t(rules.abbrev_length);
        code = std::uint32_t(rules.abbrev_length) << 1 | (lmt_first ? 1 : 0);
        offset = pool.text.find(rest);
    }
};

// The footer's rule pair, when it has one: what the tail of an entry is
// regenerated from. Types are mapped onto the file's by the caller.
struct footer_pair {
    bool present = false;
    int std_offset = 0;  // POSIX sense
    int dst_offset = 0;
    ztime::rule_date start_rule{};
    ztime::rule_date end_rule{};
};

footer_pair pair_of_footer(const std::string& footer) {
    footer_pair pair;
    zone_rules footer_rules{};
    if (ztime::parse_tz_string(tool_context(), footer.c_str(), &footer_rules, 0).reason !=
            ztime::tz_reason::accepted ||
        footer_rules.type_count != 2) {
        return pair;
    }
    // Names hold no ',', so the first one starts the dates.
    std::size_t comma = footer.find(',');
    if (comma == std::string::npos) return pair;
    const char* q = ztime::scan_rule(footer.c_str() + comma + 1, &pair.start_rule);
    if (q == nullptr || *q != ',') return pair;
    q = ztime::scan_rule(q + 1, &pair.end_rule);
    if (q == nullptr || *q != '\0') return pair;
    // The expansion's types: 0 daylight, 1 standard.
    pair.dst_offset = -footer_rules.types[0].utc_offset;
    pair.std_offset = -footer_rules.types[1].utc_offset;
    pair.present = true;
    return pair;
}

int year_of(ztime::time_t instant) {
    ztime::tm record{};
    ztime::split_instant(instant, 0, zone_rules{}, &record);
    return record.tm_year + 1900;
}

// The types of a rule set whose offset and flag are those given.
std::vector<int> types_with(const zone_rules& rules, int utc_offset, int is_dst) {
    std::vector<int> found;
    for (int t = 0; t < rules.type_count; ++t) {
        if (rules.types[t].utc_offset == utc_offset && rules.types[t].is_dst == is_dst) {
            found.push_back(t);
        }
    }
    return found;
}

struct tail_choice {
    int explicit_count;
    int first_year = 0;
    int std_type = 0;
    int dst_type = 0;
};

bytes encode_entry(const zone_rules& rules, const ztime::zone_load_result& decoded,
                   const footer_pair& pair, const tail_choice& tail,
                   const abbrev_reference& abbrev, std::size_t footer_reference) {
    bytes out;
    put_number(&out, std::uint32_t(rules.type_count) << 2 | std::uint32_t(decoded.second_block));
    if (decoded.second_block == ztime::data_block::version_two_refused) {
        put_number(&out, std::uint32_t(decoded.second_reason));
        put_number(&out, std::uint32_t(decoded.second_offset));
    }
    put_number(&out, std::uint32_t(rules.leap_count));
    put_number(&out, abbrev.code);
    put_number(&out, abbrev.offset);
    put_number(&out, footer_reference);
    for (int t = 0; t < rules.type_count; ++t) {
        const ztime::local_time_type& type = rules.types[t];
        put_offset(&out, type.utc_offset);
        put_number(&out, std::uint32_t(type.abbrev_index << 3 | type.is_dst << 2 |
                                       type.is_std << 1 | type.is_ut));
    }
    int tail_count = rules.transition_count - tail.explicit_count;
    put_number(&out, std::uint32_t(tail.explicit_count));
    put_number(&out, std::uint32_t(tail_count));
    if (tail_count > 0) {
        put_number(&out, std::uint32_t(tail.first_year - 1970));
        put_number(&out, std::uint32_t(tail.std_type));
        put_number(&out, std::uint32_t(tail.dst_type));
        put_signed(&out, pair.std_offset);
        put_signed(&out, pair.dst_offset);
        put_rule(&out, pair.start_rule);
        put_rule(&out, pair.end_rule);
    }
    // A transition from the third on is coded against the same one a year
    // earlier (two transitions back, 52 weeks on), and flags whether its
    // type is that one's too: the regular years cost a byte a transition.
    std::vector<int> listed_types;
    for (int k = 0; k < tail.explicit_count; ++k) {
        std::int64_t when = rules.transition_times[k];
        if (k < 2) {
            put_time_code(&out, k == 0 ? when : when - rules.transition_times[k - 1], false, 0);
            listed_types.push_back(rules.transition_types[k]);
            continue;
        }
        std::int64_t predicted = std::int64_t(rules.transition_times[k - 2]) + ztime::YEAR_OF_WEEKS;
        bool same_type = rules.transition_types[k] == rules.transition_types[k - 2];
        put_time_code(&out, when - predicted, true, same_type ? 1 : 0);
        if (!same_type) listed_types.push_back(rules.transition_types[k]);
    }
    const int bits = ztime::type_bits(rules.type_count);
    unsigned char byte = 0;
    for (std::size_t k = 0; k < listed_types.size(); ++k) {
        int shift = int(k) * bits % 8;
        byte = static_cast<unsigned char>(byte | listed_types[k] << shift);
        if (shift + bits == 8 || k + 1 == listed_types.size()) {
            out.push_back(byte);
            byte = 0;
        }
    }
    ztime::time_t previous_leap = 0;
    for (int k = 0; k < rules.leap_count; ++k) {
        put_number(&out, ztime::time_t(rules.leaps[k].leap_time - previous_leap));
        previous_leap = rules.leaps[k].leap_time;
        put_signed(&out, std::int32_t(rules.leaps[k].correction));
    }
    return out;
}

// ---- Checking an entry against the file ------------------------------------

bool same_rules(const zone_rules& a, const zone_rules& b) {
    if (a.leap_count != b.leap_count || a.transition_count != b.transition_count ||
        a.type_count != b.type_count || a.abbrev_length != b.abbrev_length ||
        a.default_type != b.default_type) {
        return false;
    }
    for (int k = 0; k < a.transition_count; ++k) {
        if (a.transition_times[k] != b.transition_times[k] ||
            a.transition_types[k] != b.transition_types[k]) {
            return false;
        }
    }
    for (int t = 0; t < a.type_count; ++t) {
        const ztime::local_time_type& x = a.types[t];
        const ztime::local_time_type& y = b.types[t];
        if (x.utc_offset != y.utc_offset || x.is_dst != y.is_dst ||
            x.abbrev_index != y.abbrev_index || x.is_std != y.is_std || x.is_ut != y.is_ut) {
            return false;
        }
    }
    if (std::memcmp(a.abbrevs, b.abbrevs, std::size_t(a.abbrev_length) + 1) != 0) return false;
    for (int k = 0; k < a.leap_count; ++k) {
        if (a.leaps[k].leap_time != b.leaps[k].leap_time ||
            a.leaps[k].correction != b.leaps[k].correction) {
            return false;
        }
    }
    return true;
}

bool same_result(const ztime::zone_load_result& a, const ztime::zone_load_result& b) {
    return a.reason == b.reason && a.footer == b.footer && a.second_block == b.second_block &&
           (a.second_block != ztime::data_block::version_two_refused ||
            (a.second_reason == b.second_reason && a.second_offset == b.second_offset)) &&
           (a.footer != ztime::footer_outcome::refused ||
            (a.footer_parse.reason == b.footer_parse.reason &&
             a.footer_parse.position == b.footer_parse.position));
}

// Loads entry back as the loader does, with and without the footer, and
// compares both with the file's loads.
bool entry_reads_as_file(const bytes& entry, const abbrev_pool& abbrevs, const text_pool& footers,
                         const bytes& image) {
    ztime::tzdb_pools pools{reinterpret_cast<const unsigned char*>(abbrevs.text.data()),
                            footers.text.data()};
    static zone_rules from_file;
    static zone_rules from_entry;
    for (int want_footer = 0; want_footer < 2; ++want_footer) {
        from_file = zone_rules{};
        from_entry = zone_rules{};
        ztime::zone_load_result file_result =
            ztime::decode_zone_image(tool_context(), image.data(), image.size(), &from_file,
                                     want_footer);
        ztime::zone_load_result entry_result =
            ztime::load_tzdb_entry(tool_context(), entry.data(), pools, &from_entry, want_footer);
        if (!same_result(file_result, entry_result) || !same_rules(from_file, from_entry)) {
            return false;
        }
    }
    return true;
}

// A trimmed table's check: loads entry back as the loader does, with the
// footer, and compares it from since on with the file as it loads
// (merged); without the footer too, where the entry keeps that promise.
bool entry_reads_since(const bytes& entry, const abbrev_pool& abbrevs, const text_pool& footers,
                       const zone_rules& file, const zone_rules& merged,
                       const ztime::trimmed_zone& how, ztime::time_t since) {
    ztime::tzdb_pools pools{reinterpret_cast<const unsigned char*>(abbrevs.text.data()),
                            footers.text.data()};
    static zone_rules from_entry;
    for (int want_footer = 1; want_footer >= 0; --want_footer) {
        if (!want_footer && !how.reads_without_footer) break;
        from_entry = zone_rules{};
        ztime::zone_load_result result =
            ztime::load_tzdb_entry(tool_context(), entry.data(), pools, &from_entry, want_footer);
        if (result.reason != ztime::zone_reason::loaded ||
            !ztime::reads_alike_since(from_entry, want_footer ? merged : file, since)) {
            return false;
        }
    }
    return true;
}

// The fewest explicit transitions whose tail the footer's pair regenerates,
// each tail transition taking one file type for standard and one for
// daylight time. A candidate is kept only when the entry reads right.
struct encoded_zone {
    bytes entry;
    int tail_count;
};

using entry_check = std::function<bool(const bytes& entry)>;

encoded_zone encode_zone(const zone_rules& rules, const ztime::zone_load_result& decoded,
                         const footer_pair& pair,
                         const abbrev_reference& abbrev, std::size_t footer_reference,
                         const entry_check& reads_right, bool* ok) {
    if (pair.present && rules.transition_count > 2) {
        std::vector<int> std_types =
            types_with(rules, -pair.std_offset, 0);
        std::vector<int> dst_types =
            types_with(rules, -pair.dst_offset, 1);
        // The tail must end on the file's last transition; search from the
        // longest tail down, so the first that reads right is the best.
        for (int explicit_count = 0; explicit_count < rules.transition_count - 2;
             ++explicit_count) {
            int first_tail = rules.transition_times[explicit_count] > 0
                                 ? year_of(rules.transition_times[explicit_count])
                                 : 1970;
            int std_type = rules.transition_types[explicit_count];
            int dst_type = rules.transition_types[explicit_count + 1];
            if (rules.types[std_type].is_dst) std::swap(std_type, dst_type);
            if (std::find(std_types.begin(), std_types.end(), std_type) == std_types.end() ||
                std::find(dst_types.begin(), dst_types.end(), dst_type) == dst_types.end()) {
                continue;
            }
            tail_choice tail{explicit_count, first_tail, std_type, dst_type};
            bytes entry = encode_entry(rules, decoded, pair, tail, abbrev, footer_reference);
            if (reads_right(entry)) {
                *ok = true;
                return {entry, rules.transition_count - explicit_count};
            }
        }
    }
    tail_choice none{rules.transition_count};
    bytes entry = encode_entry(rules, decoded, pair, none, abbrev, footer_reference);
    *ok = reads_right(entry);
    return {entry, 0};
}

// ---- Writing the source -------------------------------------------------------

void write_bytes(std::FILE* out, const char* name, const std::string& data) {
    std::fprintf(out, "extern const unsigned char %s[%zu] = {", name,
                 std::max<std::size_t>(data.size(), 1));
    for (std::size_t k = 0; k < data.size(); ++k) {
        std::fprintf(out, "%s%u,", k % 24 == 0 ? "\n    " : "", unsigned(static_cast<unsigned char>(data[k])));
    }
    if (data.empty()) std::fprintf(out, "0");
    std::fprintf(out, "\n};\n\n");
}

void put_fixed(std::string* out, std::size_t value, int width) {
    for (int k = 0; k < width; ++k) *out += char(value >> (8 * k) & 0xff);
}

}  // namespace

int main(int argc, char** argv) {
    // --since 1970 is today's table: nothing before the range to leave out.
    int since_year = 1970;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--since") == 0) {
        char* end = nullptr;
        long year = std::strtol(argv[2], &end, 10);
        if (end == argv[2] || *end != '\0' || year < 1970 || year > 2106) {
            std::fprintf(stderr, "make_tzdb: --since '%s': a year from 1970 to 2106\n", argv[2]);
            return 2;
        }
        since_year = int(year);
        first = 3;
    }
    if (argc - first < 2) {
        std::fprintf(stderr, "usage: make_tzdb [--since YEAR] ZONE_DIR OUTPUT.cpp [NAME...]\n");
        return 2;
    }
    const ztime::time_t since = ztime::year_start(since_year);
    const char* directory_argument = argv[first];
    const char* output = argv[first + 1];
    fs::path directory = directory_argument;
    std::vector<zone_source> zones;
    if (argc > first + 2) {
        for (int k = first + 2; k < argc; ++k) {
            zone_source zone{argv[k], {}};
            if (!read_image(directory / zone.name, &zone.image)) {
                std::fprintf(stderr, "make_tzdb: %s: no zone file under %s\n", argv[k],
                             directory_argument);
                return 1;
            }
            zones.push_back(std::move(zone));
        }
    } else {
        zones = find_zones(directory);
    }
    std::sort(zones.begin(), zones.end(),
              [](const zone_source& a, const zone_source& b) { return a.name < b.name; });
    zones.erase(std::unique(zones.begin(), zones.end(),
                            [](const zone_source& a, const zone_source& b) {
                                return a.name == b.name;
                            }),
                zones.end());
    if (zones.empty()) {
        std::fprintf(stderr, "make_tzdb: no zone files under %s\n", directory_argument);
        return 1;
    }

    // The rule set an entry holds: the file's own before the footer step,
    // or for a trimmed table what trim_since keeps of it; file_rules and
    // merged hold the file's two loads for the trimmed check. Null for a
    // file the decoder refuses.
    static zone_rules file_rules;
    static zone_rules merged;
    static zone_rules kept;
    ztime::trimmed_zone how{true, true};
    // A zone that passes one of the build's rule-set limits would read
    // otherwise than its file (refused, its second block or its footer left
    // out, its footer's years cut short): the build stops and names the limit.
    const auto limit_passed = [](const ztime::zone_load_result& result,
                                 const zone_rules& rules) -> const char* {
        for (const ztime::zone_reason reason : {result.reason, result.second_reason}) {
            if (reason == ztime::zone_reason::transition_count_bad) return "MAX_TRANSITIONS";
            if (reason == ztime::zone_reason::type_count_bad) return "MAX_TYPES";
            if (reason == ztime::zone_reason::leap_count_bad) return "MAX_LEAPS";
        }
        if (result.footer == ztime::footer_outcome::too_many_types) return "MAX_TYPES";
        if (result.reason == ztime::zone_reason::loaded &&
            rules.transition_count >= ztime::MAX_TRANSITIONS - 2) {
            return "MAX_TRANSITIONS";
        }
        return nullptr;
    };
    for (const zone_source& zone : zones) {
        static zone_rules probe;
        probe = zone_rules{};
        const ztime::zone_load_result result = ztime::decode_zone_image(
            tool_context(), zone.image.data(), zone.image.size(), &probe, 0);
        if (const char* limit = limit_passed(result, probe)) {
            std::fprintf(stderr,
                         "make_tzdb: %s does not fit the build's rule sets: it passes %s "
                         "(the build option ZTIME_%s: transitions %d, types %d, leap records %d)\n",
                         zone.name.c_str(), limit, limit, ztime::MAX_TRANSITIONS,
                         ztime::MAX_TYPES, ztime::MAX_LEAPS);
            return 1;
        }
    }

    auto rules_to_embed = [&](const zone_source& zone,
                              ztime::zone_load_result* result) -> const zone_rules* {
        file_rules = zone_rules{};
        *result = ztime::decode_zone_image(tool_context(), zone.image.data(), zone.image.size(),
                                           &file_rules, 0);
        if (result->reason != ztime::zone_reason::loaded) return nullptr;
        if (since == 0) return &file_rules;
        merged = zone_rules{};
        ztime::decode_zone_image(tool_context(), zone.image.data(), zone.image.size(), &merged, 1);
        how = ztime::trim_since(file_rules, merged, since, &kept);
        return &kept;
    };

    // Every text first, for the pool that the entries point into.
    abbrev_pool abbrevs;
    {
        std::vector<std::string> texts;
        for (const zone_source& zone : zones) {
            ztime::zone_load_result result;
            if (const zone_rules* embedded = rules_to_embed(zone, &result)) {
                texts.push_back(abbrev_pool::rest_of(*embedded));
            }
        }
        abbrevs.build(std::move(texts));
    }
    text_pool footers;
    std::string entries;
    std::map<bytes, std::size_t> entry_numbers;
    std::vector<std::size_t> entry_offsets;
    std::vector<std::pair<std::string, std::size_t>> names;  // name, entry number
    int refused = 0;
    int tails = 0;
    for (const zone_source& zone : zones) {
        ztime::zone_load_result result;
        const zone_rules* embedded = rules_to_embed(zone, &result);
        if (embedded == nullptr) {
            // The engine refuses this file, so the table leaves the name out:
            // a missing name and a refused file end the same way in tzset.
            std::fprintf(stderr, "make_tzdb: %s: refused by the decoder, left out\n",
                         zone.name.c_str());
            ++refused;
            continue;
        }
        const zone_rules& rules = *embedded;
        const abbrev_reference abbrev(abbrevs, rules);
        const char* footer_text;
        std::size_t footer_length;
        std::size_t footer_reference = 0;
        footer_pair pair;
        if (ztime::find_zone_footer(zone.image.data(), zone.image.size(), &footer_text,
                                    &footer_length)) {
            std::string footer(footer_text, footer_length);
            if (how.keeps_footer) footer_reference = footers.add(footer) + 1;
            pair = pair_of_footer(footer);
        }
        entry_check reads_right = [&](const bytes& entry) {
            return since == 0 ? entry_reads_as_file(entry, abbrevs, footers, zone.image)
                              : entry_reads_since(entry, abbrevs, footers, file_rules, merged,
                                                  how, since);
        };
        bool ok = false;
        encoded_zone encoded =
            encode_zone(rules, result, pair, abbrev, footer_reference, reads_right, &ok);
        if (!ok) {
            std::fprintf(stderr, "make_tzdb: %s: its entry does not read as its file%s\n",
                         zone.name.c_str(), since == 0 ? "" : " from --since on");
            return 1;
        }
        auto found = entry_numbers.find(encoded.entry);
        if (found == entry_numbers.end()) {
            found = entry_numbers.emplace(encoded.entry, entry_offsets.size()).first;
            entry_offsets.push_back(entries.size());
            entries.append(encoded.entry.begin(), encoded.entry.end());
            if (encoded.tail_count > 0) ++tails;
        }
        names.emplace_back(zone.name, found->second);
    }

    // The name index: per name, the offset of its text and its entry's
    // offset, in name order for a binary search; two bytes each while the
    // names and the entries fit in 64 KB, as every zone does, else three.
    std::string name_text;
    std::vector<std::size_t> name_offsets;
    for (const auto& name : names) {
        name_offsets.push_back(name_text.size());
        name_text += name.first;
        name_text += '\0';
    }
    const std::size_t longest = std::max(entries.size(), name_text.size());
    const int offset_bytes = longest < (1u << 16) ? 2 : 3;
    if (longest >= (1u << 24)) {
        std::fprintf(stderr, "make_tzdb: the table outgrows its 3-byte offsets\n");
        return 1;
    }
    std::string name_index;
    for (std::size_t k = 0; k < names.size(); ++k) {
        put_fixed(&name_index, name_offsets[k], offset_bytes);
        put_fixed(&name_index, entry_offsets[names[k].second], offset_bytes);
    }

    std::string version = data_version(directory);
    std::FILE* out = std::fopen(output, "w");
    if (out == nullptr) {
        std::perror(output);
        return 1;
    }
    std::fprintf(out, "// Generated by make_tzdb from %s: do not edit.\n", directory_argument);
    if (since != 0) {
        std::fprintf(out,
                     "// Trimmed: each zone reads as its file from %d-01-01 00:00:00 UTC on, and "
                     "as its type in force then before it.\n",
                     since_year);
    }
    std::fprintf(out,
                 "#include \"tzdb/tzdb_table.h\"\n\n"
                 "namespace ztime::tzdb_table {\n\n");
    std::fprintf(out, "extern const char version[] = \"%s\";\n", version.c_str());
    std::fprintf(out, "extern const int name_count = %zu;\n", names.size());
    std::fprintf(out, "extern const int offset_bytes = %d;\n\n", offset_bytes);
    write_bytes(out, "entries", entries);
    write_bytes(out, "abbrevs", abbrevs.text);
    write_bytes(out, "footers", footers.text);
    write_bytes(out, "name_index", name_index);
    std::fprintf(out, "extern const char names[] =");
    for (const auto& [name, entry_number] : names) {
        std::fprintf(out, "\n    \"%s\\0\"", name.c_str());
    }
    std::fprintf(out, ";\n\n}  // namespace ztime::tzdb_table\n");
    if (std::fclose(out) != 0) {
        std::perror(output);
        return 1;
    }

    std::size_t total = entries.size() + abbrevs.text.size() + footers.text.size() +
                        name_index.size() + name_text.size() + version.size() + 1;
    std::string trimmed = since == 0 ? "" : " from " + std::to_string(since_year) + " on";
    std::printf("make_tzdb: tzdata %s%s, %zu names, %zu distinct zones (%d with a regenerated "
                "tail), %d refused: %zu bytes of constant data (entries %zu, abbreviations %zu, "
                "footers %zu, names %zu, index %zu)\n",
                version.c_str(), trimmed.c_str(), names.size(), entry_offsets.size(), tails,
                refused, total,
                entries.size(), abbrevs.text.size(), footers.text.size(), name_text.size(),
                name_index.size());
    return 0;
}

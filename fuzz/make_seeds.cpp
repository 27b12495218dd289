// Writes the committed seed corpora: make_fuzz_seeds fuzz/corpus
// The zone images come from the TZif writer (the fixture zones and a few
// boundary files), the other inputs from the byte layouts of their targets.
#include <cstdio>
#include <string>
#include <vector>

#include "fixture_zones.h"
#include "fuzz_input.h"
#include "hostile_input.h"
#include "support/hostile_zones.h"
#include "support/tzif_writer.h"

namespace {

using ztime::fuzz::input_writer;
using ztime::testing::tzif_description;
using ztime::testing::write_zone_file;

using bytes = std::vector<unsigned char>;

// Copies the characters without a terminating zero, so the empty text becomes a seed of no bytes.
bytes text_bytes(const std::string& text) {
    return bytes(text.begin(), text.end());
}

// Each pair is a name and the bytes to store under it. Names within one list have to differ, since
// nothing else tells the seeds of a directory apart.
void write_seeds(const std::string& directory,
                 const std::vector<std::pair<std::string, bytes>>& seeds) {
    for (const auto& seed : seeds) write_zone_file(directory, seed.first, seed.second);
}

std::vector<std::pair<std::string, bytes>> zone_image_seeds() {
    std::vector<std::pair<std::string, bytes>> seeds;
    for (const ztime::fuzz::fixture_zone& zone : ztime::fuzz::fixture_zones()) {
        std::string name = zone.name;
        for (char& c : name) {
            // A slash would make the name a path into a subdirectory; Fix/Tokyo becomes Fix_Tokyo.
            if (c == '/') c = '_';
        }
        seeds.push_back({name, ztime::testing::build_tzif(zone.description)});
    }

    // The smallest image that loads: one type, the empty abbreviation.
    tzif_description smallest;
    smallest.types = {{0, 0, ""}};
    smallest.designations = std::string();
    smallest.types[0].abbrev_index = 0;
    seeds.push_back({"smallest", ztime::testing::build_tzif(smallest)});

    // Footers the merge refuses or re-times: one type only, names too long
    // for the room left, rules from "posixrules", dates in every form.
    const std::pair<const char*, const char*> footers[] = {
        {"footer_one_type", "<+0330>-3:30"},
        {"footer_long_names", "<AAAAAAAAAAAAAAAAAAAAAAAAA>5<BBBBBBBBBBBBBBBBBBBBBBBB>"},
        {"footer_posixrules", "CST6CDT"},
        {"footer_julian", "WART4WARST,J1/0,J365/25"},
        {"footer_south", "<+13>-13<+14>,M9.5.0/3,M4.1.0/4"},
    };
    for (const auto& footer : footers) {
        // The same types, transitions and leap records go under each footer, so these seeds differ
        // in the footer alone. The second leap record is at 94694401, not 94694400, because leap
        // times count the leap seconds already inserted.
        tzif_description zone;
        zone.version = '3';
        zone.types = {{-18000, 0, "EST"}, {-14400, 1, "EDT"}};
        zone.transitions = {{-100, 1}, {50, 0}, {100, 1}, {2000000000, 0}};
        zone.leaps = {{78796800, 1}, {94694401, 2}};
        zone.footer = footer.second;
        seeds.push_back({footer.first, ztime::testing::build_tzif(zone)});
    }

    // Version-2 data: a slim file, changes before 1901 and after 2106, leap
    // records outside the range, a slim leap-second zone; then second blocks
    // that a check refuses, each in one field.
    tzif_description wide;
    wide.version = '2';
    wide.types = {{-17762, 0, "LMT"}, {-14400, 1, "EDT"}, {-18000, 0, "EST"}};
    // The times straddle both ends of the unsigned 32-bit range: two lie before 0, 4294967295 is
    // the last value that fits and 4294967296 the first that does not. The leap records below do
    // the same with -10 and 4294967296.
    wide.transitions = {{-5000000000, 2}, {-100, 1}, {9961200, 2}, {1173596400, 1},
                        {4294967295, 2},  {4294967296, 1}, {9000000000, 2}};
    wide.leaps = {{-10, 1}, {78796800, 1}, {4294967296, 2}};
    wide.is_std = {0, 1, 0};
    wide.is_ut = {0, 0, 0};
    wide.footer = "EST5EDT,M3.2.0,M11.1.0";
    seeds.push_back({"second_wide_times", ztime::testing::build_tzif(wide)});
    // The copy keeps all the data of the wide zone and replaces only the version-1 block. The
    // damaged images below start from it as well.
    tzif_description slim = wide;
    slim.v1_block = ztime::testing::slim_v1_block();
    seeds.push_back({"second_slim", ztime::testing::build_tzif(slim)});
    tzif_description slim_leaps;
    slim_leaps.version = '3';
    slim_leaps.types = {{0, 0, "UTC"}};
    slim_leaps.leaps = {{78796800, 1}, {94694401, 2}, {126230402, 3}};
    slim_leaps.footer = "UTC0";
    slim_leaps.v1_block = ztime::testing::slim_v1_block();
    seeds.push_back({"second_slim_leaps", ztime::testing::build_tzif(slim_leaps)});
    // Offsets into the undamaged image, used below to aim a patch and a cut. They hold only while
    // the copy they are applied to has the same types, transitions, leap records and footer as
    // slim.
    const ztime::testing::tzif_layout slim_layout = ztime::testing::layout_tzif(slim);
    // The copy is reset from slim before each new damage, so that no image carries two and a
    // refusal can be put down to one field.
    tzif_description damaged = slim;
    // With three types the valid indexes are 0 to 2, so 3 is the first one out of range.
    damaged.transitions[2].type = 3;
    seeds.push_back({"second_bad_type", ztime::testing::build_tzif(damaged)});
    damaged = slim;
    // Only the stated count changes; the list itself still holds seven transitions.
    damaged.v2_counts.timecnt = 1201;
    seeds.push_back({"second_too_many", ztime::testing::build_tzif(damaged)});
    damaged = slim;
    // Overwrites the first byte of the second header, where the TZif magic begins.
    damaged.patches = {{slim_layout.v2->header, 'X'}};
    seeds.push_back({"second_no_magic", ztime::testing::build_tzif(damaged)});
    damaged = slim;
    // One byte short of the second block's end, the smallest cut that damages it.
    damaged.truncate_to = slim_layout.v2->end - 1;
    seeds.push_back({"second_cut", ztime::testing::build_tzif(damaged)});
    damaged = slim;
    // An indicator may be 0 or 1. The bad value sits on type 1, whose standard indicator is set,
    // so the pairing of the two indicators gives no second reason to refuse it.
    damaged.is_ut = {0, 2, 0};
    seeds.push_back({"second_bad_indicator", ztime::testing::build_tzif(damaged)});

    // Every transition before 1970, and times out of order after the first.
    tzif_description early;
    early.types = {{-17762, 0, "LMT"}, {-18000, 0, "EST"}};
    early.transitions = {{-2000000000, 1}, {-1000000000, 0}, {-100, 1}};
    seeds.push_back({"before_1970", ztime::testing::build_tzif(early)});
    tzif_description unordered = early;
    unordered.transitions = {{-100, 1}, {300, 0}, {200, 1}, {100, 0}};
    seeds.push_back({"unordered", ztime::testing::build_tzif(unordered)});
    return seeds;
}

std::vector<std::pair<std::string, bytes>> tz_string_seeds() {
    // POSIX offsets count westward, so JST-9 is nine hours east of UTC. The list mixes plain
    // names, rules in the M, J and zero-based day forms, hours up to 167 and zone file names with
    // and without the leading colon.
    const char* const texts[] = {
        "EST5EDT",
        "CST6CDT",
        "JST-9",
        "<+0330>-3:30",
        "EST5EDT,M3.2.0,M11.1.0",
        "AEST-10AEDT,M10.1.0,M4.1.0/3",
        "EST5EDT4;M3.2.0,M11.1.0",
        "EST5EDT;M3.2.0,M11.1.0",
        "WART4WARST,J1/0,J365/25",
        "EST5,M3.2.0,M11.1.0",
        "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1",
        "NZST-12NZDT-13:00:00,M9.5.0/2:00:00,M4.1.0/3:00:00",
        "XXX167:59:60YYY-167:59:60,0/0,365/167:59:60",
        ":posixrules",
        "posixrules",
        "GMT",
        ":Fix/Unclean",
        "Fix/Exempt",
        "Fix/Many",
        "Fix/South",
        "",
    };
    std::vector<std::pair<std::string, bytes>> seeds;
    int number = 0;
    // The number in a seed's name is its position in the list, so an entry put in the middle
    // renames the ones after it, while one added at the end leaves the others alone.
    for (const char* text : texts)
        seeds.push_back({"text_" + std::to_string(number++), text_bytes(text)});
    return seeds;
}

// The fields of Saturday 2013-02-02 15:04:05 EST, yday 32.
void put_sample_fields(input_writer& out) {
    // In the order of tm: months count from 0, so 1 is February, and years from 1900, so 113 is
    // 2013. The last 0 is the daylight flag.
    for (int field : {5, 4, 15, 2, 1, 113, 6, 32, 0}) out.int32(field);
}

std::vector<std::pair<std::string, bytes>> strftime_seeds() {
    // In the C locale %c turns the sample date into 24 characters, "Sat Feb  2 15:04:05 2013", so
    // 24 and 25 lie on either side of the room it needs with its terminating zero.
    const std::pair<int, const char*> formats[] = {
        {80, "%Y-%m-%d %H:%M:%S %Z"},
        {80, "%c|%^c|%x|%X|%D|%F|%r|%R|%T"},
        {80, "%a %A %b %B %h %#a %^A %^b"},
        {80, "%G-W%V-%u %g %U %W %j %C %y %w"},
        {80, "%s %z %-z %_H %-d %0e %k %l %I %p %P %#p %^P"},
        {80, "x%Zy%#Z%^Z%^#Z%n%t%%"},
        {24, "%c"},
        {25, "%c"},
        {0, "%c"},
        {1, ""},
        {80, "abc%"},
        {80, "%E%O%Ey%Oy%EOY%10d%q"},
    };
    std::vector<std::pair<std::string, bytes>> seeds;
    int number = 0;
    for (const auto& format : formats) {
        input_writer out;
        out.byte(std::uint8_t(format.first));
        put_sample_fields(out);
        out.int32(-18000);
        out.byte(1);
        // The length of the abbreviation on the next line; the two have to change together. Its
        // mixed case lets a change to upper or to lower case show.
        out.byte(3);
        out.text("Est");
        out.text(format.second);
        seeds.push_back({"format_" + std::to_string(number++), out.bytes});
    }
    return seeds;
}

std::vector<std::pair<std::string, bytes>> mktime_seeds() {
    struct request {
        // An index into the ZONES table of fuzz/mktime_fuzzer.cpp, where 4 is EST5EDT with its
        // rules written out and 6 is posixrules. Reordering that table changes what these seeds
        // try.
        int zone;
        int fields[6];  // sec, min, hour, mday, mon, year
        int isdst;
        std::uint32_t instant;
    };
    // The instant is for the round trip and need not match the fields: the spring gap entry asks
    // for 02:30 on 2013-03-10, while its instant is the last second before that jump. In the last
    // entry the year is 2147483647 once 1900 is added, and day 400 of June carries past it.
    const request requests[] = {
        {4, {0, 0, 12, 2, 6, 113}, -1, 1372780800},   // summer, daylight time
        {4, {0, 0, 12, 2, 6, 113}, 0, 1383454800},    // moved by the retry
        {4, {0, 30, 2, 10, 2, 113}, 1, 1362898799},   // spring gap
        {4, {0, 30, 1, 3, 10, 113}, 0, 1383458400},   // repeated hour
        {6, {60, 59, 18, 31, 11, 72}, -1, 94694401},  // a leap second
        {0, {59, 59, 23, 31, 11, 69}, 0, 0},          // before the first instant
        {3, {15, 28, 19, 6, 1, 206}, 0, 4294967295u}, {1, {-1, 0, 0, 0, 12, 113}, 0, 2147483648u},
        {5, {0, 0, 2, 6, 3, 113}, 1, 1365177600},     {8, {0, 0, 0, 1, 0, 70}, 1, 1000000000},
        {9, {0, 0, 0, 400, 5, 2147481747}, 0, 1},
    };
    std::vector<std::pair<std::string, bytes>> seeds;
    int number = 0;
    for (const request& r : requests) {
        input_writer out;
        out.byte(std::uint8_t(r.zone));
        for (int field : r.fields) out.int32(field);
        // The target reads nine fields and then an offset, so the zeros here hold the places of
        // the weekday and the day of the year, and the one after the daylight flag that of the
        // offset.
        out.int32(0);
        out.int32(0);
        out.int32(r.isdst);
        out.int32(0);
        out.uint32(r.instant);
        seeds.push_back({"request_" + std::to_string(number++), out.bytes});
    }
    return seeds;
}

std::vector<std::pair<std::string, bytes>> asctime_seeds() {
    struct record {
        int fields[7];  // sec, min, hour, mday, mon, year, wday
        std::uint32_t instant;
        int zone;
    };
    // The years sit at the edges of four digits: 8099 is 9999, 8100 is 10000 and -1900 is year 0.
    // Weekdays 7 and -1 and month 12 are each one step outside the range that has a name.
    const record records[] = {
        {{0, 0, 0, 1, 0, 70, 4}, 0, 0},
        {{15, 28, 6, 7, 1, 206, 0}, 4294967295u, 1},
        {{60, 0, 25, 9, 0, -1900, 7}, 1362898800, 2},
        {{0, 0, 0, 10, 12, 8099, -1}, 1000000000, 3},
        {{-5, -5, -5, -5, 0, 8100, 3}, 78796800, 1},
        {{99, 99, 99, 999, 11, 2147483647, 6}, 94694401, 1},
    };
    std::vector<std::pair<std::string, bytes>> seeds;
    int number = 0;
    for (const record& r : records) {
        input_writer out;
        for (int field : r.fields) out.int32(field);
        out.uint32(r.instant);
        out.byte(std::uint8_t(r.zone));
        seeds.push_back({"record_" + std::to_string(number++), out.bytes});
    }
    return seeds;
}

// Reader byte, choice byte, zone byte, format length byte, format, text.
std::vector<std::pair<std::string, bytes>> parse_seeds() {
    struct seed {
        int reader;
        int choice;
        int zone;
        const char* format;
        const char* text;
    };
    // Many of the readings fall on clock changes: in central Europe 02:30 comes twice on
    // 2024-10-27 and not at all on 2024-03-31, and in New York 01:30 comes twice on 2024-11-03.
    // 2024-W43-7 and 2024091 are the two European dates again, by week and by day of the year.
    const seed seeds_made[] = {
        {0, 0, 0, "%Y-%m-%d %H:%M:%S", "2024-10-27 02:30:00"},
        {0, 3, 0, "%Y-%m-%d %H:%M:%S", "2024-03-31 02:30:00"},
        {0, 2, 1, "%FT%T%z", "2024-11-03T01:30:00-0500"},
        {0, 0, 0, "%d %b %Y %I:%M %p %Z", "27 oct 2024 02:30 am CET"},
        {0, 0, 1, "%a, %e %B %y %T %:z", "Sun,  3 November 24 01:30:00 -04:00"},
        {0, 1, 2, "%j %C%y %R%n%t%%", "300 2024 02:30 \t%"},
        {0, 0, 4, "%s", "4294967295"},
        {1, 0, 0, "2024-W43-7T02:30:00.123456789+01:00", ""},
        {1, 3, 0, "", "2024-10-27T02:30"},
        {1, 0, 2, "", "2024091T023000"},
        {2, 0, 0, "", "2024-03-31T02:30:00+02:00"},
        {2, 0, 0, "", "2016-12-31t23:59:60.5z"},
        {3, 0, 0, "", "2024-07-01T12:00:00-04:00[!Fix/Tokyo][u-ca=iso8601]"},
        {3, 1, 0, "", "2024-07-01T12:00:00+09:00[Fix/Tokyo][!u-ca=hebrew]"},
        {3, 2, 0, "", "2024-07-01T12:00:00Z[+05:30]"},
    };
    std::vector<std::pair<std::string, bytes>> seeds;
    int number = 0;
    for (const seed& s : seeds_made) {
        input_writer out;
        out.byte(std::uint8_t(s.reader));
        out.byte(std::uint8_t(s.choice));
        out.byte(std::uint8_t(s.zone));
        // An ISO seed with its text in the format's place reads it as the text.
        const std::string text = s.reader == 1 && s.text[0] == '\0' ? s.format : s.text;
        const std::string format = s.reader == 0 ? s.format : "";
        // The length has to fit one byte, so a format may have at most 255 characters. The text
        // goes last and needs no length of its own.
        out.byte(std::uint8_t(format.size()));
        out.text(format);
        out.text(text);
        seeds.push_back({"text_" + std::to_string(number++), out.bytes});
    }
    return seeds;
}

// The attack's classes with their readings, and a few drawn files: the file
// in the layout of fuzz/hostile_input.h, four readings, eight instants.
std::vector<std::pair<std::string, bytes>> hostile_zone_seeds() {
    std::vector<std::pair<std::string, bytes>> seeds;
    // Emits one input in the order in which run_one of fuzz/hostile_zone_fuzzer.cpp consumes it; a
    // part left out or added would shift the meaning of all the bytes after it.
    const auto add = [&](const std::string& name, const tzif_description& zone,
                         const std::vector<ztime::testing::hostile_reading>& readings) {
        input_writer out;
        ztime::fuzz::write_hostile_file(zone, &out);
        for (std::size_t k = 0; k < 4; ++k) {
            // Fewer than four readings are repeated in turn, so two give 0, 1, 0, 1. With none,
            // noon on 1 January 2000 is asked four times, which also avoids a remainder by zero.
            const ztime::testing::hostile_reading r =
                readings.empty() ? ztime::testing::hostile_reading{2000, 1, 1, 12, 0, -1}
                                 : readings[k % readings.size()];
            out.byte(0);  // fields
            for (int field : {r.second, r.minute, r.hour, r.mday, r.month - 1, r.year - 1900}) {
                out.int32(field);
            }
            // The target subtracts 1 after taking the byte modulo 4, so the flags -1, 0 and 1
            // travel as 0, 1 and 2.
            out.byte(std::uint8_t(r.is_dst + 1));
        }
        for (std::size_t k = 0; k < 8; ++k) {
            // Steps of 97 spread the eight instants over a long list; ten transitions give the
            // positions 0, 7, 4, 1, 8, 5, 2 and 9. Without transitions instant 0 is asked each
            // time.
            const std::size_t at = zone.transitions.empty() ? 0 : k * 97 % zone.transitions.size();
            out.uint32(zone.transitions.empty() ? 0 : std::uint32_t(zone.transitions[at].time));
        }
        seeds.push_back({name, out.bytes});
    };
    for (const ztime::testing::hostile_zone& zone : ztime::testing::hostile_zones()) {
        add(zone.name, zone.zone, zone.readings);
    }
    for (std::uint64_t k = 0; k < 8; ++k) {
        // The arguments depend on k alone, not on the clock, so each run asks for the same eight
        // zones. The empty list of readings selects the default noon above.
        add("drawn_" + std::to_string(k), ztime::testing::random_hostile_zone(0x5eed + k, k % 2 ? 256 : 12), {});
    }
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIRECTORY\n", argv[0]);
        return 2;
    }
    std::string root = argv[1];
    // Each list goes to the directory of the target whose layout it was written for; the same
    // bytes would mean something else to another target.
    write_seeds(root + "/zone_image", zone_image_seeds());
    write_seeds(root + "/tz_string", tz_string_seeds());
    write_seeds(root + "/strftime", strftime_seeds());
    write_seeds(root + "/mktime", mktime_seeds());
    write_seeds(root + "/asctime", asctime_seeds());
    write_seeds(root + "/parse", parse_seeds());
    write_seeds(root + "/hostile_zone", hostile_zone_seeds());
    return 0;
}

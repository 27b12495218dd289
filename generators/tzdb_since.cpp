// trim_since and its check: a zone's rule set kept from a year on.
#include "generators/tzdb_since.h"

#include <cstring>

#include "zone/calendar.h"
#include "zone/local_reading.h"
#include "zone/transition_index.h"

namespace ztime {

namespace {

bool lists_change_after(const zone_rules& rules, time_t since) {
    return rules.transition_count > 0 && rules.transition_times[rules.transition_count - 1] > since;
}

// source with its transitions up to since folded into one at instant 0 that
// takes the type in force at since.
void fold_into_start(const zone_rules& source, time_t since, zone_rules* kept) {
    *kept = source;
    int through = 0;
    while (through < source.transition_count && source.transition_times[through] <= since) {
        ++through;
    }
    kept->transition_times[0] = 0;
    kept->transition_types[0] = static_cast<unsigned char>(type_index_at(source, since));
    int later = source.transition_count - through;
    std::memmove(kept->transition_times + 1, source.transition_times + through,
                 sizeof source.transition_times[0] * std::size_t(later));
    std::memmove(kept->transition_types + 1, source.transition_types + through,
                 std::size_t(later));
    kept->transition_count = 1 + later;
    kept->start_moved = 1;
    index_transitions(kept);
}

// What a reading shows of a type: its offset, flag and abbreviation.
bool same_reading(const zone_rules& a, int a_type, const zone_rules& b, int b_type) {
    const local_time_type& x = a.types[a_type];
    const local_time_type& y = b.types[b_type];
    return x.utc_offset == y.utc_offset && x.is_dst == y.is_dst &&
           std::strcmp(a.abbrevs + x.abbrev_index, b.abbrevs + y.abbrev_index) == 0;
}

// The next transition after position k (from 0) that changes what a reading
// shows, or transition_count.
int next_change(const zone_rules& rules, int k, int type_before) {
    while (k < rules.transition_count &&
           same_reading(rules, rules.transition_types[k], rules, type_before)) {
        ++k;
    }
    return k;
}

}  // namespace

time_t year_start(int year) {
    return time_t(calendar::days_from_civil(year, 0, 1) * 86400);
}

trimmed_zone trim_since(const zone_rules& file, const zone_rules& merged, time_t since,
                        zone_rules* kept) {
    // The file lists a change after since: the footer is merged after the
    // same last transition as before, so it gives the same changes.
    if (lists_change_after(file, since)) {
        fold_into_start(file, since, kept);
        return {true, true};
    }
    // The footer adds no types, so it adds nothing wherever it is merged.
    if (merged.type_count == file.type_count) {
        fold_into_start(file, since, kept);
        return {true, true};
    }
    // The footer's rules give every change after since. Merged after a
    // transition at instant 0 they would give the earlier years too, so the
    // entry holds the merged changes and no footer.
    fold_into_start(merged, since, kept);
    return {false, false};
}

bool reads_alike_since(const zone_rules& table, const zone_rules& file, time_t since) {
    if (table.leap_count != file.leap_count) return false;
    for (int k = 0; k < file.leap_count; ++k) {
        if (table.leaps[k].leap_time != file.leaps[k].leap_time ||
            table.leaps[k].correction != file.leaps[k].correction) {
            return false;
        }
    }
    if (table.transition_count == 0 || table.transition_times[0] != 0 ||
        (table.transition_count > 1 && table.transition_times[1] <= since)) {
        return false;
    }
    int table_type = table.transition_types[0];
    int file_type = type_index_at(file, since);
    if (!same_reading(table, table_type, file, file_type)) return false;
    int t = next_change(table, 1, table_type);
    int f = 0;
    while (f < file.transition_count && file.transition_times[f] <= since) ++f;
    f = next_change(file, f, file_type);
    while (t < table.transition_count && f < file.transition_count) {
        table_type = table.transition_types[t];
        file_type = file.transition_types[f];
        if (table.transition_times[t] != file.transition_times[f] ||
            !same_reading(table, table_type, file, file_type)) {
            return false;
        }
        t = next_change(table, t + 1, table_type);
        f = next_change(file, f + 1, file_type);
    }
    return t == table.transition_count && f == file.transition_count;
}

}  // namespace ztime

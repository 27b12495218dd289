// The abbreviations a zone shows: what is kept of the text a file or TZ
// string brought; and the last step of every builder.
#include "reader/abbreviations.h"

#include <cstring>

#include "zone/transition_index.h"

namespace ztime {

namespace {

// The one abbreviation that is never cut: the text of a zone file that
// tells the user to set the local zone.
constexpr char EXEMPT_ABBREV[] = "Local time zone must be set--see zic manual page";
constexpr char REPLACEMENT_CHARACTER = '_';

bool allowed_in_abbrev(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == ' ' || c == ':' || c == '+' || c == '-' || c == '.' || c == '_';
}

}  // namespace

void clean_abbreviations(zone_rules* rules) {
    for (int i = 0; i < rules->abbrev_length; ++i) {
        unsigned char c = static_cast<unsigned char>(rules->abbrevs[i]);
        if (c != '\0' && !allowed_in_abbrev(c)) rules->abbrevs[i] = REPLACEMENT_CHARACTER;
    }
    for (int t = 0; t < rules->type_count; ++t) {
        char* abbrev = rules->abbrevs + rules->types[t].abbrev_index;
        if (std::strlen(abbrev) > std::size_t(MAX_PUBLISHED_ABBREV) &&
            std::strcmp(abbrev, EXEMPT_ABBREV) != 0) {
            abbrev[MAX_PUBLISHED_ABBREV] = '\0';
        }
    }
}

void finish_rule_set(zone_rules* rules, bool built) {
    if (built) clean_abbreviations(rules);
    index_transitions(rules);
}

}  // namespace ztime

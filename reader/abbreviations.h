// What a built rule set shows of its abbreviations, and the last step of
// every builder.
#ifndef ZTIME_READER_ABBREVIATIONS_H
#define ZTIME_READER_ABBREVIATIONS_H

#include "zone/zone_rules.h"

namespace ztime {

// Longer abbreviations are cut to this many bytes when a zone is built.
constexpr int MAX_PUBLISHED_ABBREV = 16;

// What a zone shows of its abbreviations: every byte outside letters,
// digits and " :+-._" becomes '_', and an abbreviation longer than
// MAX_PUBLISHED_ABBREV is cut there (but for the one that tells the user to
// set the local zone).
void clean_abbreviations(zone_rules* rules);

// The last step of every load that builds a zone (not of a step inside
// another, a footer or the "posixrules" a TZ string reads, which the outer
// step takes apart): the abbreviations of a rule set it built cleaned, and
// the transitions indexed (for a refused one too, whose index is then not
// in force).
void finish_rule_set(zone_rules* rules, bool built);

}  // namespace ztime

#endif  // ZTIME_READER_ABBREVIATIONS_H

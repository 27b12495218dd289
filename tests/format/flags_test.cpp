// The flags _ - 0 ^ # and their interplay: fill choice, case rules per
// conversion, what composites pass on, and that a directive's setting ends
// with it.
#include <gtest/gtest.h>

#include <cstring>

#include "format/format.h"
#include "format_cases.h"

namespace {

using ztime::testing::expect_cases;
using ztime::testing::format_case;
using ztime::testing::reference_record;

// The last fill flag wins; %e, %k and %l fill with a space whatever the
// flags say.
const format_case fill_cases[] = {
    {"day of month under each fill", "%d|%-d|%_d|%0_d|%_-d|%e|%-e|%0e",
     "02|2| 2| 2|2| 2| 2| 2"},
    {"twelve-hour hour", "%I|%_I|%-I|%l", "03| 3|3| 3"},
    {"day of year", "%j|%-j|%_j", "033|33| 33"},
    {"zero after space", "%_0d", "02"},
    {"zero after none", "%-0d", "02"},
    {"none after zero", "%0-d", "2"},
    {"repeated space", "%__d", " 2"},
    {"space-filled hour ignores fill flags", "%-l|%0l|%_l", " 3| 3| 3"},
    {"space-filled day ignores fill flags", "%_-e|%0-e", " 2| 2"},
    {"year is four wide", "%_Y|%-Y|%0Y", "2013|2013|2013"},
    {"century", "%_C|%-C", "20|20"},
    {"months and minutes", "%-m|%_m|%-M|%_M", "2| 2|4| 4"},
    {"seconds", "%-S|%_S", "5| 5"},
    {"one-wide weekdays", "%_u|%-w", "6|6"},
    {"weeks", "%-U|%_W|%-V|%_V", "4| 4|5| 5"},
    {"week-based years", "%-g|%_G", "13|2013"},
    {"offset after its sign", "%-z|%_z|%0z", "-500|- 500|-0500"},
    {"fill does not reach composites", "%-D|%_T|%-c", "02/02/13|15:04:05|Sat Feb  2 15:04:05 2013"},
    {"fill ends with its directive", "%-d%d", "202"},
    {"fill with other flags", "%^-d|%#_d", "2| 2"},
};

TEST(Flags, FillChoice) {
    expect_cases(fill_cases, reference_record());
}

// Names: ^ and # both upper-case. %p: upper unless #. %P: as the setting.
// %Z: # lower-cases, also against ^. Numbers, the %z sign, %n and %t: no
// case at all.
const format_case case_cases[] = {
    {"upper then plain", "%^a %a", "SAT Sat"},
    {"meridiem pair", "%p %P", "PM pm"},
    {"meridiem under #", "%#p", "pm"},
    {"meridiem under ^", "%^p", "PM"},
    {"meridiem: # wins over ^", "%^#p|%#^p", "pm|pm"},
    {"meridiem as is under ^", "%^P", "PM"},
    {"meridiem as is ignores #", "%#P|%^#P", "pm|PM"},
    {"weekday under #", "%#a", "SAT"},
    {"names under ^", "%^A|%^b|%^B|%^h", "SATURDAY|FEB|FEBRUARY|FEB"},
    {"names under #", "%#A|%#b|%#B|%#h", "SATURDAY|FEB|FEBRUARY|FEB"},
    {"names under both", "%^#a|%#^B", "SAT|FEBRUARY"},
    {"zone under #", "%#Z", "est"},
    {"zone under ^", "%^Z", "EST"},
    {"zone: # wins over ^", "%^#Z|%#^Z", "est|est"},
    {"zone with fill flags", "%-Z|%_Z|%0Z", "Est|Est|Est"},
    {"numbers are not mapped", "%^d|%#H|%^Y|%^#j", "02|15|2013|033"},
    {"offset sign is not mapped", "%^z|%#z", "-0500|-0500"},
    {"newline and tab", "%^n|%#t", "\n|\t"},
    {"setting ends with its directive", "%^a%a%^b%b", "SATSatFEBFeb"},
    {"# ends with its directive", "%#Z%Z", "estEst"},
};

TEST(Flags, CaseRules) {
    expect_cases(case_cases, reference_record());
}

// Bytes other than the 26 ASCII letters map to themselves.
TEST(Flags, CaseMappingChangesOnlyAsciiLetters) {
    ztime::tm record = reference_record();
    record.tm_zone_name = "aZ\xe9\xc9-+09[`{@";
    const format_case rows[] = {
        {"upper", "%^Z", "AZ\xe9\xc9-+09[`{@"},
        {"lower", "%#Z", "az\xe9\xc9-+09[`{@"},
        {"as is", "%Z", "aZ\xe9\xc9-+09[`{@"},
    };
    expect_cases(rows, record);
}

// A composite hands its directive's upper-case setting to its expansion
// and nothing else: not the fill, not '#'.
const format_case composite_cases[] = {
    {"date and time under ^", "%^c", "SAT FEB  2 15:04:05 2013"},
    {"date and time under #", "%#c", "Sat Feb  2 15:04:05 2013"},
    {"then plain again", "%^c %c", "SAT FEB  2 15:04:05 2013 Sat Feb  2 15:04:05 2013"},
    {"twelve-hour time under #", "%#r", "03:04:05 PM"},
    {"twelve-hour time under ^", "%^r", "03:04:05 PM"},
    {"numeric composites under ^", "%^D|%^F|%^R|%^T|%^x|%^X",
     "02/02/13|2013-02-02|15:04|15:04:05|02/02/13|15:04:05"},
    {"composites under fills", "%_F|%-R|%0x", "2013-02-02|15:04|02/02/13"},
    {"composites with modifiers", "%Ec|%Ex|%OX", "Sat Feb  2 15:04:05 2013|02/02/13|15:04:05"},
};

TEST(Flags, Composites) {
    expect_cases(composite_cases, reference_record());
}

// The upper-case setting a composite inherits reaches %P and %Z too, and
// # on them inside still decides as it does at the top.
TEST(Flags, InheritedSettingInsideAnExpansion) {
    struct formats_guard {
        char date[16];
        char time[16];
        formats_guard() {
            std::memcpy(date, ztime::date_format, sizeof date);
            std::memcpy(time, ztime::time_format, sizeof time);
        }
        ~formats_guard() {
            std::memcpy(ztime::date_format, date, sizeof date);
            std::memcpy(ztime::time_format, time, sizeof time);
        }
    } const saved;
    // %x and %X expand whatever these modifiable texts hold; nothing in the
    // library changes them, so a test may.
    std::strcpy(ztime::date_format, "%P %Z %#Z %a");
    std::strcpy(ztime::time_format, "%#p %#P %%");
    const format_case rows[] = {
        {"date under ^", "%^x", "PM EST est SAT"},
        {"date plain", "%x", "pm Est est Sat"},
        {"time under ^", "%^X", "pm PM %"},
        {"time plain", "%X", "pm pm %"},
    };
    expect_cases(rows, reference_record());
}

}  // namespace

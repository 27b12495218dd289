/* The C interface from C: zone values loaded every way, conversions both
 * ways, formatting, failure texts, the embedded table and the POSIX-style
 * functions. Prints each check that fails and exits 1, else exits 0. Written
 * in C99, built as C11 and C99. */
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "ztime/ztime_c.h"

/* Checks add to this and carry on, so one run reports every failure; main turns it into the exit
   status. */
static int failures = 0;

/* The do-while makes the macro a single statement, which stays whole under an if without braces.
   The condition is evaluated exactly once, which matters because many checks make the call under
   test inside it. */
#define CHECK(condition)                                                       \
    do {                                                                       \
        if (!(condition)) {                                                    \
            printf("%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                        \
        }                                                                      \
    } while (0)

/* The got expression is evaluated once, into got_text, so it may be a call. The want expression
   appears again in the message and should have no side effects. A null text counts as a failure
   and is not passed to strcmp. */
#define CHECK_TEXT(got, want)                                                  \
    do {                                                                       \
        const char* got_text = (got);                                          \
        if (got_text == NULL || strcmp(got_text, (want)) != 0) {               \
            printf("%s:%d: got \"%s\", want \"%s\"\n", __FILE__, __LINE__,     \
                   got_text ? got_text : "(null)", (want));                    \
            ++failures;                                                        \
        }                                                                      \
    } while (0)

static const ztime_time_t JULY_2025 = 1751371200u; /* 2025-07-01 12:00:00 UTC */
/* The first 19 characters match the format batch_calls gives to the batch call; its strncmp over
   19 characters depends on that. */
static const char READING[] = "%Y-%m-%d %H:%M:%S %Z %z";

/* The reading of instant under zone, formatted by the zone. */
static const char* reading_of(const ztime_zone* zone, ztime_time_t instant) {
    /* One static buffer, overwritten by each call: use a result before asking for the next. */
    static char text[64];
    struct ztime_tm record;
    text[0] = '\0';
    /* A failure comes back as a text no check expects, so CHECK_TEXT prints which step failed. */
    if (ztime_zone_to_local(zone, instant, &record) == NULL) return "(no record)";
    if (ztime_zone_format(zone, text, sizeof text, READING, &record) == 0) return "(no text)";
    return text;
}

/* Needs TZDIR to be /nonexistent/zoneinfo when the program starts, for the path checks below. Only
   posix_interface sets it here, and that runs later. */
static void zone_values(void) {
    static ztime_zone zone;
    struct ztime_tm record;
    char text[128];
    ztime_zone_result result;
    size_t length;
    static const unsigned char not_an_image[] = {'T', 'Z', 'i', 'f', '2'};

    ztime_zone_init(&zone);
    CHECK_TEXT(reading_of(&zone, JULY_2025), "2025-07-01 12:00:00 UTC +0000");

    result = ztime_zone_load_tz_string(&zone, "CET-1CEST,M3.5.0,M10.5.0/3");
    CHECK(result.status == ZTIME_ZONE_OK);
    CHECK_TEXT(reading_of(&zone, JULY_2025), "2025-07-01 14:00:00 CEST +0200");

    /* Both ways: a reading back to its instant, and the gap of the spring
     * change asked as standard time, moved forward as mktime moves it. */
    CHECK(ztime_zone_to_local(&zone, JULY_2025, &record) == &record);
    /* With -1 the zone decides between standard and summer time, as for mktime. */
    record.tm_isdst = -1;
    CHECK(ztime_zone_to_instant(&zone, &record) == JULY_2025);
    memset(&record, 0, sizeof record);
    record.tm_year = 2025 - 1900;
    record.tm_mon = 2;
    record.tm_mday = 30;
    record.tm_hour = 2;
    record.tm_min = 30;
    record.tm_isdst = 0;
    /* 02:30 less the standard offset of one hour is 01:30 UTC, half an hour after the change at
       01:00 UTC. The zone shows that instant as 03:30 CEST, so the record is rewritten to hour 3
       with tm_isdst 1. */
    CHECK(ztime_zone_to_instant(&zone, &record) == 1743298200u); /* 01:30 UTC */
    CHECK(record.tm_hour == 3 && record.tm_isdst == 1);
    CHECK(ztime_zone_format(&zone, text, sizeof text, "%s", &record) == 10);
    CHECK_TEXT(text, "1743298200");

    /* Failures: the reason in words, and UTC left in the zone. */
    result = ztime_zone_load_file(&zone, "No/Such_Zone");
    CHECK(result.status == ZTIME_ZONE_NOT_FOUND);
    length = ztime_describe(&result, text, sizeof text);
    /* The path tried is named: the zone directory here is TZDIR's. */
    CHECK_TEXT(text, "zone file not found (/nonexistent/zoneinfo/No/Such_Zone)");
    CHECK(length == strlen("zone file not found (/nonexistent/zoneinfo/No/Such_Zone)"));
    CHECK_TEXT(result.path, "/nonexistent/zoneinfo/No/Such_Zone");
    /* The zone held the CET rules before the failed load; offset 0 in July shows that they are
       gone and UTC stands in their place. */
    CHECK(ztime_zone_to_local(&zone, JULY_2025, &record) != NULL && record.tm_utc_offset == 0);

    result = ztime_zone_load_tz_string(&zone, "CET-1CEST,M3.5.0");
    CHECK(result.status == ZTIME_ZONE_TZ_STRING_REFUSED);
    /* Positions count from 0: "CET-1CEST" is 9 characters, the comma 1 and "M3.5.0" 6, so 16 is
       the end of the string, where the second date should start. */
    CHECK(result.position == 16);
    /* As snprintf: the whole length, what fits, always terminated. */
    length = ztime_describe(&result, text, 6);
    /* Six bytes hold five characters and the terminator, "TZ st", while the result is still the
       length of the full text. A null buffer of size 0 therefore serves to measure. */
    CHECK(length > 6);
    CHECK_TEXT(text, "TZ st");
    CHECK(ztime_describe(&result, NULL, 0) == length);
    /* The character counts from 1, in the tool's words. */
    ztime_describe(&result, text, sizeof text);
    CHECK_TEXT(text, "TZ string refused at character 17: the start date is not followed by ',' "
                     "and an end date");

    result = ztime_zone_load_image(&zone, not_an_image, sizeof not_an_image);
    CHECK(result.status == ZTIME_ZONE_IMAGE_REFUSED);
    ztime_describe(&result, text, sizeof text);
    CHECK_TEXT(text, "zone image refused: 5 bytes, fewer than the 44 of a header");

    /* As tzset reads TZ: a string once the file is not found. */
    result = ztime_zone_load(&zone, "JST-9");
    CHECK(result.status == ZTIME_ZONE_OK);
    /* A TZ string counts its offset westward, so -9 means nine hours east: 12:00 UTC reads 21:00. */
    CHECK_TEXT(reading_of(&zone, JULY_2025), "2025-07-01 21:00:00 JST +0900");

    CHECK(ztime_zone_to_local(NULL, JULY_2025, &record) == NULL);
    CHECK(ztime_zone_to_local(&zone, JULY_2025, NULL) == NULL);
    CHECK(ztime_zone_to_instant(&zone, NULL) == ZTIME_FAILURE);
}

/* A directory, the name, the civil lookup with a choice and transitions. */
static void zone_answers(void) {
    /* This zone is never passed to ztime_zone_init. The first load fails, yet leaves a usable zone
       named UTC. */
    static ztime_zone zone;
    struct ztime_tm reading;
    ztime_zone_result result;
    ztime_civil_lookup found;
    ztime_zone_transition change;
    ztime_time_t instant = 0;
    int i;

    result = ztime_zone_load_file_in(&zone, "Europe/Paris", "/nonexistent/other");
    CHECK(result.status == ZTIME_ZONE_NOT_FOUND);
    CHECK_TEXT(result.path, "/nonexistent/other/Europe/Paris");
    CHECK_TEXT(ztime_zone_name(&zone), "UTC");
    result = ztime_zone_load_in(&zone, "CET-1CEST,M3.5.0,M10.5.0/3", NULL);
    CHECK(result.status == ZTIME_ZONE_OK);
    /* A zone loaded from a TZ string has the string itself as its name. */
    CHECK_TEXT(ztime_zone_name(&zone), "CET-1CEST,M3.5.0,M10.5.0/3");

    /* 2025-03-30 02:30 lies in the spring gap. */
    memset(&reading, 0, sizeof reading);
    reading.tm_year = 2025 - 1900;
    reading.tm_mon = 2;
    reading.tm_mday = 30;
    reading.tm_hour = 2;
    reading.tm_min = 30;
    CHECK(ztime_zone_lookup(&zone, &reading, &found) == 0);
    CHECK(found.kind == ZTIME_CIVIL_SKIPPED);
    CHECK(found.trans == 1743296400); /* 01:00 UTC */
    /* pre reads 02:30 with the offset before the change, 02:30 - 1 h = 01:30 UTC; post reads it
       with the offset after, 02:30 - 2 h = 00:30 UTC. In a gap pre is therefore the later instant,
       1800 seconds after trans, and post is 1800 before it. */
    CHECK(found.pre == 1743298200 && found.post == 1743294600);
    CHECK(found.before.utc_offset == 3600 && found.after.utc_offset == 7200);
    CHECK_TEXT(found.after.abbrev, "CEST");
    /* In a gap the compatible choice gives pre, the instant mktime gave for the same reading in
       zone_values, and the earlier choice gives post. */
    CHECK(ztime_zone_choose_instant(&zone, &reading, ZTIME_CHOOSE_COMPATIBLE, &instant) == 1);
    CHECK(instant == 1743298200u);
    CHECK(ztime_zone_choose_instant(&zone, &reading, ZTIME_CHOOSE_EARLIER, &instant) == 1);
    CHECK(instant == 1743294600u);
    /* 0 means that the reading was refused under the choice; a bad argument gives -1, as below. */
    CHECK(ztime_zone_choose_instant(&zone, &reading, ZTIME_CHOOSE_REJECT, &instant) == 0);
    /* A choice outside the enumeration, as C lets a caller pass one: read as
     * an int and refused, never loaded as the C++ enumeration. */
    {
        const int unknown[] = {-1, 4, 7, 9};
        for (i = 0; i < 4; ++i) {
            /* Library calls do not reset errno, so it is cleared before each call. Otherwise
               EINVAL from the round before would satisfy the check. */
            errno = 0;
            CHECK(ztime_zone_choose_instant(&zone, &reading, (ztime_civil_choice)unknown[i],
                                            &instant) == -1);
            CHECK(errno == EINVAL);
        }
    }

    /* The search is strictly after the given instant: one second before the change finds the
       change itself. */
    CHECK(ztime_zone_next_transition(&zone, 1743296400u - 1, &change) == 1);
    CHECK(change.instant == 1743296400u && change.after.is_dst == 1);
    /* Here too the given instant is excluded. Asked at the spring change, the answer is the autumn
       change before it, after which is_dst is 0. */
    CHECK(ztime_zone_previous_transition(&zone, 1743296400u, &change) == 1);
    CHECK(change.instant < 1743296400u && change.after.is_dst == 0);
    /* 4294967295 is the largest value 32 unsigned bits hold; even a zone whose rules go on yearly
       has no next change to give there. */
    CHECK(ztime_zone_next_transition(&zone, 4294967295u, &change) == 0);

    /* Null arguments. */
    CHECK(ztime_zone_name(NULL) == NULL);
    CHECK(ztime_zone_lookup(NULL, &reading, &found) == -1);
    CHECK(ztime_zone_lookup(&zone, NULL, &found) == -1);
    CHECK(ztime_zone_choose_instant(&zone, &reading, ZTIME_CHOOSE_LATER, NULL) == -1);
    CHECK(ztime_zone_next_transition(NULL, 0, &change) == -1);
    CHECK(ztime_zone_previous_transition(&zone, 0, NULL) == -1);
    CHECK(ztime_zone_load_in(NULL, "UTC0", NULL).status == ZTIME_ZONE_NOT_FOUND);

    /* The local zone's name from TZ, as snprintf writes. */
    {
        char name[8];
        CHECK(ztime_putenv("TZ=:Asia/Tokyo") == 0);
        /* The leading colon of TZ is not part of the name, so the length is 10. Eight bytes hold
           seven characters and the terminator. */
        CHECK(ztime_local_zone_name(name, sizeof name) == 10);
        CHECK_TEXT(name, "Asia/To");
        /* TZ is removed again, so the functions that run after this one do not inherit Tokyo. */
        CHECK(ztime_putenv("TZ") == 0);
    }
}

/* A zone never initialised nor loaded is refused, whatever its bytes hold,
 * until a load or ztime_zone_init; a status outside the enumeration gets a
 * description too. */
static void unloaded_zones_and_odd_statuses(void) {
    static ztime_zone zone;
    /* Several fillings, so that no single byte pattern, zeros included, can pass for a loaded
       zone. */
    static const unsigned char fillings[] = {0x00, 0xA5, 0xFF};
    /* The last value is the smallest int. It is written as a subtraction because 2147483648 does
       not fit an int, and the plain literal with a minus sign would have a wider type. */
    static const int odd_statuses[] = {-1, 42, 99, -2147483647 - 1};
    struct ztime_tm record;
    char text[128];
    size_t k;
    for (k = 0; k < sizeof fillings; ++k) {
        memset(&zone, fillings[k], sizeof zone);
        memset(&record, 0, sizeof record);
        /* A valid reading, 1 January 2025, so the refusals below come from the zone and not from
           the record. */
        record.tm_year = 125;
        record.tm_mday = 1;
        errno = 0;
        CHECK(ztime_zone_to_local(&zone, JULY_2025, &record) == NULL && errno == EINVAL);
        errno = 0;
        CHECK(ztime_zone_to_instant(&zone, &record) == ZTIME_FAILURE && errno == EINVAL);
        /* The refused conversion has left the caller's record as it was. */
        CHECK(record.tm_year == 125 && record.tm_mday == 1);
        errno = 0;
        CHECK(ztime_zone_format(&zone, text, sizeof text, "%Y", &record) == 0 && errno == EINVAL);
    }
    ztime_zone_init(&zone);
    CHECK_TEXT(reading_of(&zone, JULY_2025), "2025-07-01 12:00:00 UTC +0000");
    /* The bytes are spoiled again before each load, to show that a load alone makes the zone
       usable, without ztime_zone_init. */
    memset(&zone, 0xA5, sizeof zone);
    CHECK(ztime_zone_load_tz_string(&zone, "JST-9").status == ZTIME_ZONE_OK);
    CHECK_TEXT(reading_of(&zone, JULY_2025), "2025-07-01 21:00:00 JST +0900");
    memset(&zone, 0xA5, sizeof zone);
    CHECK(ztime_zone_load_embedded(&zone, "Asia/Tokyo").status == ZTIME_ZONE_OK);
    CHECK_TEXT(reading_of(&zone, JULY_2025), "2025-07-01 21:00:00 JST +0900");

    for (k = 0; k < sizeof odd_statuses / sizeof odd_statuses[0]; ++k) {
        ztime_zone_result result;
        memset(&result, 0, sizeof result);
        result.status = (ztime_zone_status)odd_statuses[k];
        result.file_status = (ztime_zone_status)odd_statuses[k];
        CHECK(ztime_describe(&result, text, sizeof text) > 0);
        CHECK_TEXT(text, "unknown outcome");
    }
}

/* The POSIX-style functions refuse a null pointer as the C++ ones do: a
 * null result and errno EINVAL. */
static void null_pointers(void) {
    ztime_time_t instant = JULY_2025;
    struct ztime_tm record;
    /* The asctime form is 24 characters and a newline, which with the terminator makes 26 bytes. */
    char line[26];
    memset(&record, 0, sizeof record);
    /* errno is cleared before every call, since each failure leaves EINVAL behind and would make
       the next check pass by itself. The && makes sure that errno is read after the call. */
    errno = 0;
    CHECK(ztime_localtime(NULL) == NULL && errno == EINVAL);
    errno = 0;
    CHECK(ztime_localtime_r(NULL, &record) == NULL && errno == EINVAL);
    errno = 0;
    CHECK(ztime_localtime_r(&instant, NULL) == NULL && errno == EINVAL);
    errno = 0;
    CHECK(ztime_gmtime(NULL) == NULL && errno == EINVAL);
    errno = 0;
    CHECK(ztime_asctime(NULL) == NULL && errno == EINVAL);
    errno = 0;
    CHECK(ztime_asctime_r(NULL, line) == NULL && errno == EINVAL);
    errno = 0;
    CHECK(ztime_asctime_r(&record, NULL) == NULL && errno == EINVAL);
    errno = 0;
    CHECK(ztime_ctime(NULL) == NULL && errno == EINVAL);
    errno = 0;
    CHECK(ztime_ctime_r(NULL, line) == NULL && errno == EINVAL);
    errno = 0;
    CHECK(ztime_ctime_r(&instant, NULL) == NULL && errno == EINVAL);
    errno = 0;
    CHECK(ztime_mktime(NULL) == ZTIME_FAILURE && errno == EINVAL);
}

static void embedded_table(void) {
    static ztime_zone zone;
    char text[128];
    ztime_zone_result result;
    int count = ztime_embedded_zone_count();
    CHECK(count > 0);
    CHECK(ztime_embedded_zone_name(0) != NULL);
    /* Valid indices run from 0 to count - 1. The first one past the end gives a null pointer, so a
       caller can also loop until null. */
    CHECK(ztime_embedded_zone_name(count) == NULL);
    CHECK(ztime_embedded_zone_version()[0] != '\0');

    result = ztime_zone_load_embedded(&zone, "Europe/Paris");
    CHECK(result.status == ZTIME_ZONE_OK);
    CHECK_TEXT(reading_of(&zone, JULY_2025), "2025-07-01 14:00:00 CEST +0200");
    /* Past 2037 the footer's rules go on. */
    CHECK_TEXT(reading_of(&zone, 3802939200u), "2090-07-05 14:00:00 CEST +0200");
    /* Names in the table are matched with their case. */
    result = ztime_zone_load_embedded(&zone, "europe/paris");
    CHECK(result.status == ZTIME_ZONE_NOT_FOUND);
    /* No file was looked for: the words say where the name was missing. */
    ztime_describe(&result, text, sizeof text);
    CHECK_TEXT(text, "zone not found: the embedded table holds no zone of that name");
}

/* Leaves TZ, TZDIR and the switch to the embedded zones in force when it returns, which is why
   main runs it last. */
static void posix_interface(void) {
    ztime_time_t instant = JULY_2025;
    struct ztime_tm* record;
    struct ztime_tm own;
    char text[64];
    char line[26];

    CHECK(ztime_putenv("TZ=EST5EDT,M3.2.0,M11.1.0") == 0);
    CHECK_TEXT(ztime_getenv("TZ"), "EST5EDT,M3.2.0,M11.1.0");
    /* No ztime_tzset is called after the change of TZ: ztime_localtime takes up the new value
       itself. 12:00 UTC less four hours of EDT is 08:00. */
    record = ztime_localtime(&instant);
    CHECK(record != NULL && record->tm_hour == 8 && record->tm_isdst == 1);
    CHECK_TEXT(ztime_tzname(0), "EST");
    CHECK_TEXT(ztime_tzname(1), "EDT");
    CHECK(ztime_strftime(text, sizeof text, READING, record) > 0);
    CHECK_TEXT(text, "2025-07-01 08:00:00 EDT -0400");
    CHECK_TEXT(ztime_asctime_r(record, line), "Tue Jul  1 08:00:00 2025\n");
    CHECK_TEXT(ztime_ctime_r(&instant, line), "Tue Jul  1 08:00:00 2025\n");

    /* Copied first, because mktime rewrites the record it is given and record points to the
       library's own. */
    own = *record;
    own.tm_mday += 31;
    own.tm_isdst = -1;
    /* Day 1 + 31 = 32 July is normalised to 1 August. Both days are in EDT, so the instants lie
       exactly 31 days of 86400 seconds apart. */
    CHECK(ztime_mktime(&own) == JULY_2025 + 31u * 86400u);
    CHECK(own.tm_mon == 7 && own.tm_mday == 1);
    CHECK(ztime_localtime_r(&instant, &own) == &own && own.tm_hour == 8);

    record = ztime_gmtime(&instant);
    CHECK(record != NULL && record->tm_hour == 12 && record->tm_utc_offset == 0);
    /* The reentrant form fills the caller's record, the same reading. */
    CHECK(ztime_gmtime_r(&instant, &own) == &own && own.tm_hour == 12 && own.tm_yday == 181);
    CHECK(ztime_gmtime_r(&instant, NULL) == NULL && ztime_gmtime_r(NULL, &own) == NULL);
    CHECK(ztime_mktime(NULL) == ZTIME_FAILURE);

    /* A zone name with no zone directory: the table after the call. */
    CHECK(ztime_putenv("TZDIR=/nonexistent/zoneinfo") == 0);
    CHECK(ztime_putenv("TZ=Asia/Tokyo") == 0);
    ztime_tzset();
    /* The name cannot be found as a file, so local time falls back to UTC. After the next call the
       same TZ value gives Tokyo, without being set again. */
    CHECK(ztime_localtime(&instant)->tm_utc_offset == 0);
    ztime_use_embedded_zones();
    record = ztime_localtime(&instant);
    CHECK(record != NULL && record->tm_hour == 21);
    CHECK_TEXT(record->tm_zone_name, "JST");
}

/* The batch calls give the one-at-a-time answers, and refuse a null zone. */
static void batch_calls(void) {
    static ztime_zone zone;
    ztime_time_t instants[300];
    struct ztime_tm records[300];
    struct ztime_local_fields fields[300];
    ztime_time_t back[300];
    char text[300 * 20];
    size_t lengths[300];
    size_t i;
    ztime_zone_load_tz_string(&zone, "CET-1CEST,M3.5.0,M10.5.0/3");
    /* Steps of about 14 days take in both offsets. The last instant is 1751371200 + 299 * 1234567
       = 2120506733, in March 2037, so the sum stays within 32 bits. */
    for (i = 0; i < 300; ++i) instants[i] = JULY_2025 + (ztime_time_t)i * 1234567u;
    CHECK(ztime_zone_batch_to_local(&zone, instants, 300, records) == 0);
    CHECK(ztime_zone_batch_to_local_fields(&zone, instants, 300, fields) == 0);
    CHECK(ztime_zone_batch_format(&zone, "%Y-%m-%d %H:%M:%S", instants, 300, text, 20, lengths) ==
          0);
    /* The flag the conversion wrote is wiped, so the way back rests on the clock reading alone.
       This gives the same instants only because none of these readings falls in a repeated hour;
       keep that true when changing the step. */
    for (i = 0; i < 300; ++i) records[i].tm_isdst = -1;
    CHECK(ztime_zone_batch_to_instant(&zone, records, 300, back) == 0);
    for (i = 0; i < 300; ++i) {
        struct ztime_tm one;
        ztime_zone_to_local(&zone, instants[i], &one);
        /* The zone names are compared as pointers: the batch call and the single call must hand
           out the same stored text, not just equal ones. */
        CHECK(one.tm_hour == records[i].tm_hour && one.tm_mday == records[i].tm_mday &&
              one.tm_zone_name == records[i].tm_zone_name);
        /* The fields hold the full year and count months from 1, where the record counts years
           from 1900 and months from 0. */
        CHECK(fields[i].year == one.tm_year + 1900 && fields[i].month == one.tm_mon + 1 &&
              fields[i].minute == one.tm_min && fields[i].utc_offset == one.tm_utc_offset);
        CHECK(lengths[i] == 19 && strncmp(text + 20 * i, reading_of(&zone, instants[i]), 19) == 0);
        CHECK(back[i] == instants[i]);
    }
    /* Under each choice: the one-at-a-time answers for the spring gap's
     * 02:30, the autumn fold's 02:30 and the readings above. */
    records[0].tm_year = records[1].tm_year = 2025 - 1900;
    records[0].tm_mon = 2;
    records[0].tm_mday = 30;
    records[1].tm_mon = 9;
    records[1].tm_mday = 26;
    records[0].tm_hour = records[1].tm_hour = 2;
    records[0].tm_min = records[1].tm_min = 30;
    for (i = 0; i < 4; ++i) {
        size_t k;
        size_t refused = 0;
        const ztime_civil_choice choice = (ztime_civil_choice)i;
        const size_t returned = ztime_zone_batch_choose_instant(&zone, records, 300, choice, back);
        for (k = 0; k < 300; ++k) {
            ztime_time_t one = 0;
            if (ztime_zone_choose_instant(&zone, &records[k], choice, &one) != 1) {
                /* The batch call marks a refused element with ZTIME_FAILURE, so the single call's
                   refusal is turned into the same value for comparison. */
                one = ZTIME_FAILURE;
                ++refused;
            }
            CHECK(back[k] == one);
        }
        /* Just the gap and the fold can be refused, and only under the reject choice: 2 there, 0
           under the other three. */
        CHECK(returned == refused && refused == (choice == ZTIME_CHOOSE_REJECT ? 2u : 0u));
    }
    /* Element 2 is neither skipped nor repeated, so whichever choice ran last gives its original
       instant. */
    CHECK(back[2] == instants[2]);
    errno = 0;
    /* A marker: for an invalid choice the call reports every element as refused, here 1, and
       writes nothing, so the 7 must survive. */
    back[0] = 7;
    CHECK(ztime_zone_batch_choose_instant(&zone, records, 1, (ztime_civil_choice)9, back) == 1);
    CHECK(errno == EINVAL && back[0] == 7);
    errno = 0;
    CHECK(ztime_zone_batch_choose_instant(&zone, records, 1, (ztime_civil_choice)-1, back) == 1);
    CHECK(errno == EINVAL && back[0] == 7);
    CHECK(ztime_zone_batch_choose_instant(NULL, records, 1, ZTIME_CHOOSE_LATER, back) == 1);
    CHECK(ztime_zone_batch_to_local(NULL, instants, 1, records) == 1);
    CHECK(ztime_zone_batch_to_local_fields(&zone, NULL, 1, fields) == 1);
}

/* Times read from text and written the ISO way, and the batch parses. */
static void text_readers(void) {
    ztime_zone zone;
    ztime_text_reading reading;
    ztime_zone_result result;
    char text[128];
    static const char rfc3339[] = "2024-10-27T02:30:00+01:00";
    /* A repeated time, a date that does not exist and a skipped time, each 19 characters long. */
    static const char* const lines[] = {"2024-10-27 02:30:00", "2024-04-31 00:00:00",
                                        "2024-03-31 02:30:00"};
    const size_t lengths[] = {19, 19, 19};
    ztime_time_t instants[3];

    CHECK(ztime_zone_load_tz_string(&zone, "CET-1CEST,M3.5.0,M10.5.0/3").status == ZTIME_ZONE_OK);
    CHECK(ztime_parse_rfc3339(rfc3339, strlen(rfc3339), &reading) == 1);
    /* 02:30 at +01:00 is 01:30 UTC. */
    CHECK(reading.instant == 1729992600u && reading.has_offset == 1);
    CHECK(reading.fields.tm_utc_offset == 3600 && reading.fields.tm_hour == 2);
    /* The length counts, not a NUL: the offset cut off leaves none. */
    CHECK(ztime_parse_rfc3339(rfc3339, 19, &reading) == 0);
    /* The text ends after the seconds. Position 19 counts from 0, and the description below calls
       it character 20. */
    CHECK(reading.reason == ZTIME_PARSE_MISSING_OFFSET && reading.position == 19);
    CHECK(ztime_describe_reading(&reading, text, sizeof text) > 0);
    CHECK_TEXT(text, "time text refused at character 20: Z or an offset +hh:mm must follow the time");

    /* 02:30 comes twice that night. The later one is in standard time, 01:30 UTC; the earlier one,
       in CEST, is 3600 seconds before it, at 1729989000. */
    CHECK(ztime_parse_time(&zone, "%F %T", lines[0], lengths[0], ZTIME_CHOOSE_LATER, &reading) == 1);
    CHECK(reading.instant == 1729992600u && reading.fields.tm_isdst == 0);
    CHECK(ztime_parse_time(&zone, "%F %T", lines[0], lengths[0], ZTIME_CHOOSE_REJECT, &reading) == 0);
    CHECK(reading.reason == ZTIME_PARSE_REPEATED_TIME);
    /* The abbreviation settles which of the two is meant, so even the reject choice has nothing to
       refuse: 02:30 CEST is 00:30 UTC. */
    CHECK(ztime_parse_time(&zone, "%F %R %Z", "2024-10-27 02:30 CEST", 21, ZTIME_CHOOSE_REJECT,
                           &reading) == 1);
    CHECK(reading.instant == 1729989000u && reading.abbreviation_length == 4);
    CHECK(strncmp(reading.abbreviation, "CEST", 4) == 0);
    CHECK(ztime_read_time("%Y-%m-%d", "2024-13-01", 10, &reading) == 0);
    /* The month starts after the five characters "2024-", hence position 5. */
    CHECK(reading.reason == ZTIME_PARSE_MONTH_OUT_OF_RANGE && reading.position == 5);
    /* Week 1 of 2024 starts on Monday 1 January, so day 7 of week 43 is 27 October. At a fold the
       compatible choice takes the earlier instant. */
    CHECK(ztime_parse_iso8601(&zone, "2024-W43-7T02:30", 16, ZTIME_CHOOSE_COMPATIBLE, &reading) == 1);
    CHECK(reading.instant == 1729989000u);

    CHECK(ztime_parse_rfc9557("2024-07-01T12:00:00+02:00[+02:00]", 33, &zone,
                              ZTIME_OFFSET_CONFLICT_REJECT, NULL, &reading) == 1);
    CHECK(reading.zone_name_length == 6 && strncmp(reading.zone_name, "+02:00", 6) == 0);
    /* This parse has also loaded the bracketed zone into zone, which the formatter now uses to
       write the same text back. */
    CHECK(ztime_format_rfc9557(text, sizeof text, &zone, reading.instant) == 33);
    CHECK_TEXT(text, "2024-07-01T12:00:00+02:00[+02:00]");

    result = ztime_zone_load_offset(&zone, "UTC+3");
    CHECK(result.status == ZTIME_ZONE_OK);
    CHECK(ztime_format_rfc3339(text, sizeof text, &zone, 0) == 25);
    /* In this form +3 means east, the reverse of a TZ string's sign, so instant 0 reads 03:00. */
    CHECK_TEXT(text, "1970-01-01T03:00:00+03:00");
    CHECK(ztime_format_iso8601(text, sizeof text, &zone, 0, 1, 1) == 20);
    /* 1 January 1970 was a Thursday, day 4 of week 01: 8 characters of date, 1 for T, 6 of time
       and 5 of offset make 20. */
    CHECK_TEXT(text, "1970W014T030000+0300");
    result = ztime_zone_load_offset(&zone, "+24:00");
    CHECK(result.status == ZTIME_ZONE_OFFSET_REFUSED && result.position == 1);

    /* The CET rules are loaded anew, since the zone has been replaced several times above and the
       last load was refused. */
    CHECK(ztime_zone_load_tz_string(&zone, "CET-1CEST,M3.5.0,M10.5.0/3").status == ZTIME_ZONE_OK);
    CHECK(ztime_zone_batch_parse(&zone, "%Y-%m-%d %H:%M:%S", lines, lengths, 3,
                                 ZTIME_CHOOSE_REJECT, instants) == 3);
    /* The choice settles the repeated and the skipped time, but 31 April does not exist under any
       choice, so one refusal remains. */
    CHECK(ztime_zone_batch_parse(&zone, "%Y-%m-%d %H:%M:%S", lines, lengths, 3,
                                 ZTIME_CHOOSE_COMPATIBLE, instants) == 1);
    /* The repeated time gives its earlier instant; the skipped 02:30 is read with the offset
       before the change and gives 01:30 UTC. */
    CHECK(instants[0] == 1729989000u && instants[1] == ZTIME_FAILURE && instants[2] == 1711848600u);
    /* None of the lines has an offset, which RFC 3339 requires, so all three are refused. */
    CHECK(ztime_batch_parse_rfc3339(lines, lengths, 3, instants) == 3);

    errno = 0;
    /* -1 marks a bad argument, as distinct from 0 for a text that was read and refused. */
    CHECK(ztime_parse_rfc3339(NULL, 3, &reading) == -1 && errno == EINVAL);
    CHECK(ztime_parse_time(&zone, "%F", "2024-01-01", 10, (ztime_civil_choice)9, &reading) == -1);
    CHECK(ztime_zone_batch_parse(NULL, "%F", lines, lengths, 3, ZTIME_CHOOSE_LATER, instants) == 3);
    CHECK(ztime_format_iso8601(text, sizeof text, &zone, 0, 3, 0) == 0);
    {
        /* A null text with a length anywhere refuses the whole call. */
        const char* const holes[] = {lines[0], NULL};
        const size_t hole_lengths[] = {19, 3};
        /* lines[0] alone would put a result in this place, so a surviving 7 shows that the
           arguments are checked before any element is written. */
        instants[0] = 7;
        errno = 0;
        CHECK(ztime_batch_parse_rfc3339(holes, hole_lengths, 2, instants) == 2);
        CHECK(errno == EINVAL && instants[0] == 7);
    }
}

/* The order matters at the end: posix_interface changes the environment and the process-wide zone
   source for good, so add new checks before it. */
int main(void) {
    zone_answers();
    text_readers();
    zone_values();
    batch_calls();
    unloaded_zones_and_odd_statuses();
    null_pointers();
    embedded_table();
    posix_interface();
    if (failures != 0) {
        printf("%d checks failed\n", failures);
        return 1;
    }
    printf("C interface: every check passed\n");
    return 0;
}

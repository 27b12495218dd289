// RFC 3339 and ISO 8601 texts beside Python's datetime.fromisoformat, used
// as a black box through a python3 that reads them one a line: generated
// texts of every form, valid and near-valid, each answer or refusal
// compared. Python's reader is not RFC 3339's: it takes forms RFC 3339
// does not (any separator, offsets without a colon, no seconds) and
// refuses some it does (a lower-case t or z, second 60). Each text is made
// in a class that says which way the two must answer, so that an answer
// outside its class fails. Skipped where python3 (3.11 or later) is missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ztime/parse.h"
#include "ztime/ztime.h"

namespace {

#ifdef ZTIME_TEST_PYTHON3

// Per line: "aware SECONDS" (the instant, the fraction dropped), "naive
// Y M D h m s", or "error".
constexpr char READER[] =
    "import calendar, sys\n"
    "from datetime import datetime\n"
    "for line in open(sys.argv[1], encoding='utf-8'):\n"
    "    text = line.rstrip('\\n')\n"
    "    try:\n"
    "        d = datetime.fromisoformat(text)\n"
    "    except Exception:\n"
    "        print('error')\n"
    "        continue\n"
    "    if d.tzinfo is None:\n"
    "        print('naive', d.year, d.month, d.day, d.hour, d.minute, d.second)\n"
    "    else:\n"
    "        print('aware', calendar.timegm(d.utctimetuple()))\n";

// How the two must answer a text of a class.
enum class relation {
    same,             // both accept with one instant (or one reading), or both refuse
    python_only,      // Python takes a form RFC 3339 has no place for
    ztime_only,       // RFC 3339 allows what Python refuses
};

struct sample {
    std::string text;
    relation rfc3339;  // for parse_rfc3339
    relation iso;      // for parse_iso8601, under UTC
};

struct python_answer {
    std::string kind;
    long long seconds = 0;
    int fields[6] = {};
};

bool python_usable() {
    const std::string command = std::string(ZTIME_TEST_PYTHON3) +
                                " -c 'import sys; sys.exit(sys.version_info < (3, 11))'"
                                " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::vector<python_answer> ask_python(const std::vector<sample>& samples) {
    const std::string directory = ::testing::TempDir();
    const std::string texts = directory + "ztime_fromisoformat_texts.txt";
    const std::string reader = directory + "ztime_fromisoformat.py";
    {
        std::ofstream out(texts);
        for (const sample& s : samples) out << s.text << '\n';
        std::ofstream script(reader);
        script << READER;
    }
    const std::string command = std::string(ZTIME_TEST_PYTHON3) + " " + reader + " " + texts;
    std::vector<python_answer> answers;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return answers;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream words(line);
        python_answer answer;
        words >> answer.kind;
        if (answer.kind == "aware") words >> answer.seconds;
        if (answer.kind == "naive") {
            for (int& field : answer.fields) words >> field;
        }
        answers.push_back(answer);
    }
    ::pclose(pipe);
    return answers;
}

std::string two(int value) {
    return std::string(1, char('0' + value / 10 % 10)) + char('0' + value % 10);
}

// Texts of every class from random readings: RFC 3339's own forms and
// their near misses, then ISO 8601's other forms.
std::vector<sample> generated_samples() {
    std::mt19937 random(3339);
    std::uniform_int_distribution<int> year(1971, 2105), month(1, 12), day(1, 28), hour(0, 23),
        minute(0, 59), offset(-1439, 1439), digits(1, 9);
    std::vector<sample> samples;
    for (int i = 0; i < 600; ++i) {
        const std::string date =
            std::to_string(year(random)) + "-" + two(month(random)) + "-" + two(day(random));
        const std::string time = two(hour(random)) + ":" + two(minute(random)) + ":" +
                                 two(minute(random));
        const int minutes = offset(random);
        const std::string sign = minutes < 0 ? "-" : "+";
        const int magnitude = minutes < 0 ? -minutes : minutes;
        const std::string colon = sign + two(magnitude / 60) + ":" + two(magnitude % 60);
        const std::string fraction = "." + std::string(std::size_t(digits(random)), '7');
        using r = relation;
        const sample rows[] = {
            {date + "T" + time + colon, r::same, r::same},
            {date + "T" + time + "Z", r::same, r::same},
            {date + " " + time + colon, r::same, r::same},
            {date + "T" + time + fraction + colon, r::same, r::same},
            {date + "T" + time + "-00:00", r::same, r::same},
            {date + "t" + time + "Z", r::same, r::same},
            // RFC 3339 allows these; Python does not.
            {date + "T" + time + "z", r::ztime_only, r::ztime_only},
            {date + "T" + time.substr(0, 6) + "60Z", r::ztime_only, r::ztime_only},
            // Near misses both refuse.
            {date.substr(0, 5) + "13" + date.substr(7) + "T" + time + "Z", r::same, r::same},
            {date.substr(0, 5) + "04-31T" + time + "Z", r::same, r::same},
            {"2023-02-29T" + time + "Z", r::same, r::same},
            {date + "T24:00:00Z", r::same, r::same},
            {date + "T" + time + "+24:00", r::same, r::same},
            {date + "T" + time + "-24:00", r::same, r::same},
            {date + "T" + time + colon + "x", r::same, r::same},
            {date + "1T" + time + "Z", r::same, r::same},
            {date + "T" + time + colon.substr(0, 5), r::same, r::same},
            {" " + date + "T" + time + "Z", r::same, r::same},
            {"1969-12-31T23:59:59Z", r::same, r::same},
            {"2106-02-07T06:28:16Z", r::same, r::same},
            // Python takes these; RFC 3339 has no place for them, ISO 8601 has.
            {date + "T" + time + sign + two(magnitude / 60) + two(magnitude % 60), r::python_only, r::same},
            {date + "T" + time + sign + two(magnitude / 60), r::python_only, r::same},
            {date + "T" + time.substr(0, 5) + "Z", r::python_only, r::same},
            {date + "T" + time + ",5Z", r::python_only, r::same},
            {date + "T" + time, r::python_only, r::same},
            {date, r::python_only, r::same},
            {date.substr(0, 4) + date.substr(5, 2) + date.substr(8) + "T" + time.substr(0, 2) +
                 time.substr(3, 2) + time.substr(6) + "Z",
             r::python_only, r::same},
            {date.substr(0, 4) + "-W" + two(day(random)) + "-" + std::to_string(digits(random) % 7 + 1),
             r::python_only, r::same},
            // Python takes these and ISO 8601 does not.
            {date + "X" + time + "Z", r::python_only, r::python_only},
            {date + "T" + time + colon + ":30", r::python_only, r::python_only},
            {date + "T" + time + ".1234567890Z", r::python_only, r::python_only},
        };
        samples.insert(samples.end(), std::begin(rows), std::end(rows));
    }
    return samples;
}

// The Python answer as ztime would give it: an instant of the range, or
// (for a local time) the instant of its fields read as UTC; false for a
// refusal or an answer outside the range.
bool python_instant(const python_answer& answer, long long* instant) {
    if (answer.kind == "aware") {
        *instant = answer.seconds;
    } else if (answer.kind == "naive") {
        ztime::tm fields{};
        fields.tm_year = answer.fields[0] - 1900;
        fields.tm_mon = answer.fields[1] - 1;
        fields.tm_mday = answer.fields[2];
        fields.tm_hour = answer.fields[3];
        fields.tm_min = answer.fields[4];
        fields.tm_sec = answer.fields[5];
        const ztime::civil_lookup found = ztime::zone().lookup(fields);
        *instant = found.pre;
    } else {
        return false;
    }
    return *instant >= 0 && *instant <= 4294967295LL;
}

void compare(const char* reader, const sample& s, relation expected, const python_answer& answer,
             const ztime::text_reading& ours) {
    long long theirs = 0;
    const bool python_accepts = python_instant(answer, &theirs);
    SCOPED_TRACE(std::string(reader) + " '" + s.text + "'");
    switch (expected) {
        case relation::same:
            ASSERT_EQ(bool(ours), python_accepts)
                << "python " << answer.kind << ", ztime "
                << (ours ? std::to_string(ours.instant) : ztime::parse_reason_text(ours.reason));
            if (ours) {
                ASSERT_EQ(ours.instant, theirs);
            }
            break;
        case relation::python_only:
            ASSERT_TRUE(python_accepts);
            ASSERT_FALSE(ours);
            break;
        case relation::ztime_only:
            ASSERT_EQ(answer.kind, "error");
            ASSERT_TRUE(ours);
            break;
    }
}

TEST(FromIsoFormat, EveryAnswerAndRefusalAgreesAsItsClassSays) {
    if (!python_usable()) GTEST_SKIP() << "no python3 of 3.11 or later";
    const std::vector<sample> samples = generated_samples();
    const std::vector<python_answer> answers = ask_python(samples);
    ASSERT_EQ(answers.size(), samples.size());
    const ztime::zone utc;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        compare("parse_rfc3339", samples[i], samples[i].rfc3339, answers[i],
                ztime::parse_rfc3339(samples[i].text));
        compare("parse_iso8601", samples[i], samples[i].iso, answers[i],
                ztime::parse_iso8601(utc, samples[i].text));
    }
}

#else

TEST(FromIsoFormat, EveryAnswerAndRefusalAgreesAsItsClassSays) {
    GTEST_SKIP() << "python3 was not found when the build was configured";
}

#endif

}  // namespace

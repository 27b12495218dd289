// A careless caller: every public function given a null pointer where it
// needs one returns its failure value with errno EINVAL and writes nothing,
// neither the caller's record or buffer, nor a static result, nor tzname.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "helpers/readings.h"
#include "mktime/mktime.h"
#include "platform/environment.h"
#include "posix/posix_state.h"

namespace {

using ztime::testing::poisoned_record;
using ztime::testing::same_record;

constexpr std::size_t BUFFER_SIZE = 64;
constexpr char FILL = '#';

// Everything a refused call might write, taken before it and compared after.
struct visible_state {
    const char* tzname_pointers[2];
    std::string tzname_texts[2];
    ztime::tm localtime_result;
    ztime::tm gmtime_result;
    const char* asctime_buffer;  // the static text of asctime and ctime
    std::string asctime_text;
    int env_change_count;
};

TEST(NullPointers, RefusedWithEinvalAndNothingWritten) {
    const ztime::time_t instant = 1362898800;  // 2013-03-10 07:00:00 UTC
    ztime::tm record = poisoned_record();
    char buffer[BUFFER_SIZE];

    struct row {
        const char* name;
        std::function<bool()> call;  // true when the call gave its failure value
        int expected_errno;
        bool selects_zone;  // tzname may change: the call selects the zone first
    };
    const row rows[] = {
        {"localtime(null)", [] { return ztime::localtime(nullptr) == nullptr; }, EINVAL, false},
        {"localtime_r(null, record)",
         [&] { return ztime::localtime_r(nullptr, &record) == nullptr; }, EINVAL, false},
        {"localtime_r(instant, null)",
         [&] { return ztime::localtime_r(&instant, nullptr) == nullptr; }, EINVAL, false},
        {"gmtime(null)", [] { return ztime::gmtime(nullptr) == nullptr; }, EINVAL, false},
        {"mktime(null)", [] { return ztime::mktime(nullptr) == ztime::MKTIME_FAILURE; }, EINVAL,
         true},
        {"asctime(null)", [] { return ztime::asctime(nullptr) == nullptr; }, EINVAL, false},
        {"asctime_r(null, buffer)",
         [&] { return ztime::asctime_r(nullptr, buffer) == nullptr; }, EINVAL, false},
        {"asctime_r(record, null)",
         [&] { return ztime::asctime_r(&record, nullptr) == nullptr; }, EINVAL, false},
        {"ctime(null)", [] { return ztime::ctime(nullptr) == nullptr; }, EINVAL, false},
        {"ctime_r(null, buffer)", [&] { return ztime::ctime_r(nullptr, buffer) == nullptr; },
         EINVAL, false},
        {"ctime_r(instant, null)", [&] { return ztime::ctime_r(&instant, nullptr) == nullptr; },
         EINVAL, false},
        {"strftime(null, 64, format, record)",
         [&] { return ztime::strftime(nullptr, BUFFER_SIZE, "%Y", &record) == 0; }, EINVAL,
         false},
        {"strftime(buffer, 64, null, record)",
         [&] { return ztime::strftime(buffer, BUFFER_SIZE, nullptr, &record) == 0; }, EINVAL,
         false},
        {"strftime(buffer, 64, format, null)",
         [&] { return ztime::strftime(buffer, BUFFER_SIZE, "%Y", nullptr) == 0; }, EINVAL,
         false},
        {"strftime(buffer, 0, null, record)",
         [&] { return ztime::strftime(buffer, 0, nullptr, &record) == 0; }, EINVAL, false},
        // With size 0 nothing can be written: a null buffer is no fault,
        // and 0 is the result of any text that does not fit.
        {"strftime(null, 0, format, record)",
         [&] { return ztime::strftime(nullptr, 0, "%Y", &record) == 0; }, 0, false},
        {"strftime(buffer, 0, format, record)",
         [&] { return ztime::strftime(buffer, 0, "%Y", &record) == 0; }, 0, false},
        {"getenv(null)", [] { return ztime::getenv(nullptr) == nullptr; }, EINVAL, false},
        {"putenv(null)", [] { return ztime::putenv(nullptr) == -1; }, EINVAL, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // UTC in force, with every static result filled; then a TZ that a
        // zone selection would take, so that one shows in tzname.
        ASSERT_EQ(ztime::putenv("TZ="), 0);
        ztime::tzset();
        record = poisoned_record();
        visible_state before{};
        before.localtime_result = *ztime::localtime(&instant);
        before.gmtime_result = *ztime::gmtime(&instant);
        before.asctime_buffer = ztime::asctime(&before.gmtime_result);
        before.asctime_text = before.asctime_buffer;
        ASSERT_EQ(ztime::putenv("TZ=EST5EDT,M3.2.0,M11.1.0"), 0);
        for (int k = 0; k < 2; ++k) {
            before.tzname_pointers[k] = ztime::tzname[k];
            before.tzname_texts[k] = ztime::tzname[k];
        }
        before.env_change_count = ztime::env_change_count;
        std::memset(buffer, FILL, sizeof buffer);

        errno = 0;
        EXPECT_TRUE(r.call());
        EXPECT_EQ(errno, r.expected_errno);

        EXPECT_TRUE(same_record(poisoned_record(), record));
        EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, FILL));
        EXPECT_TRUE(same_record(before.localtime_result, ztime::localtime_result));
        EXPECT_TRUE(same_record(before.gmtime_result, ztime::gmtime_result));
        EXPECT_EQ(before.asctime_buffer, before.asctime_text);
        EXPECT_EQ(ztime::env_change_count, before.env_change_count);
        if (!r.selects_zone) {
            for (int k = 0; k < 2; ++k) {
                EXPECT_EQ(ztime::tzname[k], before.tzname_pointers[k]) << k;
                EXPECT_EQ(ztime::tzname[k], before.tzname_texts[k]) << k;
            }
        }
    }
}

}  // namespace

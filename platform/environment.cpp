#include "platform/environment.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#if __has_include(<sched.h>)
#include <sched.h>
#endif

#include "ztime/ztime.h"

namespace ztime {

std::atomic<int> env_change_count{0};
int run_number = 1;

namespace {

std::atomic<bool> environment_held{false};

// The first change request of the process moves the counter whatever it
// does, as a fresh environment's start-up would.
bool change_requested = false;

// "NAME=value" or "NAME": the name is copied out so that the host sees a
// plain variable name. Names longer than this are refused as the host would
// refuse a name it cannot store.
constexpr std::size_t NAME_MAX_LENGTH = 255;

}  // namespace

const char* getenv(const char* name) {
    if (name == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    return std::getenv(name);
}

zone_directory_variables read_zone_directory_variables() {
    return {std::getenv("TZDIR"), std::getenv("ZTDIR")};
}

void yield_processor() {
#if __has_include(<sched.h>)
    sched_yield();
#endif
}

void lock_environment() {
    while (environment_held.exchange(true, std::memory_order_acquire)) {
        while (environment_held.load(std::memory_order_relaxed)) yield_processor();
    }
}

void unlock_environment() { environment_held.store(false, std::memory_order_release); }

namespace {

int change_environment(const char* text) {
    if (!change_requested) {
        change_requested = true;
        ++env_change_count;
    }
    const char* equals = std::strchr(text, '=');
    std::size_t name_length = equals ? std::size_t(equals - text) : std::strlen(text);
    if (name_length == 0 || name_length > NAME_MAX_LENGTH) {
        errno = EINVAL;
        return -1;
    }
    char name[NAME_MAX_LENGTH + 1];
    std::memcpy(name, text, name_length);
    name[name_length] = '\0';

    const char* current = std::getenv(name);
    if (equals == nullptr) {
        if (current == nullptr) return 0;
        if (::unsetenv(name) != 0) return -1;
        ++env_change_count;
        return 0;
    }
    const char* value = equals + 1;
    if (current != nullptr && std::strcmp(current, value) == 0) return 0;
    if (::setenv(name, value, 1) != 0) {
        errno = ENOMEM;
        return -1;
    }
    ++env_change_count;
    return 0;
}

}  // namespace

int putenv(const char* text) {
    // Refused before the first-request count: a null text requests nothing.
    if (text == nullptr) {
        errno = EINVAL;
        return -1;
    }
    environment_lock_guard guard;
    return change_environment(text);
}

void start_new_run() { ++run_number; }

}  // namespace ztime

// Texts for scanner and parser tests.
#ifndef ZTIME_TESTS_SUPPORT_EXACT_TEXT_H
#define ZTIME_TESTS_SUPPORT_EXACT_TEXT_H

#include <cstring>
#include <memory>
#include <string>

namespace ztime::testing {

// The text in a heap buffer of exactly its size with the NUL, so that a
// scanner reading past the NUL reads past the allocation, where the
// sanitizers see it.
inline std::unique_ptr<char[]> exact_copy(const std::string& text) {
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace ztime::testing

#endif  // ZTIME_TESTS_SUPPORT_EXACT_TEXT_H

// The block passes' loops compiled for eight lanes (AVX2): taken where
// allowed_vector_path() is avx2, with the portable loops' answers.
#if defined(__GNUC__) && !defined(__clang__)
// The loops are written for the vectoriser, which -O2 runs only in its
// cheapest mode.
#pragma GCC optimize("tree-vectorize", "vect-cost-model=dynamic")
#endif

#include "batch/block_loops.h"

#if ZTIME_VECTOR_CODE

namespace ztime {

ZTIME_TARGET_AVX2 void fields_avx2(const time_t* instants, const std::uint32_t* lifted_offsets,
                                   const std::uint32_t* type_words, std::size_t count,
                                   block_words* words) {
    fields_loop(instants, lifted_offsets, type_words, count, words);
}

ZTIME_TARGET_AVX2 void digits_avx2(const block_words& words, std::size_t count,
                                   block_digits* digits) {
    digits_loop(words, count, digits);
}

}  // namespace ztime

#endif  // ZTIME_VECTOR_CODE

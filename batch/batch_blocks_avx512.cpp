// The block passes' loops compiled for sixteen lanes (AVX-512): taken where
// allowed_vector_path() is avx512 and a call does not go through the
// whole lanes (batch_lanes_avx512.cpp), with the portable loops' answers.
#if defined(__GNUC__) && !defined(__clang__)
// The loops are written for the vectoriser, which -O2 runs only in its
// cheapest mode.
#pragma GCC optimize("tree-vectorize", "vect-cost-model=dynamic")
#endif

#include "batch/block_loops.h"

#if ZTIME_VECTOR_CODE

namespace ztime {

ZTIME_TARGET_AVX512 void fields_avx512(const time_t* instants, const std::uint32_t* lifted_offsets,
                                       const std::uint32_t* type_words, std::size_t count,
                                       block_words* words) {
    fields_loop(instants, lifted_offsets, type_words, count, words);
}

ZTIME_TARGET_AVX512 void digits_avx512(const block_words& words, std::size_t count,
                                       block_digits* digits) {
    digits_loop(words, count, digits);
}

}  // namespace ztime

#endif  // ZTIME_VECTOR_CODE

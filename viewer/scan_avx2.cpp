// The chunk kernels with AVX2, 32 bytes at a time, with the bit instructions
// (POPCNT, BMI1/2) that every AVX2 processor has.
#include <immintrin.h>

#include "viewer/scan_isa.h"
#include "viewer/search_plan.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,popcnt,bmi,bmi2"))), apply_to = function)
#else
#pragma GCC target("avx2,popcnt,bmi,bmi2")
#endif
#define QOB_SCAN_POPCNT
#include "viewer/scan_chunks.h"

namespace viewer {

namespace {

struct avx2_ops {
    using vec = __m256i;
    static constexpr size_t bytes = 32;
    static vec splat(uint8_t b) { return _mm256_set1_epi8(static_cast<char>(b)); }
    static vec load(const uint8_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const vec*>(p));
    }
    static vec or_(vec a, vec b) { return _mm256_or_si256(a, b); }
    static uint32_t eq(vec a, vec b) {
        return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, b)));
    }
    static uint32_t eq2(vec a, vec b, vec c, vec d) {
        return static_cast<uint32_t>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(a, b), _mm256_cmpeq_epi8(c, d))));
    }
    static uint32_t high(vec a) { return static_cast<uint32_t>(_mm256_movemask_epi8(a)); }
    // lo <= a <= hi: a - lo, wrapped, no more than hi - lo.
    static uint32_t in_range(vec a, uint8_t lo, uint8_t hi) {
        const vec d = _mm256_sub_epi8(a, splat(lo));
        return static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(d, splat(hi - lo)), d)));
    }
};

} // namespace

const scan_kernels avx2_kernels = kernels_of<avx2_ops>();

} // namespace viewer
#if defined(__clang__)
#pragma clang attribute pop
#endif

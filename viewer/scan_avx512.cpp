// The chunk kernels with AVX-512BW, 64 bytes (one chunk) at a time, the
// comparisons giving bit masks directly. 64-bit program only: its chunks
// are 64 bytes.
#include <immintrin.h>

#include "viewer/scan_isa.h"
#include "viewer/search_plan.h"

#if UINTPTR_MAX > 0xFFFFFFFFu
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,popcnt,bmi,bmi2"))),          \
                             apply_to = function)
#else
#pragma GCC target("avx512f,avx512bw,popcnt,bmi,bmi2")
#endif
#define QOB_SCAN_POPCNT
#include "viewer/scan_chunks.h"

namespace viewer {

namespace {

struct avx512_ops {
    using vec = __m512i;
    static constexpr size_t bytes = 64;
    static vec splat(uint8_t b) { return _mm512_set1_epi8(static_cast<char>(b)); }
    static vec load(const uint8_t* p) { return _mm512_loadu_si512(p); }
    static vec or_(vec a, vec b) { return _mm512_or_si512(a, b); }
    static uint64_t eq(vec a, vec b) { return _mm512_cmpeq_epi8_mask(a, b); }
    static uint64_t eq2(vec a, vec b, vec c, vec d) {
        return _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(a, b), c, d);
    }
    static uint64_t high(vec a) { return _mm512_movepi8_mask(a); }
    static uint64_t in_range(vec a, uint8_t lo, uint8_t hi) {
        return _mm512_cmple_epu8_mask(_mm512_sub_epi8(a, splat(lo)), splat(hi - lo));
    }
};

} // namespace

const scan_kernels avx512_kernels = kernels_of<avx512_ops>();

} // namespace viewer
#if defined(__clang__)
#pragma clang attribute pop
#endif
#else
namespace viewer {
// Never chosen in a 32-bit program (see scan_isa_usable).
const scan_kernels avx512_kernels = {nullptr, nullptr, nullptr, nullptr, nullptr};
} // namespace viewer
#endif

// The chunk kernels with SSE2, 16 bytes at a time. The 64-bit program always
// has SSE2; the 32-bit one uses this file only when the processor has it.
#include <emmintrin.h>

#include "text/scan_isa.h"
#include "text/search_plan.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sse2"))), apply_to = function)
#else
#pragma GCC target("sse2")
#endif
#include "text/scan_chunks.h"

namespace engine {

namespace {

struct sse2_ops {
    using vec = __m128i;
    static constexpr size_t bytes = 16;
    static vec splat(uint8_t b) { return _mm_set1_epi8(static_cast<char>(b)); }
    static vec load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const vec*>(p)); }
    static vec or_(vec a, vec b) { return _mm_or_si128(a, b); }
    static uint32_t eq(vec a, vec b) {
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
    }
    static uint32_t eq2(vec a, vec b, vec c, vec d) {
        return static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(c, d))));
    }
    static constexpr bool gathers = false, shuffles = false, deposits = false, resolves = false;
    static uint32_t high(vec a) { return static_cast<uint32_t>(_mm_movemask_epi8(a)); }
    // lo <= a <= hi: a - lo, wrapped, no more than hi - lo.
    static uint32_t in_range(vec a, uint8_t lo, uint8_t hi) {
        const vec d = _mm_sub_epi8(a, splat(lo));
        return static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, splat(hi - lo)), d)));
    }
};

} // namespace

const scan_kernels sse2_kernels = kernels_of<sse2_ops>();

} // namespace engine
#if defined(__clang__)
#pragma clang attribute pop
#endif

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
    // (The masked forms: GCC 12 warns of the others' undefined start value.)
    static vec shl(vec a, unsigned n) { return _mm512_maskz_slli_epi32(0xFFFF, a, n); }
    static vec shr(vec a, unsigned n) { return _mm512_maskz_srli_epi32(0xFFFF, a, n); }
    // Sixteen bytes as 32-bit numbers.
    static vec words_of(const uint8_t* q) {
        return _mm512_maskz_cvtepu8_epi32(0xFFFF,
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)));
    }
    // u8_lookup: the entries of each 16 bytes' sequences in one gather.
    static constexpr bool gathers = true, shuffles = true, deposits = true;
    static constexpr int gather_from = 9; // fewer sequences: one at a time
    static uint64_t deposit(uint64_t bits, uint64_t mask) { return _pdep_u64(bits, mask); }
    // The bitwise and of two look-ups in 16-byte tables, by each byte's high
    // and low four bits.
    static vec lead_classes(vec a, const uint8_t* by_high, const uint8_t* by_low) {
        const vec f = _mm512_set1_epi8(0x0F);
        const vec hi = _mm512_maskz_broadcast_i32x4(
            0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(by_high)));
        const vec lo = _mm512_maskz_broadcast_i32x4(
            0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(by_low)));
        return _mm512_and_si512(
            _mm512_shuffle_epi8(hi, _mm512_and_si512(_mm512_maskz_srli_epi16(~0u, a, 4), f)),
            _mm512_shuffle_epi8(lo, _mm512_and_si512(a, f)));
    }
    static uint64_t test(vec a, uint8_t bits) { return _mm512_test_epi8_mask(a, splat(bits)); }
    static void table_bits(const uint8_t* at, uint64_t other, uint64_t three, const uint8_t* table,
                           uint64_t* low, uint64_t* high) {
        const __m512i m0f = _mm512_set1_epi32(0x0F), m1f = _mm512_set1_epi32(0x1F),
                      m3f = _mm512_set1_epi32(0x3F), one = _mm512_set1_epi32(1),
                      two = _mm512_set1_epi32(2);
        for (int j = 0; j < 4; ++j) {
            const __mmask16 o = static_cast<__mmask16>(other >> (16 * j));
            if (!o) continue;
            const __mmask16 t = static_cast<__mmask16>(three >> (16 * j));
            const uint8_t* p = at + 16 * j;
            const __m512i b0 = words_of(p), b1 = _mm512_and_si512(words_of(p + 1), m3f),
                          b2 = _mm512_and_si512(words_of(p + 2), m3f);
            const __m512i u3 = _mm512_or_si512(
                _mm512_or_si512(shl(_mm512_and_si512(b0, m0f), 12), shl(b1, 6)), b2);
            const __m512i u2 = _mm512_or_si512(shl(_mm512_and_si512(b0, m1f), 6), b1);
            const __m512i u = _mm512_mask_blend_epi32(t, u2, u3);
            // Sixteen entries to a 32-bit word of the table.
            const __m512i words =
                _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), o, shr(u, 4), table, 4);
            const __m512i c =
                _mm512_maskz_srlv_epi32(0xFFFF, words, shl(_mm512_and_si512(u, m0f), 1));
            *low |= uint64_t{_mm512_mask_test_epi32_mask(o, c, one)} << (16 * j);
            *high |= uint64_t{_mm512_mask_test_epi32_mask(o, c, two)} << (16 * j);
        }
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

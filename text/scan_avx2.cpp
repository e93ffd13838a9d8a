// The chunk kernels with AVX2, 32 bytes at a time, with the bit instructions
// (POPCNT, BMI1/2) that every AVX2 processor has.
#include <immintrin.h>

#include "text/scan_isa.h"
#include "text/search_plan.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,popcnt,bmi,bmi2"))), apply_to = function)
#else
#pragma GCC target("avx2,popcnt,bmi,bmi2")
#endif
#define QOB_SCAN_POPCNT
#include "text/scan_chunks.h"

namespace engine {

namespace {

// Supplies the vector operations that the chunk templates are written against; kernels_of turns
// them into the kernel table at the end. It holds no state. Most tests reduce a 32-byte vector to
// a 32-bit mask, bit i standing for the byte at offset i, which the templates shift into place in
// a chunk_mask. table_bits instead works through a whole chunk and ORs into the caller's masks.
struct avx2_ops {
    using vec = __m256i;
    static constexpr size_t bytes = 32;
    static vec splat(uint8_t b) {
        // The aligned load faults unless each row of splats starts on a 32-byte boundary.
        return _mm256_load_si256(reinterpret_cast<const vec*>(splats.rows[b]));
    }
    static vec load(const uint8_t* p) {
        // Must stay unaligned: find_chunks loads at the filter bytes' offsets, which can be
        // anything.
        return _mm256_loadu_si256(reinterpret_cast<const vec*>(p));
    }
    static vec or_(vec a, vec b) { return _mm256_or_si256(a, b); }
    static uint32_t eq(vec a, vec b) {
        // movemask returns an int, negative when byte 31 matches. Without the cast, widening to a
        // 64-bit chunk_mask would set the upper 32 bits too.
        return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, b)));
    }
    static uint32_t eq2(vec a, vec b, vec c, vec d) {
        return static_cast<uint32_t>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(a, b), _mm256_cmpeq_epi8(c, d))));
    }
    // All bits in the 32-bit lanes whose bit is set in `bits`.
    static vec lanes_of(unsigned bits, vec lanes) {
        // Comparing with `lanes` rather than zero drops bits above the eight lanes, so callers may
        // pass an unmasked shift. With bits 0x05, lanes 0 and 2 become all ones.
        return _mm256_cmpeq_epi32(
            _mm256_and_si256(_mm256_set1_epi32(static_cast<int>(bits)), lanes), lanes);
    }
    // Eight bytes as 32-bit numbers.
    static vec words_of(const uint8_t* q) {
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)));
    }
    // u8_lookup: the entries of each 8 bytes' sequences in one gather.
    static constexpr bool gathers = true, shuffles = true, deposits = false, resolves = false;
    static constexpr int gather_from = 9; // fewer sequences: one at a time
    // The bitwise and of two look-ups in 16-byte tables, by each byte's high
    // and low four bits.
    static vec lead_classes(vec a, const uint8_t* by_high, const uint8_t* by_low) {
        const vec f = splat(0x0F);
        const vec hi =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(by_high)));
        const vec lo =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(by_low)));
        // The 16-bit shift brings in bits of the neighbouring byte; the mask clears them, and also
        // bit 7, which would make the shuffle give zero. Byte 0xE2 yields by_high[14] & by_low[2].
        return _mm256_and_si256(
            _mm256_shuffle_epi8(hi, _mm256_and_si256(_mm256_srli_epi16(a, 4), f)),
            _mm256_shuffle_epi8(lo, _mm256_and_si256(a, f)));
    }
    // Bit third & 7 of byte (second & 3) * 8 + (third & 63) / 8 of the
    // 32-byte bitmaps (two look-up tables by the second byte's bit 1).
    static uint32_t bitmap_bits(vec second, vec third, const uint8_t* bitmaps) {
        const vec seven = splat(7);
        // Second 0x83 and third 0x95 give index 8 + 2 = 10; bit 1 of the second byte picks the
        // upper table, so bitmap byte 26 is read, and then its bit 5.
        const vec index = _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(second, splat(1)), 3),
                                          _mm256_and_si256(_mm256_srli_epi16(third, 3), seven));
        const vec low =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bitmaps)));
        const vec high = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bitmaps + 16)));
        // Bit 1 of the second byte moved to the top, where blendv looks.
        const vec byte =
            _mm256_blendv_epi8(_mm256_shuffle_epi8(low, index), _mm256_shuffle_epi8(high, index),
                               _mm256_slli_epi16(second, 6));
        // 1 << (third & 7) by look-up, as AVX2 has no per-byte variable shift.
        const vec bit = _mm256_shuffle_epi8(_mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0,
                                                             0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64,
                                                             -128, 0, 0, 0, 0, 0, 0, 0, 0),
                                            _mm256_and_si256(third, seven));
        return ~static_cast<uint32_t>(_mm256_movemask_epi8(
            _mm256_cmpeq_epi8(_mm256_and_si256(byte, bit), _mm256_setzero_si256())));
    }
    static uint32_t test(vec a, uint8_t bits) {
        return ~static_cast<uint32_t>(_mm256_movemask_epi8(
            _mm256_cmpeq_epi8(_mm256_and_si256(a, splat(bits)), _mm256_setzero_si256())));
    }
    // Bits of `other` mark where sequences begin. Reads up to three bytes past the chunk, which
    // must be readable, and only adds bits to *low and *high, so the caller sets their start
    // value.
    static void table_bits(const uint8_t* at, chunk_mask other, chunk_mask three, chunk_mask four,
                           const uint8_t* table, chunk_mask* low, chunk_mask* high) {
        const vec m3f = _mm256_set1_epi32(0x3F);
        const vec lanes = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
        for (size_t j = 0; j < chunk_bytes / 8; ++j) {
            const unsigned o = static_cast<unsigned>(other >> (8 * j)) & 0xFF;
            if (!o) continue;
            const uint8_t* p = at + 8 * j;
            // Lane i holds the bytes at p + i and after it. b0 stays unmasked because each
            // sequence length keeps a different number of lead bits.
            const vec b0 = words_of(p), b1 = _mm256_and_si256(words_of(p + 1), m3f),
                      b2 = _mm256_and_si256(words_of(p + 2), m3f),
                      b3 = _mm256_and_si256(words_of(p + 3), m3f);
            const vec u2 = _mm256_or_si256(
                _mm256_slli_epi32(_mm256_and_si256(b0, _mm256_set1_epi32(0x1F)), 6), b1);
            // E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
            const vec u3 = _mm256_or_si256(
                _mm256_or_si256(
                    _mm256_slli_epi32(_mm256_and_si256(b0, _mm256_set1_epi32(0x0F)), 12),
                    _mm256_slli_epi32(b1, 6)),
                b2);
            const vec u4 = _mm256_or_si256(
                _mm256_or_si256(
                    _mm256_slli_epi32(_mm256_and_si256(b0, _mm256_set1_epi32(0x07)), 18),
                    _mm256_slli_epi32(b1, 12)),
                _mm256_or_si256(_mm256_slli_epi32(b2, 6), b3));
            // All three readings are computed and one is picked per lane. Lanes that begin no
            // sequence hold meaningless numbers; the gather's mask keeps them from reading the
            // table.
            const vec u = _mm256_blendv_epi8(
                _mm256_blendv_epi8(u2, u3,
                                   lanes_of(static_cast<unsigned>(three >> (8 * j)), lanes)),
                u4, lanes_of(static_cast<unsigned>(four >> (8 * j)), lanes));
            // Sixteen entries to a 32-bit word of the table.
            const vec words = _mm256_mask_i32gather_epi32(
                _mm256_setzero_si256(), reinterpret_cast<const int*>(table),
                _mm256_srli_epi32(u, 4), lanes_of(o, lanes), 4);
            // Two bits per entry: 0x20AC is in word 0x20A, and 12 * 2 = 24 shifts its entry down
            // to bits 0 and 1.
            const vec c = _mm256_srlv_epi32(
                words, _mm256_slli_epi32(_mm256_and_si256(u, _mm256_set1_epi32(0x0F)), 1));
            // movemask_ps collects sign bits, so entry bit 0 is shifted up by 31, and bit 1 below
            // by 30.
            const unsigned lo = static_cast<unsigned>(
                _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_slli_epi32(c, 31))));
            const unsigned hi = static_cast<unsigned>(
                _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_slli_epi32(c, 30))));
            *low |= chunk_mask(lo & o) << (8 * j);
            *high |= chunk_mask(hi & o) << (8 * j);
        }
    }
    static uint32_t high(vec a) { return static_cast<uint32_t>(_mm256_movemask_epi8(a)); }
    // lo <= a <= hi: a - lo, wrapped, no more than hi - lo.
    static uint32_t in_range(vec a, uint8_t lo, uint8_t hi) {
        // AVX2 has no unsigned byte comparison, so min(d, hi - lo) == d stands in. For 0x80 to
        // 0xBF, 0x7F wraps to 0xFF and fails against 0x3F. Needs lo <= hi.
        const vec d = _mm256_sub_epi8(a, splat(lo));
        return static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(d, splat(hi - lo)), d)));
    }
};

} // namespace

// A constant expression of function pointers, so no AVX2 instruction runs merely to fill it;
// calling through it needs a processor that has them.
const scan_kernels avx2_kernels = kernels_of<avx2_ops>();

} // namespace engine
#if defined(__clang__)
#pragma clang attribute pop
#endif

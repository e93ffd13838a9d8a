// The chunk kernels with AVX-512BW, 64 bytes (one chunk) at a time, the
// comparisons giving bit masks directly. 64-bit program only: its chunks
// are 64 bytes. scan_avx512_vbmi.cpp builds this file again for processors
// with the byte permutes (AVX512-VBMI), whose UTF-8 kernels take each
// character's cells from tables in registers (QOB_SCAN_VBMI).
#include <immintrin.h>

#include "text/scan_isa.h"
#include "text/search_plan.h"

#if UINTPTR_MAX > 0xFFFFFFFFu
#if defined(__clang__) && defined(QOB_SCAN_VBMI)
#pragma clang attribute push(                                                                      \
    __attribute__((target("avx512f,avx512bw,avx512vbmi,popcnt,bmi,bmi2"))), apply_to = function)
#elif defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,popcnt,bmi,bmi2"))),          \
                             apply_to = function)
#elif defined(QOB_SCAN_VBMI)
#pragma GCC target("avx512f,avx512bw,avx512vbmi,popcnt,bmi,bmi2")
#else
#pragma GCC target("avx512f,avx512bw,popcnt,bmi,bmi2")
#endif
#define QOB_SCAN_POPCNT
#include "text/scan_chunks.h"

namespace engine {

namespace {

// (Masked forms of shifts and widening: GCC 12 warns of the others'
// undefined start value.)

// Newer processors of the class (AVX512-VBMI2) pack the sequences first, so
// that one gather takes up to 16 of them wherever they are in the chunk.
const bool packs = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512vbmi2") != 0;
}();

__m512i shl(__m512i a, unsigned n) {
    return _mm512_maskz_slli_epi32(0xFFFF, a, n);
}

// The code points of 16 sequences from their first four bytes as 32-bit
// numbers: of 3 bytes where `three` has a bit, of 4 where `four` has, else
// of 2.
__m512i code_points(__m512i b0, __m512i b1, __m512i b2, __m512i b3, __mmask16 three,
                    __mmask16 four) {
    const __m512i m3f = _mm512_set1_epi32(0x3F);
    b1 = _mm512_and_si512(b1, m3f);
    b2 = _mm512_and_si512(b2, m3f);
    b3 = _mm512_and_si512(b3, m3f);
    const __m512i u2 = _mm512_or_si512(shl(_mm512_and_si512(b0, _mm512_set1_epi32(0x1F)), 6), b1);
    const __m512i u3 = _mm512_or_si512(
        _mm512_or_si512(shl(_mm512_and_si512(b0, _mm512_set1_epi32(0x0F)), 12), shl(b1, 6)), b2);
    const __m512i u4 = _mm512_or_si512(
        _mm512_or_si512(shl(_mm512_and_si512(b0, _mm512_set1_epi32(0x07)), 18), shl(b1, 12)),
        _mm512_or_si512(shl(b2, 6), b3));
    return _mm512_mask_blend_epi32(four, _mm512_mask_blend_epi32(three, u2, u3), u4);
}

// Bits 0 and 1 of the table's entries (16 to a 32-bit word) of the code
// points u, in the lanes of o.
void entry_bits(__m512i u, __mmask16 o, const uint8_t* table, __mmask16* low, __mmask16* high) {
    const __m512i words = _mm512_mask_i32gather_epi32(
        _mm512_setzero_si512(), o, _mm512_maskz_srli_epi32(0xFFFF, u, 4), table, 4);
    const __m512i c = _mm512_maskz_srlv_epi32(
        0xFFFF, words,
        _mm512_maskz_slli_epi32(0xFFFF, _mm512_and_si512(u, _mm512_set1_epi32(0x0F)), 1));
    *low = _mm512_mask_test_epi32_mask(o, c, _mm512_set1_epi32(1));
    *high = _mm512_mask_test_epi32_mask(o, c, _mm512_set1_epi32(2));
}

// Sixteen bytes from p as 32-bit numbers.
__m512i words_of(const uint8_t* p) {
    return _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

__attribute__((target("avx512f,avx512bw,avx512vbmi2,popcnt,bmi,bmi2"))) void
packed_table_bits(const uint8_t* at, uint64_t other, uint64_t three, uint64_t four,
                  const uint8_t* table, uint64_t* low, uint64_t* high) {
    alignas(64) uint8_t packed[4][64];
    for (int i = 0; i < 4; ++i)
        _mm512_store_si512(packed[i],
                           _mm512_maskz_compress_epi8(other, _mm512_loadu_si512(at + i)));
    const uint64_t t = _pext_u64(three, other), f = _pext_u64(four, other);
    const int n = __builtin_popcountll(other);
    uint64_t lo = 0, hi = 0;
    for (int g = 0; g * 16 < n; ++g) {
        const __mmask16 o =
            static_cast<__mmask16>(n - 16 * g >= 16 ? 0xFFFF : (1u << (n - 16 * g)) - 1);
        const __m512i u = code_points(words_of(packed[0] + 16 * g), words_of(packed[1] + 16 * g),
                                      words_of(packed[2] + 16 * g), words_of(packed[3] + 16 * g),
                                      static_cast<__mmask16>(t >> (16 * g)),
                                      static_cast<__mmask16>(f >> (16 * g)));
        __mmask16 l, h;
        entry_bits(u, o, table, &l, &h);
        lo |= uint64_t{l} << (16 * g);
        hi |= uint64_t{h} << (16 * g);
    }
    *low |= _pdep_u64(lo, other);
    *high |= _pdep_u64(hi, other);
}

struct avx512_ops {
    using vec = __m512i;
    static constexpr size_t bytes = 64;
    static vec splat(uint8_t b) { return _mm512_load_si512(splats.rows[b]); }
    static vec load(const uint8_t* p) { return _mm512_loadu_si512(p); }
    static vec or_(vec a, vec b) { return _mm512_or_si512(a, b); }
    static uint64_t eq(vec a, vec b) { return _mm512_cmpeq_epi8_mask(a, b); }
    static uint64_t eq2(vec a, vec b, vec c, vec d) {
        return _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(a, b), c, d);
    }
    // A 16-byte table in each 128-bit lane, for the byte shuffle.
    static vec table16(const uint8_t* t) {
        return _mm512_maskz_broadcast_i32x4(0xFFFF,
                                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(t)));
    }
    // u8_lookup: the entries of each 16 bytes' sequences in one gather.
    static constexpr bool gathers = true, shuffles = true, deposits = true;
    static constexpr int gather_from = 9; // fewer sequences: one at a time
    static uint64_t deposit(uint64_t bits, uint64_t mask) { return _pdep_u64(bits, mask); }
    // The bitwise and of two look-ups in 16-byte tables, by each byte's high
    // and low four bits.
    static vec lead_classes(vec a, const uint8_t* by_high, const uint8_t* by_low) {
        const vec f = _mm512_set1_epi8(0x0F);
        const vec hi = table16(by_high), lo = table16(by_low);
        return _mm512_and_si512(
            _mm512_shuffle_epi8(hi, _mm512_and_si512(_mm512_maskz_srli_epi16(~0u, a, 4), f)),
            _mm512_shuffle_epi8(lo, _mm512_and_si512(a, f)));
    }
    static uint64_t test(vec a, uint8_t bits) { return _mm512_test_epi8_mask(a, splat(bits)); }
    // Bit third & 7 of byte (second & 3) * 8 + (third & 63) / 8 of the
    // 32-byte bitmaps (two look-up tables by the second byte's bit 1).
    static uint64_t bitmap_bits(vec second, vec third, const uint8_t* bitmaps) {
        const vec seven = splat(7);
        const vec index =
            _mm512_or_si512(_mm512_maskz_slli_epi16(~0u, _mm512_and_si512(second, splat(1)), 3),
                            _mm512_and_si512(_mm512_maskz_srli_epi16(~0u, third, 3), seven));
        const vec byte =
            _mm512_mask_blend_epi8(test(second, 2), _mm512_shuffle_epi8(table16(bitmaps), index),
                                   _mm512_shuffle_epi8(table16(bitmaps + 16), index));
        const vec bit =
            _mm512_shuffle_epi8(_mm512_set4_epi32(0, 0, static_cast<int>(0x80402010u), 0x08040201),
                                _mm512_and_si512(third, seven));
        return _mm512_test_epi8_mask(byte, bit);
    }
    static void table_bits(const uint8_t* at, uint64_t other, uint64_t three, uint64_t four,
                           const uint8_t* table, uint64_t* low, uint64_t* high) {
        if (packs) {
            packed_table_bits(at, other, three, four, table, low, high);
            return;
        }
        for (int j = 0; j < 4; ++j) {
            const __mmask16 o = static_cast<__mmask16>(other >> (16 * j));
            if (!o) continue;
            const uint8_t* p = at + 16 * j;
            const __m512i u =
                code_points(words_of(p), words_of(p + 1), words_of(p + 2), words_of(p + 3),
                            static_cast<__mmask16>(three >> (16 * j)),
                            static_cast<__mmask16>(four >> (16 * j)));
            __mmask16 l, h;
            entry_bits(u, o, table, &l, &h);
            *low |= uint64_t{l} << (16 * j);
            *high |= uint64_t{h} << (16 * j);
        }
    }
    static uint64_t high(vec a) { return _mm512_movepi8_mask(a); }
    static uint64_t in_range(vec a, uint8_t lo, uint8_t hi) {
        return _mm512_cmple_epu8_mask(_mm512_sub_epi8(a, splat(lo)), splat(hi - lo));
    }
#ifdef QOB_SCAN_VBMI
    static constexpr bool resolves = true;
    static vec srl(vec a, unsigned n) {
        return _mm512_maskz_srli_epi16(~0u, a, n);
    }
    static vec sll(vec a, unsigned n) {
        return _mm512_maskz_slli_epi16(~0u, a, n);
    }
    static vec and_(vec a, uint8_t b) {
        return _mm512_and_si512(a, splat(b));
    }
    static vec table(const uint8_t* t) {
        return _mm512_load_si512(t);
    }
    // Byte n (7 bits) of the 128-byte table t.
    static vec look128(const uint8_t* t, vec n) {
        return _mm512_permutex2var_epi8(table(t), n, table(t + 64));
    }
    // Byte n of the 256-byte table t: the half by bit 7.
    static vec look256(const uint8_t* t, vec n) {
        return _mm512_mask_blend_epi8(_mm512_movepi8_mask(n), look128(t, n), look128(t + 128, n));
    }
    // Byte (x & 31) * 8 + (y & 63) / 8 of the bit planes `planes`, for a
    // slot (or a 2-byte lead's low five bits) x and a last byte y.
    static vec plane_byte(const uint8_t* planes, vec x, vec y) {
        return look256(planes, _mm512_or_si512(sll(and_(x, 31), 3), and_(srl(y, 3), 7)));
    }
    // The bit of each byte of `planes` that x & 7 names.
    static uint64_t bit_set(vec planes, vec x) {
        const vec bit = _mm512_shuffle_epi8(
            _mm512_set4_epi32(0, 0, static_cast<int>(0x80402010u), 0x08040201), and_(x, 7));
        return _mm512_test_epi8_mask(planes, bit);
    }

    // Leads (C0 and above) whose next byte is no second byte of theirs:
    // C0, C1 and F5-FF have none; E0, ED, F0 and F4 narrow the range.
    struct second_range {
        uint8_t lo[64], hi[64];
        constexpr second_range() : lo(), hi() {
            for (int lead = 0xC0; lead < 0x100; ++lead) {
                const int i = lead & 63;
                const bool none = lead < 0xC2 || lead > 0xF4;
                lo[i] = none ? 0xFF : lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
                hi[i] = none ? 0x00 : lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
            }
        }
    };
    static uint64_t bad_seconds(vec v0, vec v1, uint64_t leads) {
        alignas(64) static constexpr second_range r{};
        const vec lo = _mm512_maskz_permutexvar_epi8(~0ull, v0, table(r.lo));
        const vec hi = _mm512_maskz_permutexvar_epi8(~0ull, v0, table(r.hi));
        return leads & (_mm512_cmplt_epu8_mask(v1, lo) | _mm512_cmpgt_epu8_mask(v1, hi));
    }
    // utf8_lead_entries of each byte (of use where it is a first byte).
    static vec lead_entries(vec v0) {
        return _mm512_maskz_permutexvar_epi8(~0ull, v0, table(utf8_lead_entries));
    }

    // Bits 0 and 1 of the cell entries (utf8_rule.h) of the valid sequences
    // that begin at the lead bits, from the tables; *open: the leads the
    // tables do not settle (their bits are left clear).
    __attribute__((always_inline)) static void resolve(const uint8_t* at, vec v0, vec by_lead,
                                                       uint64_t lead2, uint64_t lead3,
                                                       uint64_t lead4, uint64_t* low,
                                                       uint64_t* high, uint64_t* open) {
        const vec v1 = load(at + 1);
        // Each length's tables only where the chunk has characters of that
        // length: the branches follow the script, which seldom changes
        // within a chunk, and the look-ups cost more than a branch missed
        // now and then.
        *low = *high = *open = 0;
        if (lead2) { // every one from its bit planes
            *low = lead2 & bit_set(plane_byte(utf8_two_planes[0], v0, v1), v1);
            *high = lead2 & bit_set(plane_byte(utf8_two_planes[1], v0, v1), v1);
        }
        if (!(lead3 | lead4)) return;
        const vec v2 = load(at + 2);
        // 3 bytes: by the first byte (by_lead: lead_entries), then by the
        // first two where it says so.
        const uint64_t pairs = lead3 & test(by_lead, utf8_by_pair);
        const vec by_pair = _mm512_mask_blend_epi8(
            eq(v0, splat(0xEF)),
            look128(utf8_pair_entries[0], _mm512_or_si512(sll(and_(v0, 1), 6), and_(v1, 63))),
            _mm512_maskz_permutexvar_epi8(~0ull, v1, table(utf8_pair_entries[2])));
        const vec entry = _mm512_mask_blend_epi8(pairs, by_lead, by_pair);
        const uint64_t settled = lead3 & test(entry, utf8_settled);
        const uint64_t slotted = pairs & test(by_pair, utf8_slotted);
        for (int b = 0; b < 2; ++b) {
            const uint64_t bits =
                (settled & test(entry, static_cast<uint8_t>(1 << b))) |
                (slotted & bit_set(plane_byte(utf8_slot_planes[b], by_pair, v2), v2));
            *(b ? high : low) |= bits;
        }
        *open = lead3 & ~settled & ~slotted;
        if (!lead4) return;
        // 4 bytes: U+1F000-U+1FFFF (F0 9F) by the third byte, the rest
        // looked up.
        const vec v3 = load(at + 3);
        const uint64_t plane1 = lead4 & eq(v0, splat(0xF0)) & eq(v1, splat(0x9F));
        const vec by_block = _mm512_maskz_permutexvar_epi8(~0ull, v2, table(utf8_emoji_blocks));
        const uint64_t block_settled = plane1 & test(by_block, utf8_settled);
        const uint64_t block_slotted = plane1 & test(by_block, utf8_slotted);
        for (int b = 0; b < 2; ++b) {
            const uint64_t bits =
                (block_settled & test(by_block, static_cast<uint8_t>(1 << b))) |
                (block_slotted & bit_set(plane_byte(utf8_emoji_planes[b], by_block, v3), v3));
            *(b ? high : low) |= bits;
        }
        *open |= lead4 & ~block_settled & ~block_slotted;
    }
#else
    static constexpr bool resolves = false;
#endif
};

} // namespace

#ifdef QOB_SCAN_VBMI
const scan_kernels avx512_vbmi_kernels = kernels_of<avx512_ops>();
#else
const scan_kernels avx512_kernels = kernels_of<avx512_ops>();
#endif

} // namespace engine
#if defined(__clang__)
#pragma clang attribute pop
#endif
#else
namespace engine {
// Never chosen in a 32-bit program (see scan_isa_usable).
#ifdef QOB_SCAN_VBMI
const scan_kernels avx512_vbmi_kernels = {nullptr, nullptr, nullptr, nullptr, nullptr};
#else
const scan_kernels avx512_kernels = {nullptr, nullptr, nullptr, nullptr, nullptr};
#endif
} // namespace engine
#endif

// The chunk kernels on 32-bit words (four bytes at a time, no vector unit),
// for processors of the 80386 class.
#include <cstring>

#include "text/scan_chunks.h"

namespace engine {

namespace {

// A "vector" of four bytes in a 32-bit word, byte 0 lowest (x86 order).
struct word_ops {
    using vec = uint32_t;
    static constexpr size_t bytes = 4;
    static vec splat(uint8_t b) { return 0x01010101u * b; }
    static vec load(const uint8_t* p) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    static vec or_(vec a, vec b) { return a | b; }
    // The high bit of each zero byte of x; exact, as no carry crosses bytes.
    static uint32_t zero_bytes(uint32_t x) {
        return ~(((x & 0x7F7F7F7Fu) + 0x7F7F7F7Fu) | x | 0x7F7F7F7Fu);
    }
    // Bits 7, 15, 23, 31 moved to bits 0..3 by one multiplication (the
    // partial products land on distinct bits, so nothing carries).
    static uint32_t gather(uint32_t high) { return ((high >> 7) * 0x00204081u) >> 21 & 0xF; }
    static uint32_t eq(vec a, vec b) { return gather(zero_bytes(a ^ b)); }
    static uint32_t eq2(vec a, vec b, vec c, vec d) {
        return gather(zero_bytes((a ^ b) | (c ^ d)));
    }
    static constexpr bool gathers = false, shuffles = false, deposits = false, resolves = false;
    static uint32_t high(vec a) { return gather(a & 0x80808080u); }
    static uint32_t in_range(vec a, uint8_t lo, uint8_t hi) {
        uint32_t m = 0;
        for (int i = 0; i < 4; ++i) {
            const uint8_t b = static_cast<uint8_t>(a >> (8 * i));
            m |= static_cast<uint32_t>(b >= lo && b <= hi) << i;
        }
        return m;
    }
};

} // namespace

const scan_kernels portable_kernels = kernels_of<word_ops>();

} // namespace engine

// The UTF-8 text mode's rule over whole chunks, written once for any vector
// type V; scan_chunks.h includes it, and everything here has internal linkage
// for the same reason as there. A chunk begins at a character and takes the
// characters that begin in it (the last may end up to 3 bytes past it). Its
// masks give each character's cells from its first byte where all sequences
// that begin with that byte take the same cells (utf8_rule.h lists them),
// from bitmaps by the first two bytes for kana and CJK punctuation (E3) and
// for Hebrew and Arabic (D6-D9); the others look their cells up by code
// point. A chunk with a byte that is no part of a valid sequence goes
// character by character. Few branches depend on the text: in text of mixed
// scripts a mispredicted one costs as much as a chunk's instructions.
//
// V provides, besides what scan_chunks.h asks: high(v) -> mask of the bytes
// 0x80 and above; in_range(v, lo, hi) -> mask of the bytes lo to hi;
// shuffles, and when true lead_classes(v) (u8_classify) and test(v, bits) ->
// mask of the bytes with any of the bits, and bitmap_bits (utf8_e3_bitmaps,
// utf8_two_bitmaps); gathers, and when true table_bits and gather_from
// (u8_lookup); deposits, and when true deposit(bits, mask) (select_bit,
// u8_run); resolves, and when true lead_entries(v0), bad_seconds(v0, v1,
// leads) and resolve (u8_resolved), which take the cells of nearly every
// character from tables in registers in place of the masks by first byte and
// the look-ups: every one of 2 bytes, those of 3 by their first byte or first
// two, U+1F000 to U+1FFFF by their third.
#pragma once

#include <algorithm>

#include "platform/char_class.h"
#include "text/scan_isa.h"
#include "text/utf8_rule.h"

namespace engine {

namespace {

using wide_int = std::make_signed<chunk_mask>::type;

// The k-th (from 0) set bit of m; m has more than k.
template <class V> inline int select_bit(chunk_mask m, int k) {
    if constexpr (V::deposits) {
        return low_zeros(static_cast<chunk_mask>(V::deposit(chunk_mask(1) << k, m)));
    } else {
        // Halving by counts, without branches (some processors run the
        // bit-deposit instruction slowly).
        int at = 0;
        for (int half = static_cast<int>(chunk_bytes) / 2; half > 0; half /= 2) {
            const chunk_mask low = m & ((chunk_mask(1) << half) - 1);
            const int n = pop_count(low);
            const int up = -static_cast<int>(k >= n); // all bits when the bit is higher
            const chunk_mask up_mask = static_cast<chunk_mask>(static_cast<wide_int>(up));
            k -= n & up;
            m = (m >> half & up_mask) | (low & ~up_mask);
            at += half & up;
        }
        return at;
    }
}

// A run of cells with no TAB or LF: `cells` one bit per cell (a wide
// character's two on its first two bytes), `wide` the first bytes of wide
// characters, `extra` the cells of a wide character whose second byte lies
// past the chunk. A run of a chunk has fewer cells than the width: it wraps
// at most once. The cell that would take the row's last column decides: the
// first half of a wide character moves to the next row with it.
template <class V>
__attribute__((always_inline)) inline line_state u8_run(line_state s, int width, chunk_mask cells,
                                                        chunk_mask wide, int extra) {
    const int n = pop_count(cells);
    const int total = s.column + n + extra;
    const int k = width - 1 - s.column;
    if constexpr (V::deposits) {
        // Without a branch: whether the run wraps follows the text.
        const chunk_mask last_cell = V::deposit(chunk_mask(k < n) << (k & 63), cells);
        const int wraps = total >= width;
        s.breaks += wraps;
        s.column = total - (width & -wraps) + (wraps & static_cast<int>((wide & last_cell) != 0));
        return s;
    }
    if (total < width) {
        s.column = total;
        return s;
    }
    const int early = k < n ? static_cast<int>(wide >> select_bit<V>(cells, k) & 1) : 0;
    ++s.breaks;
    s.column = total - width + early;
    return s;
}

// The rule over a chunk's cells, split at its TABs and LFs. Without TABs,
// only the run before the first LF can wrap (the others start at column 0
// and hold fewer cells than the width), and the column is what follows the
// last LF.
template <class V>
__attribute__((always_inline)) inline line_state u8_runs(line_state s, int width, chunk_mask lf,
                                                         chunk_mask tab, chunk_mask cells,
                                                         chunk_mask wide, int extra) {
    if (!tab) {
        const chunk_mask first = ~lf & (lf - 1); // all bits without an LF
        s = u8_run<V>(s, width, cells & first, wide & first, lf ? 0 : extra);
        const chunk_mask after_last = ~chunk_mask(0) << high_bit(lf | 1) << 1;
        const int last = pop_count(cells & after_last) + extra;
        s.breaks += pop_count(lf);
        s.column = lf ? last : s.column;
        return s;
    }
    for (chunk_mask ends = lf | tab; ends; ends &= ends - 1) {
        const int e = low_zeros(ends);
        const chunk_mask run = below(e);
        s = u8_run<V>(s, width, cells & run, wide & run, 0);
        cells &= ~run;
        wide &= ~run;
        if (lf >> e & 1) {
            ++s.breaks;
            s.column = 0;
        } else {
            s.column += 8 - (s.column & 7);
            if (s.column >= width) ++s.breaks, s.column = 0;
        }
    }
    return u8_run<V>(s, width, cells, wide, extra);
}

// The entry of the compact table (utf8_rule.h) of any code point.
inline int u8_cells_of(char32_t u) {
    if (u < utf8_cell_table_end) return utf8_cell_table[u >> 2] >> (2 * (u & 3)) & 3;
    switch (static_cast<dos::char_class>(
        dos::char_class_blocks[dos::char_class_index[u >> 7]][u & 127])) {
    case dos::char_class::invisible:
        return utf8_invisible;
    case dos::char_class::mark:
        return utf8_mark;
    case dos::char_class::wide:
        return 2;
    default:
        return 1;
    }
}

// Bits of the chunk for which op(vector) sets bits.
template <class V, class Op> inline chunk_mask u8_bits(const typename V::vec* v, Op op) {
    chunk_mask m = 0;
    for (size_t j = 0; j < chunk_bytes / V::bytes; ++j) m |= chunk_mask(op(v[j])) << (j * V::bytes);
    return m;
}

// What a chunk's bytes from 0x80 up are.
struct u8_bytes {
    chunk_mask cont;       // 0x80-0xBF
    chunk_mask lead3;      // E0-EF
    chunk_mask lead4;      // F0-F4
    chunk_mask bad;        // C0, C1, F5-FF: in no valid sequence
    chunk_mask narrow;     // leads whose sequences all take one cell
    chunk_mask wide;       // leads whose sequences all take two
    chunk_mask bad_second; // second bytes that E0, ED, F0 or F4 before them forbid
    chunk_mask narrowing;  // E0, ED, F0 and F4, whose second byte that is
    chunk_mask plane1;     // F0 followed by 90-9F: U+10000-U+1FFFF (emoji)
    chunk_mask marks;      // leads of marks known without a look-up
};

// The classes of the lead bytes as the bitwise and of two look-ups, by the
// high and by the low four bits: a bit per high half-byte and set of low
// ones. utf8_uniform_leads is the list the sets come from.
enum : uint8_t {
    c_bad = 0x01,    // C0 C1
    c_narrow = 0x02, // C2-CB CE CF
    d_narrow = 0x04, // D0 D1 D3-D5 DA
    e_narrow = 0x08, // EE
    e_wide = 0x10,   // E4-E9 EB EC
    f_lead = 0x40,   // F0-F4
    f_bad = 0x80,    // F5-FF
};
constexpr uint8_t u8_by_high[16] = {0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    c_bad | c_narrow,
                                    d_narrow,
                                    e_narrow | e_wide,
                                    f_lead | f_bad};
// Built from the lists, so that they cannot disagree.
struct u8_low_table {
    uint8_t t[16] = {};
    constexpr u8_low_table() {
        for (int lead = 0xC0; lead < 0x100; ++lead) {
            const int high = lead >> 4, low = lead & 15;
            uint8_t bits = 0;
            if (lead < 0xC2) bits |= c_bad;
            if (lead >= 0xF0) bits |= lead <= 0xF4 ? f_lead : f_bad;
            for (const utf8_uniform_lead& u : utf8_uniform_leads)
                if (u.lead == lead)
                    bits |= u.cells == 2  ? e_wide
                            : high == 0xC ? c_narrow
                            : high == 0xD ? d_narrow
                                          : e_narrow;
            t[low] |= bits & u8_by_high[high];
        }
    }
};
constexpr u8_low_table u8_by_low{};

template <class V>
__attribute__((always_inline)) inline u8_bytes
u8_classify(const uint8_t* at, const typename V::vec* v, chunk_mask inside, chunk_mask high) {
    u8_bytes b;
    b.marks = 0;
    auto range = [&](uint8_t lo, uint8_t hi) {
        return inside & u8_bits<V>(v, [&](typename V::vec x) { return V::in_range(x, lo, hi); });
    };
    auto equal = [&](uint8_t c) {
        const typename V::vec want = V::splat(c);
        return inside & u8_bits<V>(v, [&](typename V::vec x) { return V::eq(x, want); });
    };
    b.cont = range(0x80, 0xBF);
    b.lead3 = range(0xE0, 0xEF);
    if constexpr (V::shuffles) {
        typename V::vec c[chunk_bytes / V::bytes];
        for (size_t j = 0; j < chunk_bytes / V::bytes; ++j)
            c[j] = V::lead_classes(v[j], u8_by_high, u8_by_low.t);
        auto test = [&](uint8_t bits) {
            return high & u8_bits<V>(c, [&](typename V::vec x) { return V::test(x, bits); });
        };
        b.bad = test(c_bad | f_bad);
        b.lead4 = test(f_lead);
        b.narrow = test(c_narrow | d_narrow | e_narrow);
        b.wide = test(e_wide);
        // E3 (U+3000-U+3FFF: CJK symbols, kana, ...), common in Japanese and
        // Chinese: wide from U+3400; in the first 256 a bitmap names the few
        // that are not (utf8_e3_bitmaps); the rest is looked up.
        const chunk_mask e3 = equal(0xE3);
        if (e3) {
            typename V::vec second[chunk_bytes / V::bytes], third[chunk_bytes / V::bytes];
            for (size_t j = 0; j < chunk_bytes / V::bytes; ++j) {
                second[j] = V::load(at + j * V::bytes + 1);
                third[j] = V::load(at + j * V::bytes + 2);
            }
            const chunk_mask late =
                u8_bits<V>(second, [](typename V::vec x) { return V::in_range(x, 0x90, 0xBF); });
            const chunk_mask first_four =
                u8_bits<V>(second, [](typename V::vec x) { return V::in_range(x, 0x80, 0x83); });
            chunk_mask named = 0;
            for (size_t j = 0; j < chunk_bytes / V::bytes; ++j)
                named |= chunk_mask(V::bitmap_bits(second[j], third[j], utf8_e3_bitmaps))
                         << (j * V::bytes);
            b.wide |= e3 & (late | (first_four & ~named));
        }
        // D6-D9 (Hebrew, Arabic): one cell but where a bitmap names the code
        // point, a mark where a second one does too (utf8_two_bitmaps).
        const chunk_mask hebrew_arabic = range(0xD6, 0xD9);
        if (hebrew_arabic) {
            typename V::vec second[chunk_bytes / V::bytes];
            for (size_t j = 0; j < chunk_bytes / V::bytes; ++j)
                second[j] = V::load(at + j * V::bytes + 1);
            chunk_mask other = 0, mark = 0;
            for (size_t j = 0; j < chunk_bytes / V::bytes; ++j) {
                other |= chunk_mask(V::bitmap_bits(v[j], second[j], utf8_two_bitmaps[0]))
                         << (j * V::bytes);
                mark |= chunk_mask(V::bitmap_bits(v[j], second[j], utf8_two_bitmaps[1]))
                        << (j * V::bytes);
            }
            b.narrow |= hebrew_arabic & ~other;
            b.marks = hebrew_arabic & other & mark;
        }
    } else {
        b.bad = range(0xC0, 0xC1) | range(0xF5, 0xFF);
        b.lead4 = range(0xF0, 0xF4);
        chunk_mask narrow = 0, wide = 0;
        for (const utf8_uniform_lead& u : utf8_uniform_leads)
            (u.cells == 2 ? wide : narrow) |= equal(u.lead);
        b.narrow = narrow;
        b.wide = wide;
    }
    // Overlong forms (E0 80-9F, F0 80-8F), surrogates (ED A0-BF) and code
    // points past U+10FFFF (F4 90-BF): looked for only where such a lead is.
    b.narrowing = b.lead4 | (b.lead3 & (equal(0xE0) | equal(0xED)));
    b.bad_second = b.plane1 = 0;
    if (b.narrowing) {
        const chunk_mask e0 = equal(0xE0), ed = equal(0xED), f0 = equal(0xF0), f4 = equal(0xF4);
        const chunk_mask below_a0 = range(0x80, 0x9F), below_90 = range(0x80, 0x8F);
        b.bad_second = (e0 << 1 & below_a0) | (ed << 1 & b.cont & ~below_a0) |
                       (f0 << 1 & below_90) | (f4 << 1 & b.cont & ~below_90);
        b.narrowing = e0 | ed | f0 | f4;
        b.plane1 = f0 & (below_a0 & ~below_90) >> 1;
    }
    return b;
}

// The cells of the 4-byte sequences (valid) that begin at the `four` bits,
// by the full table.
inline void u8_four(const uint8_t* at, chunk_mask four, chunk_mask* one, chunk_mask* wide,
                    chunk_mask* marks) {
    for (; four; four &= four - 1) {
        const int i = low_zeros(four);
        const char32_t u = char32_t{at[i] & 0x07u} << 18 | char32_t{at[i + 1] & 0x3Fu} << 12 |
                           char32_t{at[i + 2] & 0x3Fu} << 6 | (at[i + 3] & 0x3Fu);
        const int c = u8_cells_of(u);
        *one |= chunk_mask(c == 1) << i;
        *wide |= chunk_mask(c == 2) << i;
        *marks |= chunk_mask(c == utf8_mark) << i;
    }
}

// The compact table's entries of the sequences that begin at the `other`
// bits (`three`: those of 3 bytes, `four`: of 4, the rest of 2; all valid
// and below utf8_cell_table_end), their bytes all in p[0, chunk_bytes + 2]: bit
// 0 of each entry in *low, bit 1 in *high. V may gather them (V::gathers),
// else one at a time.
template <class V>
inline void u8_lookup(const uint8_t* at, chunk_mask other, chunk_mask three, chunk_mask four,
                      chunk_mask* low, chunk_mask* high) {
    if constexpr (V::gathers) {
        // A gather costs the same for one sequence as for many.
        if (pop_count(other) >= V::gather_from) {
            V::table_bits(at, other, three, four, utf8_cell_table, low, high);
            return;
        }
    }
    for (; other; other &= other - 1) {
        const int i = low_zeros(other);
        const char32_t b0 = at[i], b1 = at[i + 1] & 0x3F, b2 = at[i + 2] & 0x3F,
                       b3 = at[i + 3] & 0x3F;
        const char32_t u = four >> i & 1    ? (b0 & 0x07) << 18 | b1 << 12 | b2 << 6 | b3
                           : three >> i & 1 ? (b0 & 0x0F) << 12 | b1 << 6 | b2
                                            : (b0 & 0x1F) << 6 | b1;
        const unsigned c = utf8_cell_table[u >> 2] >> (2 * (u & 3));
        *low |= chunk_mask(c & 1) << i;
        *high |= chunk_mask(c >> 1 & 1) << i;
    }
}

// The cells of the characters of a chunk of V::resolves from its tables,
// which settle nearly every sequence at once (the others are looked up):
// adds them to *one, *wide and *marks and sets *carry, or returns false
// where the chunk has a byte that is no part of a valid sequence. As
// u8_chunk's own masks: the chunk's bytes and 3 after it are readable.
template <class V, bool fast>
__attribute__((always_inline)) inline bool
u8_resolved(const uint8_t* at, typename V::vec v0, chunk_mask inside, chunk_mask high, size_t len,
            int* carry, chunk_mask* one, chunk_mask* wide, chunk_mask* marks) {
    static_assert(V::bytes == chunk_bytes, "one vector a chunk");
    const typename V::vec by_lead = V::lead_entries(v0);
    const chunk_mask cont = inside & V::in_range(v0, 0x80, 0xBF);
    const chunk_mask lead = high & ~cont;
    const chunk_mask lead3 = lead & V::test(by_lead, utf8_three);
    const chunk_mask lead4 = lead & V::test(by_lead, utf8_four);
    const chunk_mask lead2 = lead & ~lead3 & ~lead4; // C0, C1 and F5-FF too: bad_seconds
    const chunk_mask long3 = lead3 | lead4;
    // The continuation bytes exactly those the leads call for, the last
    // character's bytes past the chunk too; every second byte in its lead's
    // range (which also finds the leads of no sequence).
    const int last = high_bit(lead | 1);
    const int past = lead ? last + 2 + static_cast<int>(long3 >> last & 1) +
                                static_cast<int>(lead4 >> last & 1) - static_cast<int>(len)
                          : 0;
    const uint32_t after =
        uint32_t{at[len]} | uint32_t{at[len + 1]} << 8 | uint32_t{at[len + 2]} << 16;
    const uint32_t needed = 0xC0C0C0u >> (24 - 8 * std::max(past, 0)) & 0xC0C0C0u;
    if (cont != (inside & (lead << 1 | long3 << 2 | lead4 << 3)) ||
        ((after ^ 0x808080u) & needed) != 0)
        return false;
    chunk_mask low = 0, high_bits = 0, open = 0;
    if ((lead & V::test(by_lead, utf8_settled)) == lead) {
        // Every first byte settles its sequence (text of one script, most
        // often: Latin, Greek, Cyrillic, CJK): no second byte that such a
        // lead forbids (none of them narrows its range), and the entries
        // are the leads' own. (A chunk without a lead keeps the carry it
        // was given: the bytes that end the chunk before's last character
        // may reach past this one when it is short.)
        *carry = lead ? std::max(past, 0) : *carry;
        low = lead & V::test(by_lead, 1);
        high_bits = lead & V::test(by_lead, 2);
    } else {
        if (V::bad_seconds(v0, V::load(at + 1), lead)) return false;
        *carry = std::max(past, 0);
        V::resolve(at, v0, by_lead, lead2, lead3, lead4, &low, &high_bits, &open);
    }
    if (open) {
        if constexpr (fast) return false;
        u8_four(at, open & lead4, one, wide, marks);
        u8_lookup<V>(at, open & ~lead4, lead3, 0, &low, &high_bits);
    }
    *one |= low & ~high_bits;
    *wide |= high_bits & ~low;
    *marks |= low & high_bits;
    return true;
}

// With `fast`, u8_chunk calls no function (so that a loop of it keeps its
// constants in registers): where it would (a byte in no sequence, a
// character the tables leave, a mark) it sets *slow and returns nothing
// else, for the chunk to be taken again without `fast`.
// The characters that begin in p[k + skip, k + len) (len at most a chunk;
// the first `skip` bytes end a character the chunk before took) under the
// rule, from s; *carry is how many bytes past the chunk its last character
// takes. The chunk's bytes and 3 after it lie within avail. (The next chunk
// begins at k + len whatever this one finds, so that its loads wait for
// nothing.)
template <class V, bool fast = false, class Rule>
__attribute__((always_inline)) inline line_state
u8_chunk(const Rule& rule, const uint8_t* p, size_t k, size_t len, int skip, size_t avail,
         int width, line_state s, int* carry, bool* slow = nullptr) {
    const uint8_t* at = p + k;
    const chunk_mask inside =
        (len == chunk_bytes ? ~chunk_mask(0) : below(static_cast<int>(len))) & ~below(skip);
    typename V::vec v[chunk_bytes / V::bytes];
    for (size_t j = 0; j < chunk_bytes / V::bytes; ++j) v[j] = V::load(at + j * V::bytes);
    const chunk_mask high = inside & u8_bits<V>(v, [](typename V::vec x) { return V::high(x); });
    chunk_mask lf, cr, tab;
    line_masks<V>(at, &lf, &cr, &tab);
    lf &= inside, cr &= inside, tab &= inside;
    *carry = std::max(skip - static_cast<int>(len), 0);
    // A full row (column == width) is left by the chunk's first character
    // that is not zero-width; the masks count from column 0, and the column
    // is `width` again when the chunk's last such character fills a row.
    const line_state from{s.column == width ? 0 : s.column, s.breaks};
    auto full_again = [&](line_state r, chunk_mask significant) {
        if (!significant) return s;
        if (r.column == 0 && !((lf | cr) >> high_bit(significant) & 1)) r.column = width;
        return r;
    };
    if (!(fast && V::resolves) && !high && len == chunk_bytes && skip == 0) {
        if (!fast) return full_again(rule.apply(from, lf, cr, tab), inside);
        if (!tab) return full_again(rule_run(from, width, lf, ~(lf | cr)), inside);
    }

    chunk_mask one = inside & ~high & ~(lf | cr | tab), wide = 0;
    if ((fast && V::resolves) || high) {
        auto plain = [&] {
            int64_t breaks = 0;
            const size_t next = utf8_count_plain(p, k + static_cast<size_t>(skip), k + len, avail,
                                                 width, &s.column, &breaks);
            *carry = static_cast<int>(next - k - len);
            s.breaks += breaks;
            return s;
        };
        chunk_mask marks = 0;
        if constexpr (V::resolves) {
            if (!u8_resolved<V, fast>(at, v[0], inside, high, len, carry, &one, &wide, &marks)) {
                if constexpr (fast) {
                    *slow = true;
                    return s;
                }
                return plain();
            }
        } else {
            const u8_bytes b = u8_classify<V>(at, v, inside, high);
            const chunk_mask lead = high & ~b.cont;
            const chunk_mask lead2 = lead & ~b.lead3 & ~b.lead4;
            // No byte that is in no sequence, and the continuation bytes exactly
            // those the leads call for. The last character's bytes past the
            // chunk must continue it too.
            const chunk_mask long3 = b.lead3 | b.lead4;
            const int last = high_bit(lead | 1);
            const int past = lead
                                 ? last + 2 + static_cast<int>(long3 >> last & 1) +
                                       static_cast<int>(b.lead4 >> last & 1) - static_cast<int>(len)
                                 : 0;
            const uint32_t after =
                uint32_t{at[len]} | uint32_t{at[len + 1]} << 8 | uint32_t{at[len + 2]} << 16;
            // The top bits of the `past` bytes that must be continuation bytes.
            const uint32_t needed = 0xC0C0C0u >> (24 - 8 * std::max(past, 0)) & 0xC0C0C0u;
            // (A lead whose second byte narrows the range is read strictly when
            // that byte lies past the chunk: seldom.)
            if (b.bad || b.bad_second ||
                b.cont != (inside & (lead << 1 | long3 << 2 | b.lead4 << 3)) ||
                ((after ^ 0x808080u) & needed) != 0 || (b.narrowing >> (len - 1) & 1))
                return plain();
            *carry = std::max(past, 0);
            one |= b.narrow;
            wide = b.wide;
            marks |= b.marks;
            // 4-byte sequences beyond U+1FFFF: by the full table.
            u8_four(at, b.lead4 & ~b.plane1, &one, &wide, &marks);
            // The other sequences (emoji among them): their cells from the code
            // point, in the compact table.
            chunk_mask low_bits = 0, high_bits = 0;
            u8_lookup<V>(at, ((lead2 | b.lead3) & ~b.narrow & ~b.wide & ~b.marks) | b.plane1,
                         b.lead3, b.plane1, &low_bits, &high_bits);
            one |= low_bits & ~high_bits;
            wide |= high_bits & ~low_bits;
            marks |= low_bits & high_bits;
        }
        // A mark takes a cell only at a line's start: when nothing since the
        // LF before it (or the chunk's start, at column 0) took a cell. A CR
        // there may have left a full row: that goes character by character.
        // Nearly every mark follows a character that took cells, with only
        // bytes that take none between (its own, other marks, invisible
        // characters): it joins that character. Those are found at once, as
        // the runs of such bytes that the carry of an addition runs through
        // from just past a character's first byte.
        if (marks) {
            const chunk_mask quiet = inside & ~(lf | cr | tab | one | wide);
            const chunk_mask after_cell = (one | wide) << 1 & quiet;
            marks &= ~(quiet ^ (quiet + after_cell));
            if (fast && marks) {
                *slow = true;
                return s;
            }
        }
        for (; marks; marks &= marks - 1) {
            const int i = low_zeros(marks);
            const chunk_mask before = (lf | cr | tab | one | wide) & below(i);
            const bool at_start = before ? (lf >> high_bit(before) & 1) != 0 : s.column == 0;
            if (before && (cr >> high_bit(before) & 1)) return plain();
            one |= chunk_mask(at_start) << i;
        }
    }
    // A wide character's second cell on its second byte: past the chunk's
    // end for one that begins in its last byte.
    const int extra = static_cast<int>(wide >> (len - 1) & 1);
    return full_again(
        u8_runs<V>(from, width, lf, tab, inside & (one | wide | wide << 1), wide, extra),
        lf | cr | tab | one | wide);
}

template <class V, class Rule>
size_t u8_count_loop(const Rule& rule, const uint8_t* p, size_t from, size_t n, size_t avail,
                     int width, int* column, int64_t* breaks) {
    line_state s{*column, 0};
    size_t k = from;
    int carry = 0;
    while (k < n && k + chunk_bytes + 3 <= avail) {
        if constexpr (V::resolves) {
            // The chunks that need no call, in a loop of their own.
            do {
                const size_t len = std::min(chunk_bytes, n - k);
                bool slow = false;
                int next_carry = 0;
                const line_state t =
                    u8_chunk<V, true>(rule, p, k, len, carry, avail, width, s, &next_carry, &slow);
                if (slow) break;
                s = t;
                carry = next_carry;
                k += len;
            } while (k < n && k + chunk_bytes + 3 <= avail);
            if (!(k < n && k + chunk_bytes + 3 <= avail)) break;
        }
        const size_t len = std::min(chunk_bytes, n - k);
        s = u8_chunk<V>(rule, p, k, len, carry, avail, width, s, &carry);
        k += len;
    }
    *column = s.column;
    *breaks += s.breaks;
    return k + static_cast<size_t>(carry);
}

template <class V>
size_t utf8_count_chunks(const uint8_t* p, size_t from, size_t n, size_t avail, int width,
                         int* column, int64_t* breaks) {
    return column_rule::applies(width)
               ? u8_count_loop<V>(column_rule(width), p, from, n, avail, width, column, breaks)
               : u8_count_loop<V>(runs_rule(width), p, from, n, avail, width, column, breaks);
}

template <class V, class Rule>
size_t u8_skip_loop(const Rule& rule, const uint8_t* p, size_t from, size_t n, size_t avail,
                    int width, int* column, int64_t* breaks_left) {
    size_t k = from;
    int carry = 0;
    while (k < n && k + chunk_bytes + 3 <= avail) {
        if constexpr (V::resolves) {
            // As in u8_count_loop: the chunks that need no call first.
            bool slow = false;
            do {
                const size_t len = std::min(chunk_bytes, n - k);
                int carry_after = 0;
                const line_state s = u8_chunk<V, true>(rule, p, k, len, carry, avail, width,
                                                       line_state{*column, 0}, &carry_after, &slow);
                if (slow || s.breaks >= *breaks_left) break;
                *breaks_left -= s.breaks;
                *column = s.column;
                k += len;
                carry = carry_after;
            } while (k < n && k + chunk_bytes + 3 <= avail);
            if (!slow) break; // the wanted break lies in this chunk, or the chunks are used up
        }
        const size_t len = std::min(chunk_bytes, n - k);
        int carry_after = 0;
        const line_state s =
            u8_chunk<V>(rule, p, k, len, carry, avail, width, line_state{*column, 0}, &carry_after);
        if (s.breaks >= *breaks_left) break;
        *breaks_left -= s.breaks;
        *column = s.column;
        k += len;
        carry = carry_after;
    }
    return k + static_cast<size_t>(carry);
}

template <class V>
size_t utf8_skip_chunks(const uint8_t* p, size_t from, size_t n, size_t avail, int width,
                        int* column, int64_t* breaks_left) {
    return column_rule::applies(width)
               ? u8_skip_loop<V>(column_rule(width), p, from, n, avail, width, column, breaks_left)
               : u8_skip_loop<V>(runs_rule(width), p, from, n, avail, width, column, breaks_left);
}

} // namespace
} // namespace engine

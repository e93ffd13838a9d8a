// The UTF-8 text mode's rule over whole chunks, written once for any vector
// type V; scan_chunks.h includes it, and everything here has internal linkage
// for the same reason as there. A chunk begins at a character and takes the
// characters that begin in it (the last may end up to 3 bytes past it). Its
// masks give each character's cells from its first byte: the rows where all
// characters have one width by their first byte go by the masks alone, the
// others look their class up. A chunk the masks cannot take (a byte that is
// no part of a valid sequence, a mark, whose cells depend on what comes
// before it) goes character by character.
//
// V provides, besides what scan_chunks.h asks: high(v) -> mask of the bytes
// 0x80 and above; in_range(v, lo, hi) -> mask of the bytes lo to hi.
#pragma once

#include "platform/char_class.h"
#include "viewer/scan_isa.h"

namespace viewer {

// Character by character over the characters that begin in p[from, end),
// reading within p[0, avail); adds the breaks to *breaks and returns where
// the next character begins. Built for any processor (utf8_rule.cpp).
size_t utf8_count_plain(const uint8_t* p, size_t from, size_t end, size_t avail, int width,
                        int* column, int64_t* breaks);

namespace {

// The k-th (from 0) set bit of m; m has more than k. Halving by counts
// rather than a bit-deposit instruction, which some processors run slowly.
inline int select_bit(chunk_mask m, int k) {
    int at = 0;
    for (int half = static_cast<int>(chunk_bytes) / 2; half > 0; half /= 2) {
        const chunk_mask low = m & ((chunk_mask(1) << half) - 1);
        const int n = pop_count(low);
        if (k >= n) {
            k -= n;
            m >>= half;
            at += half;
        } else {
            m = low;
        }
    }
    return at;
}

// A run of cells with no TAB or LF: `cells` one bit per cell (a wide
// character's two on its first two bytes), `wide` the first bytes of wide
// characters, `extra` the cells of a wide character whose second byte lies
// past the chunk. A run of a chunk has fewer cells than the width: it wraps
// at most once. The cell that would take the row's last column decides: the
// first half of a wide character moves to the next row with it.
inline line_state u8_run(line_state s, int width, chunk_mask cells, chunk_mask wide, int extra) {
    const int n = pop_count(cells);
    const int total = s.column + n + extra;
    if (total < width) {
        s.column = total;
        return s;
    }
    const int k = width - 1 - s.column;
    const int early = wide && k < n ? static_cast<int>(wide >> select_bit(cells, k) & 1) : 0;
    ++s.breaks;
    s.column = total - width + early;
    return s;
}

// The rule over a chunk's cells, split at its TABs and LFs.
inline line_state u8_runs(line_state s, int width, chunk_mask lf, chunk_mask tab, chunk_mask cells,
                          chunk_mask wide, int extra) {
    for (chunk_mask ends = lf | tab; ends; ends &= ends - 1) {
        const int e = low_zeros(ends);
        const chunk_mask run = below(e);
        s = u8_run(s, width, cells & run, wide & run, 0);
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
    return u8_run(s, width, cells, wide, extra);
}

// The strict UTF-8 sequence at p (its first byte 0xC2 or above), within
// avail bytes: its length, or 0.
inline int u8_length(const uint8_t* p, size_t avail, char32_t* u) {
    const uint8_t lead = p[0];
    const int len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0xC2 || lead > 0xF4 || avail < static_cast<size_t>(len)) return 0;
    const uint8_t low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const uint8_t high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (p[1] < low || p[1] > high) return 0;
    char32_t v = lead & (0x7F >> len);
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        v = v << 6 | (p[i] & 0x3F);
    }
    *u = v;
    return len;
}

inline dos::char_class u8_class(char32_t u) {
    return static_cast<dos::char_class>(
        dos::char_class_blocks[dos::char_class_index[u >> 7]][u & 127]);
}

// Bits of the chunk at p for which op(vector) sets bits.
template <class V, class Op> inline chunk_mask u8_bits(const typename V::vec* v, Op op) {
    chunk_mask m = 0;
    for (size_t j = 0; j < chunk_bytes / V::bytes; ++j) m |= chunk_mask(op(v[j])) << (j * V::bytes);
    return m;
}

// The chunk at p + k under the rule, from s; *next is where the next chunk
// begins. p[k + chunk_bytes + 3] lies within avail.
template <class V, class Rule>
inline line_state u8_chunk(const Rule& rule, const uint8_t* p, size_t k, size_t avail, int width,
                           line_state s, size_t* next) {
    const uint8_t* at = p + k;
    typename V::vec v[chunk_bytes / V::bytes];
    for (size_t j = 0; j < chunk_bytes / V::bytes; ++j) v[j] = V::load(at + j * V::bytes);
    const chunk_mask high = u8_bits<V>(v, [](typename V::vec x) { return V::high(x); });
    chunk_mask lf, cr, tab;
    line_masks<V>(at, &lf, &cr, &tab);
    *next = k + chunk_bytes;
    // A full row (column == width) is left by the chunk's first character
    // that is not zero-width; the masks count from column 0, and the column
    // is `width` again when the chunk's last such character fills a row.
    const line_state from{s.column == width ? 0 : s.column, s.breaks};
    auto full_again = [&](line_state r, chunk_mask significant) {
        if (!significant) return s;
        if (r.column == 0 && !((lf | cr) >> high_bit(significant) & 1)) r.column = width;
        return r;
    };
    if (!high) return full_again(rule.apply(from, lf, cr, tab), ~chunk_mask(0));

    auto range = [&](uint8_t lo, uint8_t hi) {
        return u8_bits<V>(v, [&](typename V::vec x) { return V::in_range(x, lo, hi); });
    };
    const chunk_mask cont = range(0x80, 0xBF);
    const chunk_mask lead2 = range(0xC2, 0xDF), lead3 = range(0xE0, 0xEF),
                     lead4 = range(0xF0, 0xF4);
    const chunk_mask lead = lead2 | lead3 | lead4;
    auto plain = [&] {
        int64_t breaks = 0;
        *next = utf8_count_plain(p, k, k + chunk_bytes, avail, width, &s.column, &breaks);
        s.breaks += breaks;
        return s;
    };
    // Every byte from 0x80 up a lead or a continuation byte, and the
    // continuation bytes exactly those the leads call for.
    if ((high & ~cont & ~lead) != 0) return plain();
    if (cont != (lead << 1 | (lead3 | lead4) << 2 | lead4 << 3)) return plain();
    // Leads whose every sequence takes one cell (Latin, Greek, Cyrillic,
    // Armenian, ...; private use) or two (CJK ideographs, Hangul).
    const chunk_mask narrow =
        (lead2 & (range(0xC2, 0xCB) | range(0xCE, 0xD1) | range(0xD3, 0xD5) | range(0xDA, 0xDA))) |
        (lead3 & range(0xEE, 0xEE));
    chunk_mask wide = lead3 & (range(0xE4, 0xE9) | range(0xEB, 0xEC));
    chunk_mask one = (~high & ~(lf | cr | tab)) | narrow;
    for (chunk_mask other = lead & ~narrow & ~wide; other; other &= other - 1) {
        const int i = low_zeros(other);
        char32_t u;
        if (!u8_length(at + i, avail - k - i, &u)) return plain();
        switch (u8_class(u)) {
        case dos::char_class::wide:
            wide |= chunk_mask(1) << i;
            break;
        case dos::char_class::narrow:
        case dos::char_class::nonprinting:
            one |= chunk_mask(1) << i;
            break;
        case dos::char_class::invisible:
            break;
        case dos::char_class::mark:
            return plain();
        }
    }
    // The last character may end past the chunk: read it whole.
    const chunk_mask tail = lead & ~(~chunk_mask(0) >> 3);
    if (tail) {
        const int i = high_bit(tail);
        char32_t u;
        const int len = u8_length(at + i, avail - k - i, &u);
        if (!len) return plain();
        if (i + len > static_cast<int>(chunk_bytes)) *next = k + static_cast<size_t>(i + len);
    }
    const int extra = static_cast<int>(wide >> (chunk_bytes - 1));
    return full_again(u8_runs(from, width, lf, tab, one | wide | wide << 1, wide, extra),
                      lf | cr | tab | one | wide);
}

template <class V, class Rule>
size_t u8_count_loop(const Rule& rule, const uint8_t* p, size_t from, size_t n, size_t avail,
                     int width, int* column, int64_t* breaks) {
    line_state s{*column, 0};
    size_t k = from;
    while (k + chunk_bytes <= n && k + chunk_bytes + 3 <= avail) {
        size_t next;
        s = u8_chunk<V>(rule, p, k, avail, width, s, &next);
        k = next;
    }
    *column = s.column;
    *breaks += s.breaks;
    return k;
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
    while (k + chunk_bytes <= n && k + chunk_bytes + 3 <= avail) {
        size_t next;
        const line_state s = u8_chunk<V>(rule, p, k, avail, width, line_state{*column, 0}, &next);
        if (s.breaks >= *breaks_left) break;
        *breaks_left -= s.breaks;
        *column = s.column;
        k = next;
    }
    return k;
}

template <class V>
size_t utf8_skip_chunks(const uint8_t* p, size_t from, size_t n, size_t avail, int width,
                        int* column, int64_t* breaks_left) {
    return column_rule::applies(width)
               ? u8_skip_loop<V>(column_rule(width), p, from, n, avail, width, column, breaks_left)
               : u8_skip_loop<V>(runs_rule(width), p, from, n, avail, width, column, breaks_left);
}

} // namespace
} // namespace viewer

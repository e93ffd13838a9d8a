// The scanning kernels over whole chunks, written once for any vector type V.
// Each instruction-set file includes this after its target pragma; everything
// here has internal linkage, so each file compiles its own copy for its own
// instructions and no copy built for a newer processor can stand in for
// another (which a shared inline function could).
//
// V provides: vec; bytes (per vector, dividing chunk_bytes); splat(byte);
// load(p) (unaligned); eq(a, b) -> bit mask of equal bytes; eq2(a, b, c, d)
// -> bit mask of bytes where a == b and c == d; or_(a, b); and what
// utf8_chunks.h asks.
#pragma once

#include "text/scan_isa.h"
#include "text/search_plan.h"

namespace engine {
namespace {

#ifdef QOB_SCAN_POPCNT // set by the files whose target has the instruction
inline int pop_count(uint64_t m) {
    return __builtin_popcountll(m);
}
inline int pop_count(uint32_t m) {
    return __builtin_popcount(m);
}
#else
// Without the instruction the builtin becomes a library call; this is a few
// operations in registers.
inline int pop_count(uint32_t m) {
    m -= (m >> 1) & 0x55555555u;
    m = (m & 0x33333333u) + ((m >> 2) & 0x33333333u);
    return static_cast<int>((((m + (m >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}
inline int pop_count(uint64_t m) {
    return pop_count(static_cast<uint32_t>(m)) + pop_count(static_cast<uint32_t>(m >> 32));
}
#endif
inline int low_zeros(uint64_t m) {
    return __builtin_ctzll(m);
}
inline int low_zeros(uint32_t m) {
    return __builtin_ctz(m);
}
// (63 ^ clz rather than 63 - clz: the same for m != 0, and one BSR.)
inline int high_bit(uint64_t m) {
    return 63 ^ __builtin_clzll(m);
}
inline int high_bit(uint32_t m) {
    return 31 ^ __builtin_clz(m);
}

// Bits 0..i-1 and 0..i; i < chunk_bytes.
inline chunk_mask below(int i) {
    return (chunk_mask(1) << i) - 1;
}
inline chunk_mask through(int i) {
    return (chunk_mask(2) << i) - 1;
}

// Where the rule stands: the column, and the breaks so far. It goes by
// value so that it stays in registers.
struct line_state {
    int column; // 0 <= column < width between chunks
    int64_t breaks;
};

// A stretch without TABs: plain bytes and LFs in the given bits. Only the
// plain bytes before its first LF can reach the width: the lines after it are
// shorter than a chunk, hence than the width.
inline line_state rule_run(line_state s, int width, chunk_mask lf, chunk_mask plain) {
    if (!lf) {
        s.column += pop_count(plain);
        if (s.column >= width) s.column -= width, ++s.breaks;
        return s;
    }
    int first = low_zeros(lf);
    s.breaks += pop_count(lf) + (s.column + pop_count(plain & below(first)) >= width);
    s.column = pop_count(plain & ~through(high_bit(lf)));
    return s;
}

// The display-line rule over one chunk for any width >= chunk_bytes, from
// where its LF, CR and TAB bytes are: TABs split the chunk into runs.
__attribute__((noinline)) line_state rule_by_runs(line_state s, int width, chunk_mask lf,
                                                  chunk_mask cr, chunk_mask tab) {
    chunk_mask plain = ~(lf | cr | tab);
    while (tab) {
        int t = low_zeros(tab);
        s = rule_run(s, width, lf & below(t), plain & below(t));
        s.column += 8 - (s.column & 7);
        if (s.column >= width) ++s.breaks, s.column = 0;
        lf &= ~through(t);
        plain &= ~through(t);
        tab &= tab - 1;
    }
    return rule_run(s, width, lf, plain);
}

// The rule for the usual widths, multiples of 8, in fewer steps. Such a wrap
// takes the column back by a multiple of 8, so TABs move it exactly as if
// lines never wrapped: a line that would reach column u breaks u / width
// times and goes on at u % width. Breaks then need counting only where lines
// end, and at the chunk's end.
class column_rule {
  public:
    static bool applies(int width) { return width % 8 == 0 && width <= 4096; }

    // Needs applies(width) and width >= chunk_bytes.
    explicit column_rule(int width)
        : width_(width), few_tabs_((width - static_cast<int>(chunk_bytes)) / 7),
          inverse_(0xFFFFFFFFu / static_cast<uint32_t>(width) + 1) {}

    line_state apply(line_state s, chunk_mask lf, chunk_mask cr, chunk_mask tab) const {
        return pop_count(tab) <= few_tabs_ ? few_tabs(s, lf, cr, tab) : many_tabs(s, lf, cr, tab);
    }

  private:
    using wide = std::make_signed<chunk_mask>::type; // columns, in full registers

    // With few TABs no part of the chunk can wrap twice, nor its last line
    // part or the lines between its LFs once: only the columns before the
    // first LF (going on from the column) and after the last (the column
    // carried on) count. A TAB right after an LF or TAB takes 8 columns; any
    // other goes to the next multiple of 8 from the plain bytes since the
    // LF or TAB before it, or from the column carried in. No branch follows
    // the text but for those other TABs.
    line_state few_tabs(line_state s, chunk_mask lf, chunk_mask cr, chunk_mask tab) const {
        const chunk_mask nonplain = lf | cr | tab;
        const chunk_mask first_part = ~lf & (lf - 1);                    // all bits when no LF
        const chunk_mask last_part = ~chunk_mask(1) << high_bit(lf | 1); // unused without LF
        const chunk_mask ends = lf | tab;
        const chunk_mask tab8 = tab & (ends << 1);
        wide first =
            wide(s.column) + pop_count(first_part & ~nonplain) + 8 * pop_count(first_part & tab8);
        wide last = pop_count(last_part & ~nonplain) + 8 * pop_count(last_part & tab8);
        for (chunk_mask other = tab & ~tab8; other; other &= other - 1) {
            const int t = low_zeros(other);
            const chunk_mask ends_before = ends & below(t);
            const wide none = wide(0) - (ends_before == 0);
            const chunk_mask since =
                below(t) & (~chunk_mask(1) << high_bit(ends_before | 1) | chunk_mask(none));
            const wide columns = 8 - ((pop_count(since & ~nonplain) + (s.column & none)) & 7);
            first += columns & (wide(0) - (first_part >> t & 1));
            last += columns & (wide(0) - (last_part >> t & 1));
        }
        const wide first_wraps = first >= width_;
        s.breaks += pop_count(lf) + first_wraps;
        const wide first_column = first - (width_ & (wide(0) - first_wraps));
        const wide has_lf = wide(0) - (lf != 0);
        s.column = static_cast<int>((last & has_lf) | (first_column & ~has_lf));
        return s;
    }

    // Any number of TABs: one step per LF or TAB, in order.
    __attribute__((noinline)) line_state many_tabs(line_state s, chunk_mask lf, chunk_mask cr,
                                                   chunk_mask tab) const {
        chunk_mask plain = ~(lf | cr | tab); // those not yet counted
        wide u = s.column;                   // the line's column, unwrapped
        for (chunk_mask ends = lf | tab; ends; ends &= ends - 1) {
            const int e = low_zeros(ends);
            u += pop_count(plain & below(e));
            plain &= ~below(e);
            const wide at_lf = wide(0) - (lf >> e & 1);
            s.breaks += (wraps(u) + 1) & at_lf;
            u = ((u | 7) + 1) & ~at_lf;
        }
        u += pop_count(plain);
        const wide w = wraps(u);
        s.breaks += w;
        s.column = static_cast<int>(u - w * width_);
        return s;
    }

    // u / width, exact for the u of one chunk (below 2^32 / width).
    wide wraps(wide u) const {
        return static_cast<wide>((static_cast<uint64_t>(u) * inverse_) >> 32);
    }

    int width_;
    int few_tabs_;     // (width - chunk_bytes) / 7: TABs add at most 7 columns each
    uint32_t inverse_; // 2^32 / width, rounded up
};

// Masks of the LF, CR and TAB bytes of the chunk at p.
template <class V>
inline void line_masks(const uint8_t* p, chunk_mask* lf, chunk_mask* cr, chunk_mask* tab) {
    const typename V::vec vlf = V::splat('\n'), vcr = V::splat('\r'), vtab = V::splat('\t');
    *lf = *cr = *tab = 0;
    for (size_t j = 0; j < chunk_bytes / V::bytes; ++j) {
        typename V::vec v = V::load(p + j * V::bytes);
        *lf |= chunk_mask(V::eq(v, vlf)) << (j * V::bytes);
        *cr |= chunk_mask(V::eq(v, vcr)) << (j * V::bytes);
        *tab |= chunk_mask(V::eq(v, vtab)) << (j * V::bytes);
    }
}

// The rule by runs, for the widths column_rule does not take.
class runs_rule {
  public:
    explicit runs_rule(int width) : width_(width) {}
    line_state apply(line_state s, chunk_mask lf, chunk_mask cr, chunk_mask tab) const {
        return rule_by_runs(s, width_, lf, cr, tab);
    }

  private:
    int width_;
};

// A rule (column_rule or runs_rule) over whole chunks.
template <class V, class Rule>
int64_t count_loop(const Rule& rule, const uint8_t* p, size_t chunks, int* column) {
    line_state s{*column, 0};
    for (const uint8_t* end = p + chunks * chunk_bytes; p != end; p += chunk_bytes) {
        chunk_mask lf, cr, tab;
        line_masks<V>(p, &lf, &cr, &tab);
        s = rule.apply(s, lf, cr, tab);
    }
    *column = s.column;
    return s.breaks;
}

template <class V> int64_t count_chunks(const uint8_t* p, size_t chunks, int width, int* column) {
    return column_rule::applies(width) ? count_loop<V>(column_rule(width), p, chunks, column)
                                       : count_loop<V>(runs_rule(width), p, chunks, column);
}

template <class V, class Rule>
size_t skip_loop(const Rule& rule, const uint8_t* p, size_t chunks, int* column,
                 int64_t* breaks_left) {
    size_t k = 0;
    for (; k < chunks; ++k, p += chunk_bytes) {
        chunk_mask lf, cr, tab;
        line_masks<V>(p, &lf, &cr, &tab);
        line_state s = rule.apply(line_state{*column, 0}, lf, cr, tab);
        if (s.breaks >= *breaks_left) break;
        *breaks_left -= s.breaks;
        *column = s.column;
    }
    return k * chunk_bytes;
}

template <class V>
size_t skip_chunks(const uint8_t* p, size_t chunks, int width, int* column, int64_t* breaks_left) {
    return column_rule::applies(width)
               ? skip_loop<V>(column_rule(width), p, chunks, column, breaks_left)
               : skip_loop<V>(runs_rule(width), p, chunks, column, breaks_left);
}

// Candidates are the starts where both filter bytes match; each is then
// checked whole, so the cost is bounded by needle length times text length
// and is near one pass when the filter bytes are rare.
template <class V> int64_t find_chunks(const uint8_t* p, size_t chunks, const search_plan& s) {
    const typename V::vec want1 = V::splat(s.want1), fold1 = V::splat(s.fold1);
    const typename V::vec want2 = V::splat(s.want2), fold2 = V::splat(s.fold2);
    for (size_t k = 0; k < chunks; ++k) {
        const uint8_t* at = p + k * chunk_bytes;
        chunk_mask hits = 0;
        for (size_t j = 0; j < chunk_bytes / V::bytes; ++j) {
            typename V::vec a = V::or_(V::load(at + s.at1 + j * V::bytes), fold1);
            typename V::vec b = V::or_(V::load(at + s.at2 + j * V::bytes), fold2);
            hits |= chunk_mask(V::eq2(a, want1, b, want2)) << (j * V::bytes);
        }
        for (; hits; hits &= hits - 1) {
            int bit = low_zeros(hits);
            if (matches_at(at + bit, s)) return static_cast<int64_t>(k * chunk_bytes + bit);
        }
    }
    return -1;
}

} // namespace
} // namespace engine

#include "text/utf8_chunks.h"

namespace engine {
namespace {

template <class V> constexpr scan_kernels kernels_of() {
    return scan_kernels{count_chunks<V>, skip_chunks<V>, find_chunks<V>, utf8_count_chunks<V>,
                        utf8_skip_chunks<V>};
}

} // namespace
} // namespace engine

// The scanning kernels over whole chunks, written once for any vector type V.
// Each instruction-set file includes this after its target pragma; everything
// here has internal linkage, so each file compiles its own copy for its own
// instructions and no copy built for a newer processor can stand in for
// another (which a shared inline function could).
//
// V provides: vec; bytes (per vector, dividing chunk_bytes); splat(byte);
// load(p) (unaligned); eq(a, b) -> bit mask of equal bytes; eq2(a, b, c, d)
// -> bit mask of bytes where a == b and c == d; or_(a, b).
#pragma once

#include "viewer/scan_isa.h"
#include "viewer/search_plan.h"

namespace viewer {
namespace {

#ifdef __POPCNT__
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
inline int high_bit(uint64_t m) {
    return 63 - __builtin_clzll(m);
}
inline int high_bit(uint32_t m) {
    return 31 - __builtin_clz(m);
}

// Bits 0..i-1 and 0..i; i < chunk_bytes.
inline chunk_mask below(int i) {
    return (chunk_mask(1) << i) - 1;
}
inline chunk_mask through(int i) {
    return (chunk_mask(2) << i) - 1;
}

// The display-line rule over one chunk: column and line breaks follow from
// where its LF, CR and TAB bytes are. TABs split the chunk into runs; in a
// run only the plain bytes before its first LF can reach the width (the text
// lines after it are shorter than a chunk, hence than the width), so a run
// costs a few bit counts however many LFs it holds.
class chunk_rule {
  public:
    chunk_rule(int width, int column) : width_(width), column_(column) {}

    void apply(chunk_mask lf, chunk_mask cr, chunk_mask tab) {
        chunk_mask plain = ~(lf | cr | tab); // bytes taking one column
        while (tab) {
            int t = low_zeros(tab);
            run(lf & below(t), plain & below(t));
            column_ += 8 - (column_ & 7);
            if (column_ >= width_) ++breaks_, column_ = 0;
            lf &= ~through(t);
            plain &= ~through(t);
            tab &= tab - 1;
        }
        run(lf, plain);
    }

    int64_t breaks() const { return breaks_; }
    int column() const { return column_; }

  private:
    // A stretch without TABs: plain bytes and LFs in the given bits.
    void run(chunk_mask lf, chunk_mask plain) {
        if (!lf) {
            column_ += pop_count(plain);
            if (column_ >= width_) column_ -= width_, ++breaks_;
            return;
        }
        int first = low_zeros(lf);
        breaks_ += pop_count(lf) + (column_ + pop_count(plain & below(first)) >= width_);
        column_ = pop_count(plain & ~through(high_bit(lf)));
    }

    int width_;
    int column_; // 0 <= column_ < width_: width_ >= chunk_bytes keeps one wrap per run
    int64_t breaks_ = 0;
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

template <class V> int64_t count_chunks(const uint8_t* p, size_t chunks, int width, int* column) {
    chunk_rule rule(width, *column);
    for (size_t k = 0; k < chunks; ++k, p += chunk_bytes) {
        chunk_mask lf, cr, tab;
        line_masks<V>(p, &lf, &cr, &tab);
        rule.apply(lf, cr, tab);
    }
    *column = rule.column();
    return rule.breaks();
}

template <class V>
size_t skip_chunks(const uint8_t* p, size_t chunks, int width, int* column, int64_t* breaks_left) {
    size_t k = 0;
    for (; k < chunks; ++k, p += chunk_bytes) {
        chunk_mask lf, cr, tab;
        line_masks<V>(p, &lf, &cr, &tab);
        chunk_rule rule(width, *column);
        rule.apply(lf, cr, tab);
        if (rule.breaks() >= *breaks_left) break;
        *breaks_left -= rule.breaks();
        *column = rule.column();
    }
    return k * chunk_bytes;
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

template <class V> constexpr scan_kernels kernels_of() {
    return scan_kernels{count_chunks<V>, skip_chunks<V>, find_chunks<V>};
}

} // namespace
} // namespace viewer

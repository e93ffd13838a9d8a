// The styled rule: runs without ESC or BS go to the UTF-8 rule's scans whole;
// the units at those bytes are taken here one by one.
#include "text/styled_rule.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

constexpr uint8_t esc = 0x1B, bs = 0x08;

inline bool sgr_byte(uint8_t b) {
    return (b >= '0' && b <= '9') || b == ';' || b == ':';
}

// A character that can be overstruck: one that shows in a cell of its own.
inline bool strikable(const dos::utf8_unit& c) {
    if (c.single()) return c.code >= 0x20 && c.code != 0x7F;
    return !c.zero_width();
}

inline bool same(const dos::utf8_unit& a, const dos::utf8_unit& b) {
    return a.code == b.code && a.bytes == b.bytes;
}

inline bool underscore(const dos::utf8_unit& c) {
    return c.single() && c.code == '_';
}

// Whether BS joins `before` and `after` (the characters on its two sides).
inline bool joins(const dos::utf8_unit& before, const dos::utf8_unit& after) {
    return strikable(before) && strikable(after) &&
           (same(before, after) || underscore(before) || underscore(after));
}

// The first ESC or BS in p[i, n), else n. Eight bytes at a time: a zero byte
// of the word xor either value.
inline size_t next_special(const uint8_t* p, size_t i, size_t n) {
    constexpr uint64_t ones = 0x0101010101010101u, tops = 0x8080808080808080u;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        const uint64_t a = w ^ (ones * esc), b = w ^ (ones * bs);
        if (((a - ones) & ~a & tops) | ((b - ones) & ~b & tops)) break;
    }
    while (i < n && p[i] != esc && p[i] != bs) ++i;
    return i;
}

// Where the character that ends at p[j] (just before it) begins, looking no
// further back than p[from]; j - 1 for a byte that is no part of a sequence.
inline size_t char_before(const uint8_t* p, size_t from, size_t j) {
    for (size_t k = 1; k <= 4 && k <= j - from; ++k) {
        const uint8_t b = p[j - k];
        if ((b & 0xC0) == 0x80 && k < 4) continue;
        char32_t u;
        return dos::utf8_length(p + j - k, k, &u) == static_cast<int>(k) ? j - k : j - 1;
    }
    return j - 1;
}

// The sequence that holds p[0] or ends just before it, found within the
// `before` bytes before p: how far back it begins (its length in *len), or
// 0 where there is none.
inline size_t sgr_around(const uint8_t* p, size_t before, size_t avail, size_t* len) {
    const size_t back = std::min(before, sgr_most);
    for (size_t k = 1; k <= back; ++k) {
        const uint8_t b = p[-static_cast<ptrdiff_t>(k)];
        if (b == esc) {
            *len = sgr_length(p - k, avail + k);
            return *len >= k ? k : 0;
        }
        if (!sgr_byte(b) && b != '[' && !(b == 'm' && k == 1)) break;
    }
    return 0;
}

// The character that ends just before p (within `before` bytes), as one
// that BS may join: none after a sequence's end or at the text's start.
inline bool strikable_before(const uint8_t* p, size_t before, size_t avail, dos::utf8_unit* c) {
    if (before == 0) return false;
    size_t len = 0;
    if (sgr_around(p, before, avail, &len) > 0) return false; // p ends a sequence
    const size_t back = std::min<size_t>(before, 4);
    const size_t at = back - char_before(p - back, 0, back);
    *c = dos::utf8_unit_at(p - at, at);
    return static_cast<size_t>(c->bytes) == at && strikable(*c);
}

// p[i] onwards, the BS-joined characters after `last`: where they end.
inline size_t chain_end(const uint8_t* p, size_t i, size_t avail, dos::utf8_unit last) {
    while (i + 1 < avail && p[i] == bs) {
        const dos::utf8_unit d = dos::utf8_unit_at(p + i + 1, avail - i - 1);
        if (!joins(last, d)) break;
        last = d;
        i += 1 + static_cast<size_t>(d.bytes);
    }
    return i;
}

// The UTF-8 rule over p[i, k) (nothing of it crosses k but at the run's end,
// where it reads within avail): returns where the next character begins.
inline size_t plain_count(const uint8_t* p, size_t i, size_t k, size_t avail, int width,
                          int* column, int64_t* breaks) {
    if (k - i < 48) return utf8_count_plain(p, i, k, avail, width, column, breaks);
    utf8_state s{*column, 0};
    *breaks += count_breaks_utf8(p + i, k - i, avail - i, width, &s);
    *column = s.column;
    return k + static_cast<size_t>(s.carry);
}

// The special byte that ends the run at i: the first ESC or BS before n, or
// a BS right after the character that crosses n.
inline size_t run_end(const uint8_t* p, size_t i, size_t n, size_t avail) {
    const size_t j = next_special(p, i, n);
    if (j < n) return j;
    for (size_t k = n; k < avail && k < n + 4; ++k) {
        if (p[k] == bs) return k;
        if ((p[k] & 0xC0) != 0x80) break;
    }
    return n;
}

// Where the plain run from i stops: before the character a BS follows (it
// begins a unit), at the ESC, or at n.
inline size_t plain_end(const uint8_t* p, size_t i, size_t j, size_t n, size_t avail) {
    if (j >= n && !(j < avail && p[j] == bs)) return n;
    if (p[j] != bs || j == i) return j;
    return char_before(p, i, j);
}

// Where a line from p[i] on ends, when it ends within the room left on its
// row: the LF before n that ends it, with no TAB before it. No unit but a
// TAB takes more cells than bytes, and a colour sequence takes none, so such
// a line whose bytes less its sequences' fit the room breaks once, at its
// LF. n for any other line. (Tried where the plain run from p[i] is short:
// a long one is the kernels'.)
constexpr size_t short_run = 160;

inline size_t short_line_end(const uint8_t* p, size_t i, size_t n, int width, int column) {
    if (column >= width) return n;
    const size_t room = static_cast<size_t>(width - column);
    const void* lf = std::memchr(p + i, '\n', std::min(n - i, room + 2 * sgr_most));
    if (!lf) return n;
    const size_t at = static_cast<size_t>(static_cast<const uint8_t*>(lf) - p);
    if (std::memchr(p + i, '\t', at - i)) return n;
    size_t j = next_special(p, i, at);
    size_t cells = at - i; // at most
    while (cells >= room && j < at) {
        const size_t len = p[j] == esc ? sgr_length(p + j, at - j) : 0;
        cells -= len;
        j = next_special(p, j + (len ? len : 1), at);
    }
    return cells < room ? at : n;
}

} // namespace

size_t sgr_length(const uint8_t* p, size_t avail) {
    if (avail < 3 || p[0] != esc || p[1] != '[') return 0;
    const size_t most = std::min(avail, sgr_most);
    for (size_t i = 2; i < most; ++i) {
        if (p[i] == 'm') return i + 1;
        if (!sgr_byte(p[i])) return 0;
    }
    return 0;
}

styled_unit styled_unit_at(const uint8_t* p, size_t avail) {
    styled_unit u;
    if (p[0] == esc) {
        const size_t n = sgr_length(p, avail);
        if (n) {
            u.sgr = true;
            u.bytes = static_cast<int>(n);
            return u;
        }
    }
    u.ch = dos::utf8_unit_at(p, avail);
    size_t i = static_cast<size_t>(u.ch.bytes);
    if (!strikable(u.ch)) {
        u.bytes = static_cast<int>(i);
        return u;
    }
    dos::utf8_unit last = u.ch;
    while (i + 1 < avail && p[i] == bs) {
        const dos::utf8_unit d = dos::utf8_unit_at(p + i + 1, avail - i - 1);
        if (!joins(last, d)) break;
        if (same(last, d)) {
            u.bold = true;
        } else if (underscore(d)) {
            u.underline = true;
        } else { // after an underscore: the character is the one shown
            u.underline = true;
            u.ch = d;
            u.shown_at = static_cast<int>(i + 1);
        }
        last = d;
        i += 1 + static_cast<size_t>(d.bytes);
    }
    u.bytes = static_cast<int>(i);
    return u;
}

int64_t count_breaks_styled(const uint8_t* p, size_t n, size_t avail, int width, utf8_state* s) {
    size_t i = static_cast<size_t>(s->carry);
    int column = s->column;
    int64_t breaks = 0;
    while (i < n) {
        const size_t j = run_end(p, i, n, avail);
        const size_t k = plain_end(p, i, j, n, avail);
        const size_t lf = k - i < short_run ? short_line_end(p, i, n, width, column) : n;
        if (lf < n) {
            ++breaks;
            column = 0;
            i = lf + 1;
            continue;
        }
        if (k > i) i = plain_count(p, i, k, avail, width, &column, &breaks);
        if (i >= n && k == n) break;
        const styled_unit u = styled_unit_at(p + i, avail - i);
        if (!u.sgr) {
            const size_t q = i + static_cast<size_t>(u.shown_at);
            utf8_count_plain(p, q, q + 1, avail, width, &column, &breaks);
        }
        i += static_cast<size_t>(u.bytes);
    }
    s->column = column;
    s->carry = static_cast<int>(i - n);
    return breaks;
}

size_t skip_breaks_styled(const uint8_t* p, size_t n, size_t avail, int width, utf8_state* s,
                          int64_t* breaks_left) {
    size_t i = static_cast<size_t>(s->carry);
    int column = s->column;
    while (*breaks_left > 0 && i < n) {
        const size_t j = run_end(p, i, n, avail);
        const size_t k = plain_end(p, i, j, n, avail);
        const size_t lf = k - i < short_run ? short_line_end(p, i, n, width, column) : n;
        if (lf < n) {
            --*breaks_left;
            column = 0;
            i = lf + 1;
            continue;
        }
        if (k > i) {
            // A short run (between the sequences of a coloured line) is
            // quicker taken here than set up for the kernels.
            const size_t run_avail = k == n ? avail : k;
            if (k - i < short_run) {
                i = utf8_skip_plain(p, i, k, run_avail, width, &column, breaks_left);
            } else {
                utf8_state st{column, 0};
                i += skip_breaks_utf8(p + i, k - i, run_avail - i, width, &st, breaks_left);
                column = st.column;
            }
            if (*breaks_left == 0 || i >= n) break;
        }
        const styled_unit u = styled_unit_at(p + i, avail - i);
        if (!u.sgr) {
            const uint8_t* q = p + i + u.shown_at;
            int64_t left = *breaks_left;
            const size_t bytes = static_cast<size_t>(u.ch.bytes);
            const size_t r = utf8_skip_plain(q, 0, bytes, bytes, width, &column, &left);
            *breaks_left = left;
            if (left == 0 && r == 0) { // the wanted line begins with this unit
                s->column = 0;
                s->carry = 0;
                return i;
            }
        }
        i += static_cast<size_t>(u.bytes);
    }
    // A row just filled keeps the sequences and zero-width characters that
    // follow it.
    while (*breaks_left == 0 && column == width && i < n) {
        if (p[i] == esc) {
            const size_t len = sgr_length(p + i, avail - i);
            if (!len) break;
            i += len;
        } else if (p[i] >= 0x80) {
            const dos::utf8_unit c = dos::utf8_unit_at(p + i, avail - i);
            if (!c.zero_width()) break;
            i += static_cast<size_t>(c.bytes);
        } else {
            break;
        }
    }
    s->column = column;
    s->carry = i > n ? static_cast<int>(i - n) : 0;
    return i;
}

int styled_carry_at(const uint8_t* p, size_t before, size_t avail) {
    if (before == 0 || avail == 0) return 0;
    size_t len = 0;
    const size_t sgr = sgr_around(p, before, avail, &len);
    if (sgr > 0 && sgr < len) return static_cast<int>(len - sgr);
    // Inside a character: its unit began before p, and goes on with the
    // characters BS joins to it.
    const int inside = utf8_carry_at(p, before, avail);
    if (inside > 0) {
        // The character from its lead, within 3 bytes before p.
        const size_t back = std::min<size_t>(before, 3);
        size_t k = 1;
        while (k < back && (p[-static_cast<ptrdiff_t>(k)] & 0xC0) == 0x80) ++k;
        const dos::utf8_unit c = dos::utf8_unit_at(p - k, avail + k);
        if (!strikable(c)) return inside;
        return static_cast<int>(chain_end(p, static_cast<size_t>(inside), avail, c));
    }
    dos::utf8_unit c{};
    if (p[0] == bs) { // a BS that joins the character before it to the one after
        if (avail < 2 || !strikable_before(p, before, avail, &c)) return 0;
        return static_cast<int>(chain_end(p, 0, avail, c));
    }
    if (p[-1] == bs && before >= 2) { // the character after a BS that joins
        if (!strikable_before(p - 1, before - 1, avail + 1, &c)) return 0;
        const size_t end = chain_end(p - 1, 0, avail + 1, c);
        return end > 1 ? static_cast<int>(end - 1) : 0;
    }
    return 0;
}

size_t styled_unit_start(const uint8_t* b, size_t here, size_t n) {
    size_t len = 0;
    const size_t sgr = sgr_around(b + here, here, n - here, &len);
    if (sgr > 0 && sgr < len) return here - sgr;
    // The character's first byte, then back over the characters BS joins.
    size_t at = here;
    for (size_t k = 1; k <= 3 && k <= here; ++k) {
        const uint8_t lead = b[here - k];
        if ((lead & 0xC0) == 0x80) continue;
        char32_t u;
        if (dos::utf8_length(b + here - k, n - (here - k), &u) > static_cast<int>(k)) at = here - k;
        break;
    }
    if (b[at] == bs && at + 1 < n) {
        dos::utf8_unit c{};
        const dos::utf8_unit d = dos::utf8_unit_at(b + at + 1, n - at - 1);
        if (strikable_before(b + at, at, n - at, &c) && joins(c, d)) at = char_before(b, 0, at);
    }
    while (at >= 2 && b[at - 1] == bs) {
        dos::utf8_unit c{};
        const dos::utf8_unit d = dos::utf8_unit_at(b + at, n - at);
        if (!strikable_before(b + at - 1, at - 1, n - at + 1, &c) || !joins(c, d)) break;
        at = char_before(b, 0, at - 1);
    }
    return at;
}

} // namespace engine

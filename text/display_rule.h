// The display-line rule the viewer draws, moves and counts by: the code page
// 437 rule (line_scan.h, every byte one character), the UTF-8 rule
// (utf8_rule.h), or the styled rule (styled_rule.h: UTF-8 with terminal
// colours and overstrike, the UTF-8 text mode's). A value chosen when the
// mode changes; its few functions dispatch on it, so no caller asks which
// rule is on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/cell_line.h"
#include "text/line_scan.h"
#include "text/styled_rule.h"
#include "text/utf8_rule.h"

namespace engine {

// Where a scan stands between two runs: the column, and the bytes at the
// next run's start that end a character already taken (always 0 where every
// byte is a character).
using scan_state = utf8_state;

class display_rule {
  public:
    display_rule() = default;
    static display_rule of(bool utf8) { return display_rule(utf8, false); }
    // The rule of the UTF-8 text mode: UTF-8 text as terminals show it.
    static display_rule styled_utf8() { return display_rule(true, true); }
    // A UTF-8 rule (else the code page 437 one).
    bool utf8() const { return utf8_; }
    // Colour sequences and overstrike take no cells of their own.
    bool styled() const { return styled_; }
    // How far past a run a character (or unit) that begins in it may reach.
    size_t reach() const { return styled_ ? styled_reach : utf8_ ? 3 : 0; }
    // A character may take more than one byte: a scan may begin inside one
    // (its carry), and a byte may lie inside one.
    bool multibyte() const { return utf8_; }

    // The breaks over the characters that begin in p[s->carry, n); a
    // character that crosses n is read from p[n, avail) (n + 3 or more
    // unless the text ends there). Leaves the column and the carry past n
    // in *s.
    int64_t count(const uint8_t* p, size_t n, size_t avail, int width, scan_state* s) const {
        if (!utf8_) return count_breaks(p, n, width, &s->column);
        if (styled_) return count_breaks_styled(p, n, avail, width, s);
        return count_breaks_utf8(p, n, avail, width, s);
    }

    // A window's scan to the start of the line *breaks_left breaks on: the
    // window's data p[0, n), its margin to avail() (asked only by a scan that
    // comes near n: a margin is read when first asked for). Returns where it
    // stopped (skip_breaks, skip_breaks_utf8); *s and *breaks_left are
    // updated.
    template <class Avail>
    size_t skip(const uint8_t* p, size_t n, Avail avail, int width, scan_state* s,
                int64_t* breaks_left) const {
        if (!utf8_) return skip_breaks(p, n, width, &s->column, breaks_left);
        // Most scans end well inside the window: first without the margin,
        // and only a scan that comes near the data's end again with it.
        const scan_state from = *s;
        const int64_t wanted = *breaks_left;
        if (styled_) {
            const size_t inner = n > styled_reach + 4 ? n - styled_reach : 0;
            const size_t at = skip_breaks_styled(p, inner, n, width, s, breaks_left);
            if (*breaks_left == 0 && at < inner) return at;
            *s = from;
            *breaks_left = wanted;
            return skip_breaks_styled(p, n, avail(), width, s, breaks_left);
        }
        const size_t inner = n > 7 ? n - 3 : 0;
        const size_t at = skip_breaks_utf8(p, inner, n, width, s, breaks_left);
        if (*breaks_left == 0 && at + 4 <= inner) return at;
        *s = from;
        *breaks_left = wanted;
        return skip_breaks_utf8(p, n, avail(), width, s, breaks_left);
    }

    // How many bytes at p end a character that begins before it (`before`
    // bytes readable there, p[0, avail) after).
    int carry_at(const uint8_t* p, size_t before, size_t avail) const {
        if (styled_) return styled_carry_at(p, before, avail);
        return utf8_ ? utf8_carry_at(p, before, avail) : 0;
    }

    // A scan that counted up to the character at p (read within p[0, avail))
    // and stands at `column` has counted the line before or after the one
    // that holds it: a wide character that finds only a row's last cell
    // begins the next line (+1); a zero-width one after a full row still
    // belongs to that row (-1). 0 for every other.
    int line_shift_at(const uint8_t* p, size_t avail, int column, int width) const;
    // The lines counted from *s over p[0, seen) to the one that holds the
    // character at p[seen] (`at_char`: one begins there; else the count of
    // the bytes alone).
    int64_t count_to_char(const uint8_t* p, size_t seen, size_t avail, int width, scan_state* s,
                          bool at_char = true) const {
        int64_t n = count(p, seen, avail, width, s);
        if (at_char && s->carry == 0 && seen < avail)
            n += line_shift_at(p + seen, avail - seen, s->column, width);
        return n;
    }

    // The character at p, read within p[0, avail) (avail >= 1).
    dos::utf8_unit char_at(const uint8_t* p, size_t avail) const {
        const uint8_t b = p[0];
        if (!utf8_ || b < 0x80) return dos::utf8_unit{1, b, dos::char_class::narrow};
        return dos::utf8_unit_at(p, avail);
    }
    // The unit at p (a character, or in the styled rule a sequence or a
    // character with its overstrikes), read within p[0, avail).
    styled_unit unit_at(const uint8_t* p, size_t avail) const {
        if (styled_ && (p[0] == 0x1B || (avail > 1 && p[1] == 0x08) || p[0] >= 0x80))
            return styled_unit_at(p, avail);
        styled_unit u;
        u.ch = char_at(p, avail);
        u.bytes = u.ch.bytes;
        return u;
    }

    // Where the character that holds byte `here` of b[0, n) begins: `here`
    // less the bytes of it before `here`.
    size_t char_start_in(const uint8_t* b, size_t here, size_t n) const;

    // The row that begins at data[at] (of data[0, count)) draws one cell a
    // byte in either rule: its `cells` + 1 bytes (a mark after a full row
    // would join it), or all up to count when the text ends there
    // (`at_end`) sooner, are ASCII without a CR. Always so in the code page
    // 437 rule.
    bool plain_row(const uint8_t* data, int64_t at, int64_t count, bool at_end, int cells) const {
        return !utf8_ || (at >= 0 && ascii_row(data + at, count - at, at_end, cells, styled_));
    }

  private:
    display_rule(bool utf8, bool styled) : utf8_(utf8), styled_(styled) {}
    static bool ascii_row(const uint8_t* p, int64_t left, bool at_end, int cells, bool styled);

    bool utf8_ = false;
    bool styled_ = false;
};

} // namespace engine

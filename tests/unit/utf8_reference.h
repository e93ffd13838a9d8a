// The UTF-8 text mode's display-line rule written out plainly, one character
// at a time, with a decoder of its own (the table of well-formed sequences of
// the Unicode standard): the oracle of the rule's kernels, the index pass and
// the fuzz targets. Also random text of the kinds that rule meets.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/char_class.h"

namespace utf8_reference {

// The length of the well-formed sequence at s[i] (2 to 4), or 0.
inline size_t sequence_at(const std::string& s, size_t i) {
    auto at = [&](size_t k) { return k < s.size() ? static_cast<uint8_t>(s[k]) : 0; };
    auto in = [](uint8_t b, int lo, int hi) { return b >= lo && b <= hi; };
    const uint8_t b0 = at(i), b1 = at(i + 1), b2 = at(i + 2), b3 = at(i + 3);
    if (in(b0, 0xC2, 0xDF)) return in(b1, 0x80, 0xBF) ? 2 : 0;
    const bool tail2 = in(b2, 0x80, 0xBF);
    if (b0 == 0xE0) return in(b1, 0xA0, 0xBF) && tail2 ? 3 : 0;
    if (in(b0, 0xE1, 0xEC) || in(b0, 0xEE, 0xEF)) return in(b1, 0x80, 0xBF) && tail2 ? 3 : 0;
    if (b0 == 0xED) return in(b1, 0x80, 0x9F) && tail2 ? 3 : 0;
    const bool tail3 = tail2 && in(b3, 0x80, 0xBF);
    if (b0 == 0xF0) return in(b1, 0x90, 0xBF) && tail3 ? 4 : 0;
    if (in(b0, 0xF1, 0xF3)) return in(b1, 0x80, 0xBF) && tail3 ? 4 : 0;
    if (b0 == 0xF4) return in(b1, 0x80, 0x8F) && tail3 ? 4 : 0;
    return 0;
}

inline char32_t code_point(const std::string& s, size_t i, size_t len) {
    char32_t u = static_cast<uint8_t>(s[i]) & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) u = u << 6 | (static_cast<uint8_t>(s[i + k]) & 0x3F);
    return u;
}

inline dos::char_class class_at(const std::string& s, size_t i, size_t len) {
    return len ? dos::class_of(code_point(s, i, len)) : dos::char_class::narrow;
}

// The first byte of the character that holds byte s[i] (a valid sequence,
// or the single byte itself).
inline size_t char_start(const std::string& s, size_t i) {
    for (size_t k = 1; k <= 3 && k <= i; ++k) {
        const uint8_t b = static_cast<uint8_t>(s[i - k]);
        if (b >= 0x80 && sequence_at(s, i - k) > k) return i - k;
    }
    return i;
}

// How a line broke.
enum class break_kind {
    lf,     // the next line begins after the LF
    wrap,   // a row filled: after the character, and any zero-width ones that join it
    before, // a wide character moved on: the next line begins with it
};

// Walks the rule from byte `from` with the given column (`width`: a row just
// filled): calls at(first byte, bytes) for each character and brk(where the
// character that broke ends, how) for each line break, in order.
template <class At, class Break>
void walk(const std::string& s, size_t from, int width, int* column, At at, Break brk) {
    for (size_t i = from; i < s.size();) {
        const uint8_t b = static_cast<uint8_t>(s[i]);
        const size_t len = b < 0x80 ? 0 : sequence_at(s, i);
        const size_t bytes = len ? len : 1;
        const dos::char_class kind = class_at(s, i, len);
        at(i, bytes);
        i += bytes;
        if (b == '\n') {
            *column = 0;
            brk(i, break_kind::lf);
            continue;
        }
        const bool zero = kind == dos::char_class::invisible || kind == dos::char_class::mark;
        if (zero) { // joins the character before, even on a full row
            if (kind == dos::char_class::mark && *column == 0) *column = 1;
            continue;
        }
        if (*column == width) *column = 0; // the full row is left
        if (b == '\r') continue;
        if (b == '\t') {
            *column += 8 - *column % 8;
        } else {
            const int cells = kind == dos::char_class::wide ? 2 : 1;
            if (cells == 2 && *column == width - 1) *column = 0, brk(i - bytes, break_kind::before);
            *column += cells;
        }
        if (*column >= width) *column = width, brk(i, break_kind::wrap);
    }
}

struct count_result {
    int64_t breaks = 0;
    int column = 0;
};

inline count_result count(const std::string& s, int width, int column = 0) {
    count_result r;
    walk(
        s, 0, width, &column, [](size_t, size_t) {}, [&](size_t, break_kind) { ++r.breaks; });
    r.column = column;
    return r;
}

// Where each line after a break begins, from byte `from` and a column.
inline std::vector<size_t> line_starts(const std::string& s, int width, size_t from = 0,
                                       int column = 0) {
    std::vector<size_t> starts;
    walk(
        s, from, width, &column, [](size_t, size_t) {},
        [&](size_t next, break_kind how) {
            // A filled row keeps the zero-width characters right after it.
            while (how == break_kind::wrap && next < s.size()) {
                const size_t len = sequence_at(s, next);
                const dos::char_class kind = class_at(s, next, len);
                if (kind != dos::char_class::invisible && kind != dos::char_class::mark) break;
                next += len;
            }
            starts.push_back(next);
        });
    return starts;
}

// The display lines as byte ranges [first, end): a line ended by LF ends
// before it, any other where the next begins.
struct line_range {
    size_t first, end;
};
inline std::vector<line_range> lines(const std::string& s, int width = 80) {
    std::vector<line_range> out{{0, s.size()}};
    for (size_t next : line_starts(s, width)) {
        out.back().end = next > 0 && s[next - 1] == '\n' ? next - 1 : next;
        out.push_back({next, s.size()});
    }
    return out;
}

// The line and column after every 2048-byte block (entry 0: line 1, column
// 0), each character counted in the block of its first byte.
struct entry {
    int64_t line;
    int column;
};
inline std::vector<entry> index(const std::string& s, int width = 80) {
    const size_t block = 2048;
    const size_t blocks = (s.size() + block - 1) / block;
    std::vector<entry> out{{1, 0}};
    int64_t line = 1;
    int column = 0;
    walk(
        s, 0, width, &column,
        [&](size_t first, size_t) {
            while (out.size() <= blocks && first >= out.size() * block)
                out.push_back({line, column});
        },
        [&](size_t, break_kind) { ++line; });
    while (out.size() <= blocks) out.push_back({line, column});
    return out;
}

// Random text: words of Latin with accents, Cyrillic, CJK and kana, emoji,
// combining marks and invisible characters, with line ends and TABs, long
// lines, and now and then bytes that are no part of a valid sequence.
enum class text_kind { mixed, wide_lines, marks, broken, any };

inline std::string random_text(std::mt19937& rng, text_kind kind, size_t n) {
    // No marks here: a chunk with one goes character by character, and the
    // chunks' masks are what these pieces are for.
    static const char* const pieces[] = {
        "word",
        "caf\xc3\xa9",
        "\xc3\xbc",
        "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0",
        "\xe4\xb8\xad\xe6\x96\x87",
        "\xe3\x81\x8b\xe3\x82\x9b",
        "\xf0\x9f\x98\x80",
        "\xe2\x80\x8d",
        "\xef\xbb\xbf",
        "\xc2\x85",
        "\xea\xb0\x80",
        "\xef\xbc\x8c",
        " ",
        " ",
        "\t",
        "\n",
        "\r\n",
        "\xcd\xb8",
        "\xee\x80\x80",
        "\xe0\xa4\x95",
        "\xed\x9f\xbb",
        "\xf0\xa0\x80\x80",
        "\xf3\xa0\x80\x81",
        "\xe3\x80\x81",
        "\xe3\x80\xbf",
        "\xe3\x81\x80",
        "\xe3\x84\x80",
        "\xe3\x90\x80",
        "\xe3\x83\xbc",
    };
    static const char* const broken[] = {
        "\xff",         "\x80",         "\xe4\xb8",         "\xc0\xaf",
        "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xf0\x9f\x98"};
    auto pick = [&](size_t k) { return static_cast<size_t>(rng() % k); };
    std::string s;
    while (s.size() < n) {
        switch (kind) {
        case text_kind::mixed:
            s += pieces[pick(sizeof pieces / sizeof *pieces)];
            break;
        case text_kind::wide_lines: // long lines of wide characters, odd columns among them
            s += pick(9) == 0    ? "a"
                 : pick(40) == 0 ? "\n"
                 : pick(3)       ? "\xe4\xb8\xad"
                                 : "\xf0\x9f\x98\x80";
            break;
        case text_kind::marks: // long lines, a mark now and then, after a full row too
            s += pick(30) == 0    ? "\xcc\x81"
                 : pick(300) == 0 ? "\n"
                 : pick(12) == 0  ? "\xe2\x80\x8b"
                 : pick(3)        ? "o"
                                  : "\xe4\xb8\xad";
            break;
        case text_kind::broken:
            s += pick(3) == 0 ? broken[pick(sizeof broken / sizeof *broken)]
                              : pieces[pick(sizeof pieces / sizeof *pieces)];
            break;
        case text_kind::any:
            s += static_cast<char>(rng());
            break;
        }
    }
    s.resize(n);
    return s;
}

} // namespace utf8_reference

// The UTF-8 rule: whole chunks through the vector kernels, the rest (and any
// width or column they do not take) character by character.
#include "text/utf8_rule.h"

#include <algorithm>

namespace engine {

alignas(64) uint8_t utf8_cell_table[utf8_cell_table_end / 4];
alignas(32) uint8_t utf8_e3_bitmaps[32];
alignas(32) uint8_t utf8_two_bitmaps[2][32];
alignas(64) uint8_t utf8_lead_entries[64];
alignas(64) uint8_t utf8_pair_entries[3][64];
alignas(64) uint8_t utf8_emoji_blocks[64];
alignas(64) uint8_t utf8_slot_planes[2][256];
alignas(64) uint8_t utf8_emoji_planes[2][256];
alignas(64) uint8_t utf8_two_planes[2][256];

namespace {

// Fills utf8_cell_table and utf8_e3_bitmaps from the class table, once, the
// first time a count or a skip needs them: the program starts without paying
// for them (128 K look-ups) when the UTF-8 text mode is off.
void fill_tables() {
    for (char32_t u = 0; u < utf8_cell_table_end; ++u) {
        const dos::char_class kind = dos::class_of(u);
        const int cells = kind == dos::char_class::invisible ? utf8_invisible
                          : kind == dos::char_class::mark    ? utf8_mark
                          : kind == dos::char_class::wide    ? 2
                                                             : 1;
        utf8_cell_table[u >> 2] |= static_cast<uint8_t>(cells << (2 * (u & 3)));
        if (u >= 0x3000 && u < 0x3100 && cells != 2)
            utf8_e3_bitmaps[(u - 0x3000) >> 3] |= static_cast<uint8_t>(1u << (u & 7));
        if (u >= 0x580 && u < 0x680) {
            const unsigned first = 0xC0 | u >> 6, second = 0x80 | (u & 63);
            const size_t at = (first & 3) * 8 + (second & 63) / 8;
            const uint8_t bit = static_cast<uint8_t>(1u << (second & 7));
            if (cells != 1) utf8_two_bitmaps[0][at] |= bit;
            if (cells == utf8_mark) utf8_two_bitmaps[1][at] |= bit;
        }
    }
}

int entry_of(char32_t u) {
    return utf8_cell_table[u >> 2] >> (2 * (u & 3)) & 3;
}

// Entry `e` of number n in the bit planes `planes` (utf8_rule.h).
template <size_t N> void set_planes(uint8_t (*planes)[N], size_t n, int e) {
    for (int bit = 0; bit < 2; ++bit)
        if (e >> bit & 1) planes[bit][n >> 3] |= static_cast<uint8_t>(1u << (n & 7));
}

// The entry all `count` code points from `first` share, or -1.
int shared_entry(char32_t first, char32_t count) {
    for (char32_t u = first + 1; u < first + count; ++u)
        if (entry_of(u) != entry_of(first)) return -1;
    return entry_of(first);
}

// The tables of the vector look-ups. Slots go first to the pairs of common
// punctuation, kana and full-width forms, then to the other mixed pairs of
// E3, EF and E2 in order while slots are left.
void fill_vector_tables() {
    for (int lead = 0xC2; lead < 0xF0; ++lead) {
        // E0 and ED never settle: a chunk whose leads all settle skips the
        // check of the second bytes that these two narrow.
        const int e = lead == 0xE0 || lead == 0xED ? -1
                      : lead < 0xE0                ? shared_entry(char32_t(lead & 31) << 6, 64)
                                                   : shared_entry(char32_t(lead & 15) << 12, 4096);
        const bool by_pair = lead == 0xE2 || lead == 0xE3 || lead == 0xEF;
        utf8_lead_entries[lead & 63] =
            static_cast<uint8_t>((lead >= 0xE0 ? utf8_three : 0) | (by_pair  ? utf8_by_pair
                                                                    : e >= 0 ? utf8_settled | e
                                                                             : 0));
    }
    for (int lead = 0xF0; lead <= 0xF4; ++lead) utf8_lead_entries[lead & 63] = utf8_four;
    for (char32_t u = 0; u < 0x800; ++u) set_planes(utf8_two_planes, u, entry_of(u));
    int emoji_slots = 0;
    for (int third = 0; third < 64; ++third) {
        const char32_t base = 0x1F000 | char32_t(third) << 6;
        const int e = shared_entry(base, 64);
        if (e >= 0) {
            utf8_emoji_blocks[third] = static_cast<uint8_t>(utf8_settled | e);
        } else if (emoji_slots < utf8_slot_count) {
            utf8_emoji_blocks[third] = static_cast<uint8_t>(utf8_slotted | emoji_slots);
            for (char32_t t = 0; t < 64; ++t)
                set_planes(utf8_emoji_planes, static_cast<size_t>(emoji_slots) * 64 + t,
                           entry_of(base | t));
            ++emoji_slots;
        }
    }
    const uint8_t firsts[3] = {0xE2, 0xE3, 0xEF};
    for (int f = 0; f < 3; ++f)
        for (int second = 0; second < 64; ++second) {
            const int e = shared_entry(char32_t(firsts[f] & 15) << 12 | char32_t(second) << 6, 64);
            utf8_pair_entries[f][second] = e >= 0 ? static_cast<uint8_t>(utf8_settled | e) : 0;
        }
    int slots = 0;
    auto give = [&](int f, int second) {
        uint8_t& entry = utf8_pair_entries[f][second & 63];
        if (slots == utf8_slot_count || entry != 0) return; // settled, or slotted already
        entry = static_cast<uint8_t>(utf8_slotted | slots);
        const char32_t base = char32_t(firsts[f] & 15) << 12 | char32_t(second & 63) << 6;
        for (char32_t t = 0; t < 64; ++t)
            set_planes(utf8_slot_planes, static_cast<size_t>(slots) * 64 + t, entry_of(base | t));
        ++slots;
    };
    const uint8_t first_pairs[][2] = {{1, 0x80}, {1, 0x81}, {1, 0x82}, {1, 0x83}, {2, 0xBC},
                                      {2, 0xBD}, {0, 0x80}, {0, 0x9C}, {0, 0x9D}};
    for (const auto& pair : first_pairs) give(pair[0], pair[1]);
    for (int f : {1, 2, 0})
        for (int second = 0x80; second < 0xC0; ++second) give(f, second);
}

// Safe from any thread: the index pass's workers may be the first.
inline void tables_ready() {
    static const bool filled = (fill_tables(), fill_vector_tables(), true);
    (void)filled;
}

// One byte that is not part of a sequence; true when it ends a display line.
// A row that is full (column == width) is left once something other than a
// zero-width character comes.
inline bool byte_step(uint8_t b, int width, int* column) {
    if (b == '\n') {
        *column = 0;
        return true;
    }
    if (*column == width) *column = 0;
    if (b == '\r') return false;
    *column += b == '\t' ? 8 - (*column % 8) : 1;
    if (*column >= width) {
        *column = width;
        return true;
    }
    return false;
}

// A character of the given class; its breaks (a wide one may break the line
// before it, and after it too on the narrowest rows). *broke_before: it
// begins the line it broke.
inline int char_step(dos::char_class kind, int width, int* column, bool* broke_before) {
    *broke_before = false;
    if (kind == dos::char_class::invisible || kind == dos::char_class::mark) {
        // Zero width: it joins the character before it, even one that filled
        // its row; only at a line's start does a mark take a cell.
        if (kind == dos::char_class::mark && *column == 0) *column = 1;
        return 0;
    }
    if (*column == width) *column = 0;
    const int cells = kind == dos::char_class::wide ? 2 : 1;
    int breaks = 0;
    if (cells == 2 && *column == width - 1) {
        *broke_before = true;
        breaks = 1;
        *column = 0;
    }
    *column += cells;
    if (*column >= width) {
        ++breaks;
        *column = width;
    }
    return breaks;
}

inline bool zero_width(dos::char_class kind) {
    return kind == dos::char_class::invisible || kind == dos::char_class::mark;
}

// The kernels take chunks when no chunk can wrap a row twice.
inline bool chunks_apply(int width, int column) {
    return width >= static_cast<int>(chunk_bytes) + 8 && column >= 0 && column <= width;
}

int64_t count_with(const scan_kernels& k, const uint8_t* p, size_t n, size_t avail, int width,
                   utf8_state* s) {
    size_t i = static_cast<size_t>(s->carry);
    int64_t breaks = 0;
    if (i < n && chunks_apply(width, s->column))
        i = k.utf8_count(p, i, n, avail, width, &s->column, &breaks);
    i = utf8_count_plain(p, i, n, avail, width, &s->column, &breaks);
    s->carry = static_cast<int>(i - n);
    return breaks;
}

size_t skip_with(const scan_kernels& k, const uint8_t* p, size_t n, size_t avail, int width,
                 utf8_state* s, int64_t* breaks_left) {
    size_t i = static_cast<size_t>(s->carry);
    if (i<n&& * breaks_left> 0 && chunks_apply(width, s->column))
        i = k.utf8_skip(p, i, n, avail, width, &s->column, breaks_left);
    i = utf8_skip_plain(p, i, n, avail, width, &s->column, breaks_left);
    s->carry = i > n ? static_cast<int>(i - n) : 0;
    return i;
}

} // namespace

size_t utf8_count_plain(const uint8_t* p, size_t from, size_t end, size_t avail, int width,
                        int* column, int64_t* breaks) {
    size_t i = from;
    int64_t found = 0;
    while (i < end) {
        const uint8_t b = p[i];
        if (b < 0x80) {
            ++i;
            found += byte_step(b, width, column);
            continue;
        }
        const utf8_char c = utf8_char_at(p + i, avail - i);
        bool before;
        found += char_step(c.kind, width, column, &before);
        i += static_cast<size_t>(c.bytes);
    }
    *breaks += found;
    return i;
}

size_t utf8_skip_plain(const uint8_t* p, size_t from, size_t n, size_t avail, int width,
                       int* column, int64_t* breaks_left) {
    size_t i = from;
    while (*breaks_left > 0 && i < n) {
        const uint8_t b = p[i];
        if (b < 0x80) {
            ++i;
            if (byte_step(b, width, column)) --*breaks_left;
            continue;
        }
        const utf8_char c = utf8_char_at(p + i, avail - i);
        bool before = false;
        const int breaks = char_step(c.kind, width, column, &before);
        if (before && *breaks_left == 1) { // the wanted line begins with this character
            *column = 0;
            *breaks_left = 0;
            return i;
        }
        i += static_cast<size_t>(c.bytes);
        *breaks_left -= std::min<int64_t>(breaks, *breaks_left);
    }
    // A row just filled keeps the zero-width characters that follow it.
    while (*breaks_left == 0 && *column == width && i < n && p[i] >= 0x80) {
        const utf8_char c = utf8_char_at(p + i, avail - i);
        if (!zero_width(c.kind)) break;
        i += static_cast<size_t>(c.bytes);
    }
    return i;
}

utf8_char utf8_char_at(const uint8_t* p, size_t avail) {
    char32_t u = 0;
    const int len = p[0] < 0x80 ? 0 : dos::utf8_length(p, avail, &u);
    if (len == 0) return utf8_char{1, p[0], dos::char_class::narrow};
    return utf8_char{len, u, dos::class_of(u)};
}

int utf8_carry_at(const uint8_t* p, size_t before, size_t avail) {
    const size_t back = std::min<size_t>(before, 3);
    for (size_t k = 1; k <= back; ++k) {
        const uint8_t b = p[-static_cast<ptrdiff_t>(k)];
        if ((b & 0xC0) == 0x80) continue; // a continuation byte: its lead is further back
        char32_t u;
        const int len = dos::utf8_length(p - k, avail + k, &u);
        return len > static_cast<int>(k) ? len - static_cast<int>(k) : 0;
    }
    return 0; // no lead within reach: the bytes at p begin nothing before them
}

int64_t count_breaks_utf8(const uint8_t* p, size_t n, size_t avail, int width, utf8_state* s) {
    tables_ready();
    return count_with(best_scan_kernels(), p, n, avail, width, s);
}

size_t skip_breaks_utf8(const uint8_t* p, size_t n, size_t avail, int width, utf8_state* s,
                        int64_t* breaks_left) {
    tables_ready();
    return skip_with(best_scan_kernels(), p, n, avail, width, s, breaks_left);
}

int64_t count_breaks_utf8_isa(scan_isa isa, const uint8_t* p, size_t n, size_t avail, int width,
                              utf8_state* s) {
    tables_ready();
    return count_with(scan_kernels_for(isa), p, n, avail, width, s);
}

size_t skip_breaks_utf8_isa(scan_isa isa, const uint8_t* p, size_t n, size_t avail, int width,
                            utf8_state* s, int64_t* breaks_left) {
    tables_ready();
    return skip_with(scan_kernels_for(isa), p, n, avail, width, s, breaks_left);
}

} // namespace engine

// Choosing the filter bytes of a search, and the full comparison of a
// candidate.
#include "text/search_plan.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Printable bytes from the most to the least frequent in ordinary text and
// source code; the filter wants the rarest, so candidates are few.
const char by_frequency[] = " etaoinsrhldcumfpgwyb.,\n\r\tvk0_1-2()=;\"'/3:45TSACIMP96*78ER"
                            "DLNOBFHWGU{}[]<>#&!?+%@$|\\^~`xYVKJjqzQXZ";

bool is_letter(uint8_t b) {
    return static_cast<uint8_t>((b | 0x20) - 'a') < 26;
}

// Higher is rarer: 0x00 and 0xFF fill binary files; other bytes outside the
// list are rare in any file. A table, as the viewer plans a search for
// every 8192-byte read.
struct rarity_table {
    uint8_t exact[256], any_case[256];
    rarity_table() {
        for (int b = 0; b < 256; ++b) exact[b] = 200;
        exact[0x00] = exact[0xFF] = 10;
        for (int i = 0; by_frequency[i]; ++i) exact[static_cast<uint8_t>(by_frequency[i])] = i;
        // In any case both cases match: as common as the commoner of the two.
        for (int b = 0; b < 256; ++b)
            any_case[b] = is_letter(b) ? std::min(exact[b], exact[b ^ 0x20]) : exact[b];
    }
};

int rarity(uint8_t b, bool any_case) {
    static const rarity_table table;
    return any_case ? table.any_case[b] : table.exact[b];
}

inline uint8_t fold(uint8_t b) {
    return static_cast<uint8_t>(b - 'A') < 26 ? b | 0x20 : b;
}

} // namespace

search_plan plan_search(const uint8_t* needle, size_t len, bool any_case) {
    search_plan s{};
    s.needle = needle;
    s.len = len;
    s.any_case = any_case;
    auto key = [&](size_t i) { return any_case ? fold(needle[i]) : needle[i]; };
    // The rarest byte, then the rarest other position, preferring a
    // different byte value: two equal bytes filter less.
    for (size_t i = 1; i < len; ++i)
        if (rarity(needle[i], any_case) > rarity(needle[s.at1], any_case)) s.at1 = i;
    s.at2 = s.at1;
    int best = -1;
    for (size_t i = 0; i < len; ++i) {
        if (i == s.at1) continue;
        int r = rarity(needle[i], any_case) + (key(i) != key(s.at1) ? 1000 : 0);
        if (r > best) best = r, s.at2 = i;
    }
    auto set = [&](size_t at, uint8_t* want, uint8_t* fold_bit) {
        *fold_bit = any_case && is_letter(needle[at]) ? 0x20 : 0;
        *want = needle[at] | *fold_bit;
    };
    set(s.at1, &s.want1, &s.fold1);
    set(s.at2, &s.want2, &s.fold2);
    return s;
}

bool matches_at(const uint8_t* p, const search_plan& s) {
    if (!s.any_case) return std::memcmp(p, s.needle, s.len) == 0;
    for (size_t k = 0; k < s.len; ++k)
        if (fold(p[k]) != fold(s.needle[k])) return false;
    return true;
}

} // namespace engine

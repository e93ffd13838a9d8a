// The character class table, and strict UTF-8 decoding.
#include "platform/char_class.h"

namespace dos {

#include "platform/char_class_table.inc"

static_assert(char_class_block == 128, "class_of indexes blocks of 128 code points");

int utf8_length(const uint8_t* p, size_t avail, char32_t* u) {
    const uint8_t lead = p[0];
    // The second byte's range rules out overlong forms (E0, F0), surrogates
    // (ED) and code points past U+10FFFF (F4).
    uint8_t low = 0x80, high = 0xBF;
    int len;
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (avail < static_cast<size_t>(len) || p[1] < low || p[1] > high) return 0;
    char32_t v = lead & (0x7F >> len);
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        v = v << 6 | (p[i] & 0x3F);
    }
    *u = v;
    return len;
}

} // namespace dos

// Cutting a menu text into items and showing one item as cells.
#include "widgets/item_table.h"

namespace widgets {

namespace {

constexpr unsigned char CR = 0x0D, LF = 0x0A;

} // namespace

void item_table::build(const unsigned char* t, int length, int width) {
    // The table keeps only this pointer, so fill reads the caller's text later. An empty or null
    // text leaves just the leading 0 in start: built, with no items.
    text = t;
    start.assign(1, 0);
    if (!t || length < 0) length = 0;
    if (width < 1) width = 1;
    int counted = 0;
    int i = 0;
    while (i < length) {
        unsigned char c = t[i++];
        if (c == CR) continue;
        if (c == LF) {
            start.push_back(i);
            counted = 0;
            continue;
        }
        if (++counted < width) continue;
        // With width 2, "ab", CR, LF, "cd" gives starts 0, 4, 6: taking the break here keeps it
        // from becoming an empty item.
        if (i < length && t[i] == CR) ++i;
        if (i < length && t[i] == LF) ++i;
        start.push_back(i);
        counted = 0;
    }
    if (counted > 0) start.push_back(length);
}

void item_table::fill(int k, int width, int attr, dos::cell* out) const {
    const dos::cell blank{' ', static_cast<uint8_t>(attr)};
    for (int c = 0; c < width; ++c) out[c] = blank;
    if (k < 0 || k >= count()) return;
    int c = 0;
    // Both bounds matter, since this width need not be the one build cut with.
    for (int i = offset(k); i < offset(k + 1) && c < width; ++i) {
        if (text[i] == CR) continue;
        if (text[i] == LF) break;
        out[c++].ch = text[i];
    }
}

} // namespace widgets

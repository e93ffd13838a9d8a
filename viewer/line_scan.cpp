// The display-line rule, one byte at a time.
#include "viewer/line_scan.h"

namespace viewer {

namespace {
// One byte of the rule; true when it ends a display line.
inline bool step(uint8_t b, int width, int* column) {
    if (b == '\n') {
        *column = 0;
        return true;
    }
    if (b == '\r') return false;
    *column += b == '\t' ? 8 - (*column % 8) : 1;
    if (*column >= width) {
        *column = 0;
        return true;
    }
    return false;
}
} // namespace

int64_t count_breaks(const uint8_t* p, size_t n, int width, int* column) {
    int64_t breaks = 0;
    for (size_t i = 0; i < n; ++i) breaks += step(p[i], width, column);
    return breaks;
}

size_t skip_breaks(const uint8_t* p, size_t n, int width, int* column, int64_t* breaks_left) {
    size_t i = 0;
    while (*breaks_left > 0 && i < n)
        if (step(p[i++], width, column)) --*breaks_left;
    return i;
}

} // namespace viewer

// The display-line rule: whole chunks through the vector kernels, the rest
// (and any width or column they do not take) one byte at a time.
#include "text/line_scan.h"

namespace engine {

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

// The chunk kernels keep one wrap per run by needing lines at least a chunk
// wide, and a column already inside the line.
inline bool chunks_apply(int width, int column) {
    return width >= static_cast<int>(chunk_bytes) && column >= 0 && column < width;
}

int64_t count_with(const scan_kernels& k, const uint8_t* p, size_t n, int width, int* column) {
    int64_t breaks = 0;
    size_t i = 0;
    if (chunks_apply(width, *column)) {
        size_t chunks = n / chunk_bytes;
        breaks = k.count(p, chunks, width, column);
        i = chunks * chunk_bytes;
    }
    for (; i < n; ++i) breaks += step(p[i], width, column);
    return breaks;
}

size_t skip_with(const scan_kernels& k, const uint8_t* p, size_t n, int width, int* column,
                 int64_t* breaks_left) {
    size_t i = 0;
    if (*breaks_left > 0 && chunks_apply(width, *column))
        i = k.skip(p, n / chunk_bytes, width, column, breaks_left);
    while (*breaks_left > 0 && i < n)
        if (step(p[i++], width, column)) --*breaks_left;
    return i;
}

} // namespace

int64_t count_breaks(const uint8_t* p, size_t n, int width, int* column) {
    return count_with(best_scan_kernels(), p, n, width, column);
}

size_t skip_breaks(const uint8_t* p, size_t n, int width, int* column, int64_t* breaks_left) {
    return skip_with(best_scan_kernels(), p, n, width, column, breaks_left);
}

int64_t count_breaks_isa(scan_isa isa, const uint8_t* p, size_t n, int width, int* column) {
    return count_with(scan_kernels_for(isa), p, n, width, column);
}

size_t skip_breaks_isa(scan_isa isa, const uint8_t* p, size_t n, int width, int* column,
                       int64_t* breaks_left) {
    return skip_with(scan_kernels_for(isa), p, n, width, column, breaks_left);
}

} // namespace engine

// The display-line rule over runs of bytes: LF breaks a line, CR takes no
// column, TAB goes to the next multiple of 8, and a line breaks once its
// column reaches the width. Shared by the index pass, positioning and paging.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/scan_isa.h"

namespace engine {

// Applies the rule to n bytes from *column; returns the number of line
// breaks and leaves the column reached in *column.
int64_t count_breaks(const uint8_t* p, size_t n, int width, int* column);

// Applies the rule byte by byte until *breaks_left breaks have happened or
// the n bytes are used up. Returns the bytes consumed: after the byte that
// made the last wanted break, so that the next line starts there. *column and
// *breaks_left are updated; *breaks_left is 0 when all breaks were found.
size_t skip_breaks(const uint8_t* p, size_t n, int width, int* column, int64_t* breaks_left);

// The same with the kernels of one instruction set (for tests and
// benchmarks); the two above use the best one this processor runs.
int64_t count_breaks_isa(scan_isa isa, const uint8_t* p, size_t n, int width, int* column);
size_t skip_breaks_isa(scan_isa isa, const uint8_t* p, size_t n, int width, int* column,
                       int64_t* breaks_left);

} // namespace engine

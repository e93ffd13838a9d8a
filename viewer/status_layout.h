// The status line's layout: the file's name and four numbers (byte, line,
// total lines, file length) with their labels, on one row of 80 columns or fewer, for
// numbers of any width up to 19 digits.
#pragma once

namespace viewer {

struct status_values {
    const char* name;
    const char* byte;
    const char* line;
    const char* total;
    const char* length;
};

// Writes the 80 characters of the row (unused cells are blanks, the 80th a
// NUL byte, which shows as a blank). While every number leaves a blank before
// what follows it, each field keeps its fixed column. A wider number pushes
// what follows to the right. When the row would run past its 80th column,
// these give way, one step at a time, until it fits: the long labels (Total
// Lines= becomes Lines=, Filelength= becomes Size=); the spaces (one blank
// between fields, the name as long as it is); the labels Byte and Line; the
// other labels; the name. A number is never cut, and a blank always stands
// between it and the next field. Returns whether the name is on the row
// (from column 2).
// On a row narrower than 80 columns (`width`, from 40) the same steps give
// way within it.
constexpr int status_row_width = 80;
bool status_layout(const status_values& v, char* out /* width */, int width = status_row_width);

} // namespace viewer

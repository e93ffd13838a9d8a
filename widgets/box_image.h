// Box images: a string of width x height characters drawn as a framed
// rectangle, row after row. Building one from its inner rows, and drawing one
// in a single attribute (the viewer's prompts and the ERROR box alike).
#pragma once

#include <initializer_list>

namespace widgets {

// Frames `inner` rows of width - 2 characters (shorter ones padded with
// blanks) with the single-line frame characters; out receives
// width * (rows + 2) characters, no terminator.
void make_box(char* out, int width, std::initializer_list<const char*> inner);

// Draws `count` characters of `image`, `width` to a row, from (left, top),
// every cell in `attr`. Uses no heap, so a critical-error handler may call it.
void draw_box(int left, int top, int width, int count, const char* image, int attr);

} // namespace widgets

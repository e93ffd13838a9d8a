// What a click on the menu line stands for: the key of the label under the
// pointer.
#pragma once

// The key code of the menu-line label at a 0-based mouse column (pixel x / 8;
// screen column = mouse column + 1), or 0 for the blanks between labels and
// anything outside them.
unsigned top_line_key(int mouse_column);

// How a PC attribute byte looks on a terminal: its colours in the terminal's
// numbering and the video attributes that stand in for what the terminal
// lacks. A pure function of the byte, the mode and the terminal's abilities.
#pragma once

#include <cstdint>

namespace dos {

struct display_caps {
    int colors = 0;     // colours the terminal has (0: none, or NO_COLOR)
    bool blink = false; // it can blink text
};

struct cell_style {
    int fg = -1, bg = -1; // terminal colour numbers; -1 the terminal's own
    bool bold = false, blink = false, reverse = false, underline = false;
    bool invisible = false; // a blank in place of the character (in the background colour)

    bool operator==(const cell_style& o) const {
        return fg == o.fg && bg == o.bg && bold == o.bold && blink == o.blink &&
               reverse == o.reverse && underline == o.underline && invisible == o.invisible;
    }
};

// The style of attribute `attr` in a monochrome mode (7, 2) or a colour
// mode. Bit 7 (blink) marks found text, so it is shown in a way that needs
// no blinking as well: a bright background with 16 colours, else reverse
// video and underline; blinking is added where the terminal can blink.
cell_style style_for(uint8_t attr, bool monochrome, const display_caps& caps);

} // namespace dos

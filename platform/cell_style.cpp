// PC attributes to terminal colours and video attributes.
#include "platform/cell_style.h"

namespace dos {

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to
// the terminal's (black, red, green, yellow, blue, magenta, cyan, white).
const int terminal_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Marks bit 7 without colours or blinking.
void mark_without_blink(cell_style& s) {
    s.reverse = !s.reverse;
    s.underline = true;
}

// The rules of the monochrome adapter: grey on black is normal, black on
// grey reverse, blue underlined, black on black invisible; bit 3 bright.
cell_style monochrome_style(uint8_t attr) {
    cell_style s;
    int fg = attr & 7, bg = (attr >> 4) & 7;
    if (fg == 0 && bg == 0) {
        s.invisible = true;
        return s;
    }
    if (fg == 0 && bg == 7) s.reverse = true;
    if (fg == 1 && bg == 0) s.underline = true;
    s.bold = (attr & 8) != 0;
    return s;
}

// Colour attributes on a terminal without colours: a coloured background
// becomes reverse video, so bars and boxes stand out from the text.
cell_style colourless_style(uint8_t attr) {
    cell_style s;
    int fg = attr & 7, bg = (attr >> 4) & 7;
    if (fg == bg && !(attr & 8)) {
        s.invisible = true;
        return s;
    }
    s.reverse = bg != 0;
    s.bold = (attr & 8) != 0;
    return s;
}

} // namespace

cell_style style_for(uint8_t attr, bool monochrome, const display_caps& caps) {
    const bool marked = (attr & 0x80) != 0;
    cell_style s;
    if (monochrome || caps.colors < 8) {
        s = monochrome ? monochrome_style(attr) : colourless_style(attr);
        if (marked && !s.invisible) mark_without_blink(s);
    } else {
        s.fg = terminal_colour[attr & 7];
        s.bg = terminal_colour[(attr >> 4) & 7];
        if (caps.colors >= 16) {
            if (attr & 8) s.fg += 8;
            if (marked && s.bg + 8 != s.fg)
                s.bg += 8;
            else if (marked) // the bright background would hide the text
                mark_without_blink(s);
        } else {
            s.bold = (attr & 8) != 0;
            if (marked) mark_without_blink(s);
        }
        // Text in its background's colour cannot be read; saying so spares
        // a colour pair for each such combination.
        s.invisible = s.fg == s.bg && !s.bold;
    }
    s.blink = marked && caps.blink && !s.invisible;
    return s;
}

} // namespace dos

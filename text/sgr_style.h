// The style that Select Graphic Rendition sequences set, and how it shows in
// a PC attribute: colours (8, 16, 256 and 24-bit ones to the nearest of the
// PC's 16), bold as a bright foreground, underline and italic as the PC's
// underline colour (blue, which the monochrome adapter shows underlined),
// reverse as swapped colours. The style of a line starts plain at its first
// byte, as the tools that colour text write it (each line sets its own).
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

struct sgr_style {
    int fg = -1, bg = -1; // PC colours (0-15); -1: the viewer's own
    bool bold = false, underline = false, italic = false, reverse = false;

    bool plain() const { return fg < 0 && bg < 0 && !bold && !underline && !italic && !reverse; }
    // The parameters of the sequence seq[0, len) (ESC [ ... m).
    void apply(const uint8_t* seq, size_t len);
    // The parameters of every sequence in p[0, to), in order (one that
    // crosses `to` is not one).
    void apply_all(const uint8_t* p, size_t to);
    // The attribute of text in this style on the viewer's `base` one, with
    // the bold and underline of an overstrike added.
    uint8_t attr(uint8_t base, bool over_bold = false, bool over_underline = false) const;
};

// The PC colour (0-15) nearest to a 24-bit one, and to a colour of the
// 256-colour palette.
int nearest_pc_colour(int r, int g, int b);
int pc_colour_of_256(int n);

// The style at byte `to` of a line whose first byte is p[0]: its sequences'
// parameters applied in order.
sgr_style style_before(const uint8_t* p, size_t to);

} // namespace engine

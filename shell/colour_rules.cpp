// The colour rotations of the Colors menu.
#include "shell/colour_rules.h"

#include "platform/console.h"

namespace {

bool monochrome(int mode) {
    return mode == dos::MONO || mode == dos::BW80;
}

// The monochrome foregrounds that show differently, in the order the menu
// steps through them; the one after the last is the first again.
constexpr int mono_cycle[] = {1, 7, 9, 15, 1};

} // namespace

int color_foreground(int attribute, int mode) {
    int f = attribute & 0x0F;
    if (monochrome(mode)) {
        // One of the cycle: its successor, on a black background.
        for (int k = 0; k < 4; ++k)
            if (mono_cycle[k] == f) return mono_cycle[k + 1];
        return (attribute & 0x70) + f;
    }
    f = (f + 1) & 0x0F;
    return (attribute & 0x70) + f;
}

int color_background(int attribute, int mode) {
    int b = attribute & 0x70;
    // Reverse video and normal: the only two backgrounds a monochrome
    // screen has, each with its own foreground.
    if (monochrome(mode)) return b == 0x70 ? 0x07 : 0x70;
    b = (b + 0x10) & 0x70;
    return (attribute & 0x0F) + b;
}

// The two colour rotations of the Colors menu: the next foreground and the
// next background of an attribute, by the rules of the start-up text mode.
#pragma once

// Monochrome modes (7, and 2: 80-column black and white) step the foreground
// through normal, underline, bright and bright underline, and swap normal and
// reverse video; every other mode steps through all 16 foregrounds and all 8
// backgrounds. Both return the whole new attribute with blink (bit 7) clear;
// the caller keeps its low byte.
int color_foreground(int attribute, int mode);
int color_background(int attribute, int mode);

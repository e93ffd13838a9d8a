// The viewer's colours: the page's text, the banner rows, the prompts, the
// marked block and the menu line's hot keys, with the rules that tie them
// to each other and to the screen's mode.
#pragma once

namespace viewer {

class page_colours {
  public:
    page_colours(int top_banner, int bottom_banner, int text, int help, int key,
                 unsigned char mode);

    // The hot keys keep the menu line's background, whatever key colour is
    // asked for.
    void set_key(int attr) { key = (attr & 0x0F) | (top_banner & 0xF0); }

    // Plain attributes, each the whole byte the screen takes. current is the
    // one a drawing writes with now (the text's, or a box's while one is
    // drawn).
    int current;
    int text;
    int top_banner;
    int bottom_banner;
    int help;
    int mark; // chosen by the mode, monochrome or colour
    int key;
};

} // namespace viewer

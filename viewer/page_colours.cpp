// The viewer's colours as the shell's start values give them.
#include "viewer/page_colours.h"

#include "platform/console.h"

namespace viewer {

page_colours::page_colours(int top_banner_in, int bottom_banner_in, int text_in, int help_in,
                           int key_in, unsigned char mode)
    : current(text_in), text(text_in), top_banner(top_banner_in), bottom_banner(bottom_banner_in),
      help(help_in), mark((mode == dos::MONO || mode == dos::BW80) ? 0x01 : 0x7F) {
    set_key(key_in);
}

} // namespace viewer

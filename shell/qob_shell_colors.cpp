// The colour record's file, and the Colors command.
#include "shell/qob_shell.h"

#include <cstdio>

#include "shell/colour_rules.h"
#include "viewer/showstrm.h"
#include "widgets/t_menu.h"

namespace {

enum colour_byte { topbanner = 0, botbanner, text, help, key, border, scrollbar };

// One line of the Colors menu: the record byte it rotates, which half, and
// the viewer setter that shows the new colour (none: the pop-ups read the
// record each time they open). The text area lies under the menu, so the
// menu goes before the text is drawn anew.
struct colour_item {
    colour_byte byte;
    bool background;
    int (showstrm::*show)(int);
    bool erase_first;
};

constexpr colour_item colour_items[13] = {
    {topbanner, false, &showstrm::topbanner_foreground, false},
    {topbanner, true, &showstrm::topbanner_background, false},
    {key, false, &showstrm::key_foreground, false},
    {botbanner, false, &showstrm::botbanner_foreground, false},
    {botbanner, true, &showstrm::botbanner_background, false},
    {text, false, &showstrm::text_foreground, true},
    {text, true, &showstrm::text_background, true},
    {help, false, &showstrm::help_foreground, false},
    {help, true, &showstrm::help_background, false},
    {border, false, nullptr, false},
    {border, true, nullptr, false},
    {scrollbar, false, nullptr, false},
    {scrollbar, true, nullptr, false},
};

constexpr int colors_exit = 14;

} // namespace

void qob_shell::read_config() {
    cfgfile.open(config_file::location(), cfg_info);
}

// The file is left as it was when it may not, or cannot, be written; the
// user is told so once the screen is gone.
void qob_shell::write_config() {
    if (!cfgfile.write(cfg_info)) colours_lost = cfgfile.problem();
}

void qob_shell::tell_colours_lost() {
    if (!colours_lost.empty()) std::fprintf(stderr, "%s: %s\n", QOB_PROGRAM, colours_lost.c_str());
    colours_lost.clear();
}

// The menu stays up, drawn anew in the new colours after each choice, until
// EXIT or a key or click that leaves it.
qob_shell::then qob_shell::colors_command() {
    for (;;) {
        show_pointer();
        const int item = colors_menu->make_menu(28, 14, 22, 3, cfg_info[help], cfg_info[scrollbar],
                                                cfg_info[border]);
        // 0: left by a key or a click.
        if (item < 1 || item >= colors_exit) break;
        const colour_item& c = colour_items[item - 1];
        const int now = cfg_info[c.byte];
        cfg_info[c.byte] = static_cast<unsigned char>(
            c.background ? color_background(now, orgmode) : color_foreground(now, orgmode));
        if (c.erase_first) colors_menu->erase_menu();
        if (c.show) (fin.get()->*c.show)(cfg_info[c.byte]);
        // A new top-line background: the hot keys take it too.
        if (item == 2) fin->key_foreground(cfg_info[key]);
        if (!c.erase_first) colors_menu->erase_menu();
    }
    colors_menu->erase_menu();
    return then::poll;
}

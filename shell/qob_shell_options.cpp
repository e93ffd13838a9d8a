// The Options menu and the help box: built at start-up, and their commands.
#include "shell/qob_shell.h"

#include "mouse/t_mouse.h"
#include "platform/keycodes.h"
#include "shell/shell_texts.h"
#include "widgets/t_info.h"
#include "widgets/t_menu.h"

namespace {

// The key of each Options item, in menu order: an item runs the command of
// its key, so menu and keyboard always do the same.
constexpr unsigned option_keys[12] = {dos::S_F1, dos::S_F2,  dos::S_F3,  dos::S_F4,
                                      dos::S_F5, dos::S_F6,  dos::S_F7,  dos::S_F8,
                                      dos::S_F9, dos::S_F10, dos::S_F11, dos::S_F12};

} // namespace

// The Options and Colors menus, the help box and the mouse object, in this
// order, after the Drive menu.
void qob_shell::build_pop_ups() {
    options_menu.reset(new t_menu(shell::option_menu, shell::option_menu_len));
    colors_menu.reset(new t_menu(shell::color_menu, shell::color_menu_len));
    help_box.reset(new t_info(shell::helptext, shell::helptext_len));
    mouse_obj.reset(new t_mouse());
}

qob_shell::then qob_shell::options_command() {
    show_pointer();
    const int item = options_menu->make_menu(20, 12, 14, 3, cfg_info[3], cfg_info[6], cfg_info[5]);
    options_menu->erase_menu();
    hide_pointer();
    if (item == 0) {
        // Left without a choice: a key that closed the menu is the next command.
        show_pointer();
        return then::poll;
    }
    if (item < 1 || item > 12) return then::discard_keys;
    return dispatch(option_keys[item - 1]);
}

// The box is as high as the screen allows: rows 3 to screen - 3.
qob_shell::then qob_shell::help_command() {
    show_pointer();
    help_box->make_info(60, screen - 7, 10, 3, cfg_info[3], cfg_info[6], cfg_info[5]);
    help_box->erase_info();
    return then::poll;
}

// Critical errors and the screen mode: the error handler installed at
// start-up, the switch between the window and 43/50 rows, and the screen
// following the window's size.
#include "platform/critical.h"
#include "shell/dos_error_handler.h"
#include "shell/qob_shell.h"
#include "viewer/showstrm.h"

void qob_shell::install_error_handler() {
    dos::harderr(shell::dos_error_handler);
}

// The PC's 80x25 screen from any other mode, monochrome included; the whole
// window, in colour, from it.
void qob_shell::set_mode() {
    dos::textmode(vid_info.currmode == dos::C80X25 ? dos::C80 : dos::C80X25);
    dos::gettextinfo(&vid_info);
}

qob_shell::then qob_shell::screen_mode_command() {
    set_mode();
    screen = vid_info.screenheight;
    errorcode = fin->screen_size(vid_info.screenwidth, screen);
    // The pointer stays within the new height.
    set_mouse_range();
    return then::discard_keys;
}

bool qob_shell::fit_screen() {
    if (!dos::window_size_changed()) return false;
    hide_pointer(); // the cells it saved go with the old screen
    dos::fit_window();
    dos::gettextinfo(&vid_info);
    screen = vid_info.screenheight;
    errorcode = fin->screen_size(vid_info.screenwidth, screen);
    set_mouse_range();
    show_pointer();
    return true;
}

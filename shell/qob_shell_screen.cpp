// Critical errors and the screen mode: the error handler installed at
// start-up, and the switch between 25 and 43/50 rows.
#include "platform/critical.h"
#include "shell/dos_error_handler.h"
#include "shell/qob_shell.h"
#include "viewer/showstrm.h"

void qob_shell::install_error_handler() {
    dos::harderr(shell::dos_error_handler);
}

// 43/50 rows from any other mode, monochrome included; 80x25 colour from them.
void qob_shell::set_mode() {
    dos::textmode(vid_info.currmode == dos::C4350 ? dos::C80 : dos::C4350);
    dos::gettextinfo(&vid_info);
}

qob_shell::then qob_shell::screen_mode_command() {
    set_mode();
    screen = vid_info.screenheight;
    errorcode = fin->text_mode(screen);
    // The pointer stays within the new height.
    set_mouse_range();
    return then::discard_keys;
}

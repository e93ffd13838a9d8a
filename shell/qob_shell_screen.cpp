// Critical errors and the screen mode: the error handler installed at
// start-up, and the switch between 25 and 43/50 rows.
#include "shell/qob_shell.h"

void qob_shell::install_error_handler() {}

void qob_shell::set_mode() {}

qob_shell::then qob_shell::screen_mode_command() {
    return then::discard_keys;
}

// The mouse in the main loop: finding the driver, clicks on the menu line as
// keys, a held button's repeat, and the pointer around commands.
#include "shell/qob_shell.h"

void qob_shell::detect_mouse() {}

void qob_shell::set_mouse_range() {}

void qob_shell::show_pointer() {}

void qob_shell::hide_pointer() {}

bool qob_shell::mouse_poll() {
    return false;
}

int qob_shell::mouse_wait_timeout() {
    return -1;
}

void qob_shell::release_mouse() {}

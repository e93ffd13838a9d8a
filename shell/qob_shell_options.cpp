// The Options menu and the help box: built at start-up, and their commands.
#include "shell/qob_shell.h"

void qob_shell::build_pop_ups() {}

qob_shell::then qob_shell::options_command() {
    return then::poll;
}

qob_shell::then qob_shell::help_command() {
    return then::poll;
}

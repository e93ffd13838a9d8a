// The colour record's file, and the Colors command.
#include "shell/qob_shell.h"

void qob_shell::read_config() {}

void qob_shell::write_config() {}

qob_shell::then qob_shell::colors_command() {
    return then::poll;
}

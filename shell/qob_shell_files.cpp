// Files and drives: the drive list and its menu, the file picker, the Files
// and Drive commands, and the fatal exit when no file can be had.
#include "shell/qob_shell.h"

#include "shell/shell_texts.h"

void qob_shell::find_drives() {}

void qob_shell::build_drive_menu() {}

void qob_shell::getafile() {}

// Until the picker exists: the usage text.
bool qob_shell::open_picked_file() {
    early_end(nullptr);
    return false;
}

void qob_shell::err_exit() {
    write_config();
}

qob_shell::then qob_shell::files_command() {
    return then::poll;
}

qob_shell::then qob_shell::drive_command() {
    return then::poll;
}

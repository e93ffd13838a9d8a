// The program's entry: the shell object runs it.
#include "shell/qob.h"

#include "shell/qob_shell.h"

int qob_main(int argc, char** argv) {
    qob_shell shell;
    return shell.run(argc, argv);
}

std::vector<uint16_t> qob_keys() {
    return qob_shell::keys();
}

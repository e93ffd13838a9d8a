// The program's entry: the shell object runs it.
#include "shell/qob.h"

#include "shell/qob_shell.h"

int qob_main(int argc, char** argv) {
    return qob_main(argc, argv, nullptr);
}

int qob_main(int argc, char** argv, engine::index_pass_hook* hook) {
    qob_shell shell;
    shell.index_hook(hook);
    return shell.run(argc, argv);
}

std::vector<uint16_t> qob_keys() {
    return qob_shell::keys();
}

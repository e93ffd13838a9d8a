// The program's entry on the terminal platform.
#include "shell/qob.h"

int main(int argc, char** argv) {
    return qob_main(argc, argv);
}

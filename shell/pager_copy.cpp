// The pager's convention for an output that is not a terminal: `qob f | grep
// x` and `git log` through `qob` in a script get the data itself.
#include "shell/pager_copy.h"

#include <cstdio>
#include <string>

#include "platform/copy_out.h"
#include "platform/files.h"

int pager_copy(int argc, char** argv, int out, bool raw) {
    const char* path = nullptr; // standard input
    if (argc >= 2 && argv[1][0] != '-') {
        path = argv[1]; // further arguments are ignored, as when viewing
    } else if (dos::isatty(0)) {
        // No screen to pick a file on, and typing is not data.
        if (argc >= 2)
            std::fprintf(stderr, "%s: -s: nothing is piped in\n", QOB_PROGRAM);
        else
            std::fprintf(stderr,
                         "%s: standard output is not a terminal: name a file, or pipe data in\n",
                         QOB_PROGRAM);
        return 1;
    }
    std::string why;
    if (dos::copy_out(path, out, raw, &why) == 0) return 0;
    std::fprintf(stderr, "%s: %s: %s\n", QOB_PROGRAM, path ? path : "standard input", why.c_str());
    return 1;
}

// Running the whole program on the in-memory platform with a command line.
#pragma once

#include <string>
#include <vector>

#include "shell/qob.h"

namespace qob_run {

// The usage text the program prints for -? and after a fatal message.
inline const std::string usage =
    "\nQOB  [filename] [-s] [-?]    - where    filename is path/file to load\n\r"
    "                                        -s enables piping\n\r"
    "                                        -? displays this screen\n\r\n\r"
    "QOB without parameters will load a scrollable menu of the current directory fromwhich "
    "a file may be selected.\n\r";

// The program's name in its messages: the 32-bit program says qob386.
inline const std::string program = sizeof(void*) == 4 ? "qob386" : "qob";

// qob_main with "qob" and `args` as its arguments; returns the exit status.
// With a hook, the viewer's index passes use it.
inline int run(std::vector<std::string> args, engine::index_pass_hook* hook = nullptr) {
    args.insert(args.begin(), "qob");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    return qob_main(static_cast<int>(args.size()), argv.data(), hook);
}

} // namespace qob_run

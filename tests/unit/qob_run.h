// Running the whole program on the in-memory platform with a command line.
#pragma once

#include <string>
#include <vector>

#include "shell/qob.h"

namespace qob_run {

// qob_main with "qob" and `args` as its arguments; returns the exit status.
inline int run(std::vector<std::string> args) {
    args.insert(args.begin(), "qob");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    return qob_main(static_cast<int>(args.size()), argv.data());
}

} // namespace qob_run

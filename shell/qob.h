// The program: start-up, command line, main loop and shutdown.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {
class index_pass_hook;
}

// Runs QOB as a program would run; returns its exit status.
int qob_main(int argc, char** argv);
// The same for tests: the viewer's index passes use `hook`, which the test
// owns (text/index_pass_hook.h).
int qob_main(int argc, char** argv, engine::index_pass_hook* hook);

// The scan codes the main loop has a command for (its dispatch table), so
// that the manual page can be checked against them.
std::vector<uint16_t> qob_keys();

// The program: start-up, command line, main loop and shutdown.
#pragma once

#include <cstdint>
#include <vector>

// Runs QOB as a program would run; returns its exit status.
int qob_main(int argc, char** argv);

// The scan codes the main loop has a command for (its dispatch table), so
// that the manual page can be checked against them.
std::vector<uint16_t> qob_keys();

// The program: start-up, command line, main loop and shutdown.
#pragma once

// Runs QOB as a program would run; returns its exit status.
int qob_main(int argc, char** argv);

// The run of a program whose standard output is not a terminal: the data it
// would show is copied there, as pagers do, and nothing is drawn.
#pragma once

// argv as qob_shell::run has it (switches of its own taken out): a file name,
// -s, or nothing (standard input when it is not a terminal). A compressed
// file is copied as its data, unless `raw`. Returns the exit status; a
// failure is said on standard error.
int pager_copy(int argc, char** argv, int out, bool raw);

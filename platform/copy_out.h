// Not DOS: the pager's way with an output that is not a terminal. When
// standard output is a pipe or a file, the program shows nothing: it copies
// the data it would have shown there and ends, so `qob f | grep x` works.
#pragma once

#include <string>

namespace dos {

// The handle the data is copied to instead of being shown: standard output
// when it is open and not a terminal; -1 when the program shows its screen.
int pager_output();

// Copies the file at `path` (nullptr: standard input) to `out` whole, as it
// comes: a FIFO or pipe until its writer has gone, waiting for one that has
// not come yet; a compressed file as its data, unless `raw`. A reader of
// `out` that has gone away (`| head`) ends the copy as done. Returns 0, or a
// DOS code with *why saying what failed: the file cannot be opened or read,
// it is a folder, it is `out` itself (copying it there would never end), or
// its compressed data broke (what came out before is copied).
int copy_out(const char* path, int out, bool raw, std::string* why);

} // namespace dos

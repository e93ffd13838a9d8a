// Where the program may write: one check for every output it opens (the
// printer's file, the block file, the configuration file, spool files), so
// that no output ever lands in the file being viewed or on the terminal.
#pragma once

namespace dos {

// The file open on `handle` is the one being viewed (-1: none). It is known
// by device and inode, so every name of it counts; it stops counting once
// that handle is closed or holds another file.
void viewed_file(int handle);

// Why nothing may be written to the file open on `handle`, as a sentence for
// the user, or nullptr when it may: the file being viewed (whatever name,
// link or /proc/self/fd entry led to it), the controlling terminal (where
// the program draws) under any of its names, or the terminal of standard
// output or error. Other terminals (a serial printer) may be written.
const char* output_refused(int handle);
// The same for a path, before anything is opened: what its name leads to
// now. A path that leads nowhere yet may be created. The check on the
// handle once it is open stays the one that counts.
const char* output_refused(const char* path);

} // namespace dos

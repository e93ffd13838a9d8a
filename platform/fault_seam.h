// Test seam for device faults: a test arms "the next read on handle h fails
// with EIO" and the file layer asks before each system call it makes. Nothing
// is ever armed in the program, so there the cost is one test of a counter.
#pragma once

namespace dos::fault_seam {

enum op : unsigned {
    on_read = 1,  // reading a handle
    on_write = 2, // writing a handle
    on_open = 4,  // opening or creating a path
    on_find = 8,  // reading a directory, changing into one
};

constexpr int any_handle = -1;

// The next `what` on `handle` (any handle: any_handle) fails with errno `err`;
// with `after`, the one after that many more such calls have gone through.
// Each armed fault is taken once; several may be armed at the same time.
void arm(op what, int handle, int err, int after = 0);
void clear();

extern int armed; // faults armed and not yet taken
int take(op what, int handle);

// The errno an armed fault makes this call fail with, or 0.
inline int due(op what, int handle) {
    return armed ? take(what, handle) : 0;
}

} // namespace dos::fault_seam

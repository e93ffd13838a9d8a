// Test seam for device faults: a test arms "the next read on handle h fails
// with EIO" and the file layer asks before each system call it makes. Nothing
// is ever armed in the program, so there the cost is one test of a counter.
// Safe from any thread: positioned reads ask it from worker threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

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
// The next `what` on `handle` at a known place of the file (a positioned
// read) whose bytes include byte `offset` fails with errno `err`: a bad spot
// of the disk, whichever thread reaches it first. Calls that do not say
// where they are never take it.
void arm_at(op what, int handle, int err, int64_t offset);
void clear();

extern std::atomic<int> armed; // faults armed and not yet taken
// at, count: the bytes the call touches (at -1: not known).
int take(op what, int handle, int64_t at, size_t count);

// The errno an armed fault makes this call fail with, or 0.
inline int due(op what, int handle, int64_t at = -1, size_t count = 0) {
    return armed.load(std::memory_order_relaxed) ? take(what, handle, at, count) : 0;
}

} // namespace dos::fault_seam

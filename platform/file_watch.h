// Telling when a viewed file changes (inotify), so that the program's wait
// sleeps until it does instead of looking at the file by time.
#pragma once

namespace dos {

// A descriptor that has input when the regular file open on `handle` is
// written, truncated or replaced; -1 when the file cannot be watched (not a
// regular file, no inotify, its limits reached): then only looking at it
// from time to time tells.
int watch_file(int handle);
// Takes the changes reported on a watch_file descriptor without waiting; true
// when there were any.
bool file_changed(int watch);
void unwatch_file(int watch);

} // namespace dos

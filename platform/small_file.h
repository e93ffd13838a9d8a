// Small files of the user's that the program reads whole at start-up and
// replaces whole at the end (the colour record): looking at what a path holds
// without waiting on it, and replacing a file so that it holds the old bytes
// or the new, never part of them.
#pragma once

#include <cstddef>
#include <string>

namespace dos {

// What peek_file found at a path.
struct file_peek {
    enum kind_t {
        missing,     // nothing there, not even a dangling link: it may be created
        unopenable,  // something there that cannot be opened (no permission, a
                     // dangling link, a file where a folder should be)
        not_regular, // a directory, a device, a FIFO
        regular,     // a file: its first bytes were read
    } kind = missing;
    std::size_t got = 0;           // regular: bytes read
    bool writable = false;         // regular: the user may write it
    const char* refused = nullptr; // regular: why it is no output (output_refused), or nullptr
    unsigned mode = 0;             // regular: its permission bits
};
// Reads up to `size` bytes from the start of the file at `path`, never
// waiting on a FIFO nor taking a terminal as its own.
file_peek peek_file(const std::string& path, unsigned char* bytes, std::size_t size);

// `path` from the current folder, when it is relative and the folder known.
std::string absolute_path(const std::string& path);
// The file `path` names through its links; `path` itself when it names none.
std::string resolved_path(const std::string& path);
// Makes the folders between `base` (which must exist) and the file `path`
// below it, for the user alone. False when one cannot be made.
bool make_folders_between(const std::string& base, const std::string& path);
// Replaces the file at `path` (no link) with bytes[0, size): written beside
// it, synced, and renamed over it; `mode` (permission bits, or -1: the usual
// ones) is the new file's. No signal but a fault of the program's own ends
// the run between the two: it acts once they are done. False, with the file
// at `path` untouched, when any step fails.
bool replace_file(const std::string& path, const unsigned char* bytes, std::size_t size, int mode);
// Removes the temporary files that replace_file left beside `path` in runs
// that ended mid-write by what no program can put off (SIGKILL, a power
// cut): those whose writer no longer runs. replace_file does it first too.
void clear_stale_temps(const std::string& path);

} // namespace dos

// The viewed file's one reader: positioned reads of the file open on a handle
// it does not own. No read goes through the handle's position, so nothing
// that reads the file depends on where another read left it.
#pragma once

#include <cstdint>

namespace viewer {

class file_reader {
  public:
    void attach(int handle) { handle_ = handle; }
    int handle() const { return handle_; }
    bool attached() const { return handle_ >= 0; }

    // Bytes [at, at + n) of the file into buf; *got of them were read (fewer
    // at the file's end, or where the read failed). Each returns 0 or the
    // read's DOS code.
    // read: a device fault is told to the critical-error handler at once, as
    // every read the program makes on the screen's thread tells it.
    int read(int64_t at, void* buf, unsigned n, unsigned* got) const;
    // read_quiet: nothing is told (a caller that tells the fault itself, or
    // for whom a failed read only means it learns nothing).
    int read_quiet(int64_t at, void* buf, unsigned n, unsigned* got) const;
    // read_quiet, where the bytes that cannot be read count as NULs, as the
    // window shows them.
    int read_filled(int64_t at, void* buf, unsigned n) const;

  private:
    int handle_ = -1;
};

} // namespace viewer

// The one check of every output against the viewed file and the terminal.
#include "platform/outputs.h"

#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include "platform/drives.h"
#include "platform/stream.h"

namespace dos {

namespace {

const char* const viewed_text = "That is the file being viewed.";
const char* const terminal_text = "That is the terminal.";

// The viewed file: the handle it is open on, and what that handle held when
// it was named.
int viewed_handle = -1;
dev_t viewed_dev = 0;
ino_t viewed_ino = 0;

bool is_viewed(const struct stat& out) {
    struct stat now;
    if (viewed_handle < 0 || ::fstat(viewed_handle, &now) != 0) return false;
    // A handle closed and reused for another file no longer names it.
    if (now.st_dev != viewed_dev || now.st_ino != viewed_ino) return false;
    if (out.st_dev == now.st_dev && out.st_ino == now.st_ino) return true;
    // A stream of a file's data (a compressed file's) views that file too.
    struct stat origin;
    const int from = stream_origin(viewed_handle);
    return from >= 0 && ::fstat(from, &origin) == 0 && out.st_dev == origin.st_dev &&
           out.st_ino == origin.st_ino;
}

// /dev/tty, or the terminal that standard output or error is on.
bool names_a_terminal_of_ours(const struct stat& out) {
    if (!S_ISCHR(out.st_mode)) return false;
    if (out.st_rdev == makedev(5, 0)) return true;
    for (int std_handle : {1, 2}) {
        struct stat st;
        if (::isatty(std_handle) && ::fstat(std_handle, &st) == 0 && st.st_rdev == out.st_rdev)
            return true;
    }
    return false;
}

} // namespace

void viewed_file(int handle) {
    struct stat st;
    if (handle < 0 || ::fstat(handle, &st) != 0) {
        viewed_handle = -1;
        return;
    }
    viewed_handle = handle;
    viewed_dev = st.st_dev;
    viewed_ino = st.st_ino;
}

const char* output_refused(int handle) {
    struct stat out;
    if (::fstat(handle, &out) != 0) return nullptr; // the write itself fails and says why
    if (is_viewed(out)) return viewed_text;
    if (!S_ISCHR(out.st_mode) || !::isatty(handle)) return nullptr;
    // The controlling terminal answers for its foreground group through any
    // of its names; no other terminal does.
    if (::tcgetpgrp(handle) >= 0 || names_a_terminal_of_ours(out)) return terminal_text;
    return nullptr;
}

const char* output_refused(const char* path) {
    std::string name;
    if (drives::resolve(path, &name, false) != 0) return nullptr;
    struct stat out;
    if (::stat(drives::without_padding(name).c_str(), &out) != 0) return nullptr;
    if (is_viewed(out)) return viewed_text;
    if (names_a_terminal_of_ours(out)) return terminal_text;
    return nullptr;
}

} // namespace dos

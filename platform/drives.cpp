// Drives over the POSIX file tree and the path rules that go with them.
#include "platform/drives.h"

#include <sys/stat.h>

#include "platform/critical.h"
#include "platform/files.h"

namespace dos::drives {

namespace {
// Turns a program's path into a system path by settling its drive first, from the prefix or else
// from current_drive, which select changes. Only drive C yields a path; A and B end in the
// not-ready code.
int current_drive = drive_c;

// The drive a path names by its prefix, or -1 when it has none.
int prefix_drive(const char* path) {
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    // An empty path fails the letter test, so path[1] is not read beyond the terminator.
    if (letter < 'A' || letter > 'Z' || path[1] != ':') return -1;
    return letter - 'A';
}

bool exists(const char* path) {
    struct stat st;
    // lstat does not follow links, so a dangling link counts as existing.
    return ::lstat(path, &st) == 0;
}
} // namespace

int current() {
    return current_drive;
}

void select(int drive) {
    if (drive >= 0 && drive < count) current_drive = drive;
}

int not_ready(int drive) {
    return set_doserrno(critical_error(true, drive, ce_not_ready));
}

int resolve(const char* path, std::string* out, bool raise) {
    if (!path) return set_doserrno(e_path_not_found);
    // The quiet form returns the code without going through critical_error or set_doserrno.
    auto unreachable = [raise](int d) { return raise ? not_ready(d) : e_not_ready; };
    int drive = prefix_drive(path);
    if (drive < 0 || exists(path)) {
        if (current_drive != drive_c) return unreachable(current_drive);
        *out = path;
        return e_ok;
    }
    if (drive == drive_a || drive == drive_b) return unreachable(drive);
    if (drive != drive_c) return set_doserrno(e_invalid_drive);
    *out = path[2] ? path + 2 : ".";
    return e_ok;
}

std::string without_padding(const std::string& path) {
    size_t end = path.find_last_not_of(' ');
    // "ab  " gives 2; a name of blanks alone gives 0, hence an empty result unless that name
    // exists.
    end = end == std::string::npos ? 0 : end + 1;
    if (end == path.size() || exists(path.c_str())) return path;
    return path.substr(0, end);
}

} // namespace dos::drives

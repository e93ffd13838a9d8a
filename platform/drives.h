// Drives over the POSIX file tree: C: is the whole tree, A: and B: are drives
// without a medium. Turns the paths the program names into system paths.
#pragma once

#include <string>

namespace dos::drives {

constexpr int drive_a = 0, drive_b = 1, drive_c = 2;
constexpr int count = 3; // A, B and C

int current();          // 0 = A
void select(int drive); // drives that do not exist are ignored

// The system path for `path` in *out, or the DOS error code of a path that
// cannot be reached. A "C:" prefix (any case) names the file tree: "C:/x" is
// "/x", "C:x" is "x" in the current directory. A path on A: or B: (by its
// prefix, or any path without "C:" while A or B is current) raises the
// critical error "Drive not ready" and fails. A name that exists as written
// is always itself, so a file whose name merely begins "a:" still opens.
// With raise false, a drive without a medium fails quietly (a look that
// must not show the ERROR box).
int resolve(const char* path, std::string* out, bool raise = true);

// The DOS rule that trailing blanks are not part of a name, fitted to exact
// names: the name as written when it exists or has no trailing blanks, else
// the name without them (a blank-padded name from an old-style caller).
std::string without_padding(const std::string& path);

// The raised "Drive not ready" for a drive without a medium: its DOS code.
int not_ready(int drive);

} // namespace dos::drives

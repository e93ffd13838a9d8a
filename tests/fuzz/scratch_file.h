// The one scratch file of a fuzz target's run: in a folder of its own under
// $TMPDIR (or /tmp), made on first use and removed with the file at the end.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz_scratch {

struct place {
    std::string folder, file;
};

inline place& made() {
    static place p;
    return p;
}

inline void remove_at_exit() {
    ::unlink(made().file.c_str());
    ::rmdir(made().folder.c_str());
}

// The file's path; the name given on the first call is the one kept.
inline const place& file(const char* name) {
    place& p = made();
    if (p.file.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/qob-fuzz-XXXXXX";
        if (!::mkdtemp(&dir[0])) {
            std::fprintf(stderr, "fuzz: no scratch folder in %s\n", dir.c_str());
            std::abort();
        }
        p.folder = dir;
        p.file = dir + "/" + name;
        std::atexit(remove_at_exit);
    }
    return p;
}

} // namespace fuzz_scratch

// The one check of every output: the viewed file is refused under every name
// that leads to it, and only while it is viewed; the program's own terminal
// is refused under every name, other terminals are not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/files.h"
#include "platform/outputs.h"
#include "pseudo_terminal.h"
#include "scratch_dir.h"

namespace {

using testing_files::in_child;
using testing_files::scratch_dir;

const std::string viewed_text = "That is the file being viewed.";
const std::string terminal_text = "That is the terminal.";

std::string said(const char* why) {
    return why ? why : "";
}

// What the check says of `path` by its name, and once it is open to write.
std::string by_name(const std::string& path) {
    return said(dos::output_refused(path.c_str()));
}
std::string once_open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return "<cannot open>";
    const std::string s = said(dos::output_refused(fd));
    ::close(fd);
    return s;
}

TEST(Outputs, TheViewedFileUnderEveryName) {
    scratch_dir d;
    const std::string path = d.file("view.txt", "viewed\n");
    const std::string other = d.file("other.txt", "other\n");
    ASSERT_EQ(::link(path.c_str(), (d / "hard").c_str()), 0);
    ASSERT_EQ(::symlink("view.txt", (d / "soft").c_str()), 0);
    ASSERT_EQ(::symlink((d / "soft").c_str(), (d / "soft2").c_str()), 0);
    int h = -1;
    ASSERT_EQ(dos::_dos_open(path.c_str(), dos::O_READ, &h), 0);
    dos::viewed_file(h);
    const std::string names[] = {
        path,        d / "hard",       d / "soft",
        d / "soft2", d / "./view.txt", "/proc/self/fd/" + std::to_string(h)};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(by_name(name), viewed_text);
        EXPECT_EQ(once_open(name), viewed_text);
    }
    EXPECT_EQ(by_name(other), "");
    EXPECT_EQ(once_open(other), "");
    EXPECT_EQ(by_name(d / "not_there_yet"), "") << "a new file may be created";
    // Closed, it is viewed no longer, even when its handle is reused.
    dos::close(h);
    const int reused = ::open(other.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(by_name(path), "");
    EXPECT_EQ(once_open(path), "");
    ::close(reused);
    dos::viewed_file(-1);
}

// In a child that has a terminal of its own as its controlling terminal:
// every name of it is refused, by name and once open; another terminal (a
// serial printer is one) is not.
TEST(Outputs, OurTerminalUnderEveryNameAndNoOther) {
    testing_files::pseudo_terminal our_tty, other_tty;
    SKIP_WITHOUT_TERMINAL(our_tty);
    SKIP_WITHOUT_TERMINAL(other_tty);
    auto r = in_child([&] {
        const std::string ours = our_tty.name(), other = other_tty.name();
        if (::setsid() < 0) return 11;
        const int ctty = our_tty.open_terminal(true); // becomes the controlling terminal
        if (ctty < 0) return 12;
        const std::string proc = "/proc/self/fd/" + std::to_string(ctty);
        for (const std::string& name : {std::string("/dev/tty"), ours, proc}) {
            if (once_open(name) != terminal_text) return 20;
        }
        if (by_name("/dev/tty") != terminal_text) return 21;
        if (once_open(other) != "") return 22;
        if (by_name(other) != "") return 23;
        // Standard output on a terminal is where the program's messages go.
        const int other_end = other_tty.open_terminal();
        if (other_end < 0 || ::dup2(other_end, 1) != 1) return 13;
        if (once_open(other) != terminal_text || by_name(other) != terminal_text) return 24;
        return 0;
    });
    EXPECT_EQ(r.status, 0);
}

} // namespace

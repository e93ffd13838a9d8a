// Test helpers for standard handles and terminals: a pseudo-terminal of the
// test's own, and standard input replaced for a scope. Where the system
// gives no pseudo-terminal, the tests that need one skip, visibly.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace testing_files {

// The master end of a new pseudo-terminal, closed with the object; ok() is
// false when none can be had.
class pseudo_terminal {
  public:
    pseudo_terminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        if (master_ >= 0 && (::grantpt(master_) != 0 || ::unlockpt(master_) != 0)) {
            ::close(master_);
            master_ = -1;
        }
    }
    ~pseudo_terminal() {
        if (master_ >= 0) ::close(master_);
    }
    pseudo_terminal(const pseudo_terminal&) = delete;
    pseudo_terminal& operator=(const pseudo_terminal&) = delete;

    bool ok() const { return master_ >= 0; }
    int master() const { return master_; }
    // The terminal's name (/dev/pts/N).
    std::string name() const {
        char buf[128];
        return ok() && ::ptsname_r(master_, buf, sizeof buf) == 0 ? buf : "";
    }
    // Opens the terminal itself; `controlling`: it becomes the controlling
    // terminal of a process that leads a session without one.
    int open_terminal(bool controlling = false) const {
        return ::open(name().c_str(), O_RDWR | (controlling ? 0 : O_NOCTTY));
    }

  private:
    int master_;
};

// Standard input is `fd` (taken over) for the object's life, then put back.
class stdin_from {
  public:
    explicit stdin_from(int fd) : saved_(::dup(0)) {
        ::dup2(fd, 0);
        ::close(fd);
    }
    ~stdin_from() {
        ::dup2(saved_, 0);
        ::close(saved_);
    }
    stdin_from(const stdin_from&) = delete;
    stdin_from& operator=(const stdin_from&) = delete;

  private:
    int saved_;
};

} // namespace testing_files

// In a test body: skips the test where no pseudo-terminal can be had.
#define SKIP_WITHOUT_TERMINAL(terminal)                                                            \
    if (!(terminal).ok()) GTEST_SKIP() << "no pseudo-terminal can be opened here"

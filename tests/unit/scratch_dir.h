// Test helpers for the file services: a scratch directory removed with its
// contents, and work run in a child process (optionally without root's
// rights) whose exit status and peak memory the test can read.
#pragma once

#include <fcntl.h>
#include <ftw.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/stream.h"

namespace testing_files {

class scratch_dir {
  public:
    scratch_dir() {
        const char* tmp = std::getenv("TMPDIR");
        path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/qob-test-XXXXXX";
        if (!::mkdtemp(&path_[0])) path_.clear();
        ::chmod(path_.c_str(), 0777); // reachable by an unprivileged child too
    }
    ~scratch_dir() { ::nftw(path_.c_str(), remove_one, 16, FTW_DEPTH | FTW_PHYS); }
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Writes `content` to the file `name`, creating it.
    std::string file(const std::string& name, const std::string& content = "",
                     mode_t mode = 0644) const {
        std::string p = *this / name;
        int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
        if (fd >= 0) {
            if (::write(fd, content.data(), content.size()) < 0) {
            }
            ::close(fd);
        }
        ::chmod(p.c_str(), mode);
        return p;
    }
    std::string dir(const std::string& name) const {
        std::string p = *this / name;
        ::mkdir(p.c_str(), 0777);
        return p;
    }

  private:
    static int remove_one(const char* p, const struct stat*, int, struct FTW*) {
        ::chmod(p, 0700);
        ::remove(p);
        return 0;
    }
    std::string path_;
};

struct child_result {
    int status = -1;  // exit status, or -1 when the child did not exit
    long peak_kb = 0; // the child's peak resident memory
};

// Runs `work` in a child process; its return value is the exit status.
// unprivileged: as the user nobody when the tests run as root, so that
// permission checks apply.
inline child_result in_child(const std::function<int()>& work, bool unprivileged = false) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(99);
        ::_exit(work());
    }
    child_result r;
    int status = 0;
    struct rusage ru {};
    if (pid > 0 && ::wait4(pid, &status, 0, &ru) == pid) {
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.peak_kb = ru.ru_maxrss;
    }
    return r;
}

// Reads a handle of the file services from where it stands to its end.
inline std::string read_all(int handle) {
    std::string out;
    char buf[65536];
    int n;
    while ((n = dos::read(handle, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
}

// A stream's handle once its source has ended: everything copied in, as the
// program's wait would take it (asleep until the source has input).
inline void pump_to_end(int handle) {
    while (!dos::stream_pump(handle, int64_t{1} << 40).ended) {
        pollfd p = {dos::stream_source(handle), POLLIN, 0};
        ::poll(&p, 1, 1000);
    }
}

// Waits until `ready` holds; false only when it never does (a minute: a
// guard against a hang, not a measure).
template <class Ready> bool wait_until(Ready ready) {
    for (int i = 0; i < 60000 && !ready(); ++i) ::usleep(1000);
    return ready();
}

// A gate a command waits at: it reads a line from the FIFO `fifo`, which
// open_gate writes once the command is there. False when no command ever
// comes to the gate.
inline std::string gate_command(const std::string& fifo) {
    return "read go <'" + fifo + "'";
}
inline bool open_gate(const std::string& fifo) {
    int fd = -1;
    if (!wait_until([&] {
            fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); // fails until read
            return fd >= 0;
        }))
        return false;
    const bool written = ::write(fd, "go\n", 3) == 3;
    ::close(fd);
    return written;
}

// Waits until a file exists (a process's last step).
inline bool wait_for_file(const std::string& path) {
    return wait_until([&] { return ::access(path.c_str(), F_OK) == 0; });
}

// The bytes of the file at `path`, read without the file services; "<missing>"
// when it cannot be opened.
inline std::string file_bytes(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "<missing>";
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return out;
}

} // namespace testing_files

// One printout on its way to its destination: appended to a file or device,
// or fed to a command's standard input. Bytes stream through a fixed buffer;
// nothing waits on a destination longer than the time it is given.
#pragma once

#include <string>
#include <sys/types.h>

namespace dos {

class print_job {
  public:
    enum kind_t { to_file, to_shell, to_program };

    print_job() = default;
    ~print_job() { abandon(); }
    print_job(const print_job&) = delete;
    print_job& operator=(const print_job&) = delete;

    // to_file: `target` is a path, appended to (created when missing);
    // to_shell: a command for /bin/sh -c; to_program: a program's path, run
    // without arguments. A stalled destination is given up after give_up_ms.
    bool start(kind_t kind, const std::string& target, int give_up_ms);
    bool put(unsigned char byte);
    // Delivers what is left, closes the destination and waits for the
    // command to end. false when the printout did not arrive whole.
    bool finish();
    // Ends the job at once, killing its command.
    void abandon();

    bool active() const { return fd_ >= 0; }
    const char* problem() const { return problem_; }

  private:
    bool flush();
    bool fail(const char* why);
    bool wait_for_command();
    void stop_command();

    int fd_ = -1;
    pid_t child_ = -1;
    int give_up_ms_ = 0;
    const char* problem_ = nullptr;
    unsigned used_ = 0;
    unsigned char buf_[4096];
};

} // namespace dos

// One printout on its way to its destination: appended to a file or device,
// or fed to a command's standard input. Bytes stream through a fixed buffer,
// and nothing here waits: a destination that takes nothing now makes the
// printout busy, and the caller waits on wait_handle() in the program's wait.
#pragma once

#include <string>
#include <sys/types.h>

namespace dos {

class print_job {
  public:
    enum kind_t { to_file, to_shell, to_program };
    // How an ending printout stands: everything delivered and the command
    // done (or none); bytes still to go; or every byte delivered and the
    // command still at work.
    enum class ending { done, sending, printing };

    print_job() = default;
    ~print_job() { abandon(); }
    print_job(const print_job&) = delete;
    print_job& operator=(const print_job&) = delete;

    // to_file: `target` is a path, appended to (created when missing);
    // to_shell: a command for /bin/sh -c; to_program: a program's path, run
    // without arguments. A destination that takes nothing for give_up_ms
    // (0: never) fails the printout.
    bool start(kind_t kind, const std::string& target, int give_up_ms);
    // Takes one byte into the buffer, delivering what the destination takes
    // now when it is full. False once the printout has failed.
    bool put(unsigned char byte);
    // The buffer is full and the destination takes nothing now.
    bool busy();
    // Delivers what the destination takes now; once everything has gone,
    // closes it and looks whether the command has ended. Never waits.
    ending end_step();
    // What the printout waits for now: the destination taking more (*output
    // true), or the command's end (false); -1 when only time tells.
    int wait_handle(bool* output) const;
    // Ends the printout within bound_ms: delivers the rest, waits for the
    // command; a command still at work then keeps running with every byte.
    // False when the printout did not arrive whole.
    bool finish(int bound_ms);
    // The command keeps running with what it has; nothing more is sent.
    void leave_running();
    // Ends the job at once, killing its command.
    void abandon();
    // Gives the printout up as failed, for `why`.
    void give_up(const char* why) { fail(why); }

    bool active() const { return fd_ >= 0 || child_ > 0; }
    const char* problem() const { return problem_; }

  private:
    bool deliver(); // what the destination takes now; false on failure
    bool fail(const char* why);
    bool command_ended(); // reaps it; a failure it reported is the printout's
    void stop_command();

    int fd_ = -1;
    pid_t child_ = -1;
    int child_fd_ = -1; // readable once the command has ended (pidfd), or -1
    int give_up_ms_ = 0;
    long long last_progress_ms_ = 0;
    const char* problem_ = nullptr;
    unsigned used_ = 0;
    unsigned char buf_[4096];
};

} // namespace dos

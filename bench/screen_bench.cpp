// Start to the first full screen, in tmux, side by side with less, and start
// to the totals, side by side with wc -l, for bench/run.sh: each program is
// started in turn in a window of its own of a private tmux server, 80x25,
// and the pane is read, each time it has changed, until it shows what is
// timed.
//   screen_bench QOB FILE ROUNDS
// prints, tab-separated: the median milliseconds of QOB's first screen and
// of less's, their ratio; the median milliseconds of QOB's totals and of wc
// -l's count, their ratio. The screen each program settles on (once,
// untimed) is what the timed runs wait for. QOB's first screen leaves its
// status row out (its totals come later, as the index pass runs); its
// totals are that whole screen, status row included; wc -l's, the first row
// of its output (the file's count, printed before it reads the terminal).
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

std::string socket_name() {
    return "qob-screen-bench-" + std::to_string(::getpid());
}

// Runs tmux with `args` on the private server and waits for it.
void tmux(std::vector<std::string> args) {
    std::vector<std::string> all = {"tmux", "-L", socket_name(), "-f", "/dev/null"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = -1;
    int status;
    if (posix_spawnp(&pid, "tmux", nullptr, nullptr, argv.data(), environ) == 0)
        ::waitpid(pid, &status, 0);
}

// A control-mode client: one tmux process that takes commands and reports
// each output of the pane as it happens, so that the pane is looked at
// exactly when it changes, without a process started for each look.
class control {
  public:
    bool open() {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string sock = socket_name();
        char* argv[] = {const_cast<char*>("tmux"),
                        const_cast<char*>("-L"),
                        &sock[0],
                        const_cast<char*>("-C"),
                        const_cast<char*>("attach"),
                        const_cast<char*>("-t"),
                        const_cast<char*>("bench"),
                        nullptr};
        const int rc = posix_spawnp(&pid_, "tmux", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = out[0];
        return rc == 0;
    }
    void close() {
        if (to_ >= 0) ::close(to_);
        if (from_ >= 0) ::close(from_);
        int status;
        if (pid_ > 0 && ::kill(pid_, SIGTERM) == 0) ::waitpid(pid_, &status, 0);
    }
    // Sends a command; its output lines.
    std::vector<std::string> command(const std::string& cmd) {
        const std::string line = cmd + "\n";
        if (::write(to_, line.data(), line.size()) < 0) return {};
        std::vector<std::string> lines;
        bool inside = false;
        for (std::string l; next_line(&l);) {
            if (!inside) {
                if (l.rfind("%exit", 0) == 0) return {}; // the server is gone
                // A block of output ends with flags 1 when this client's
                // command made it (attaching makes one of its own).
                inside = l.rfind("%begin", 0) == 0 && l.compare(l.size() - 2, 2, " 1") == 0;
                if (l.rfind("%output", 0) == 0) ++outputs_;
                continue;
            }
            if (l.rfind("%end", 0) == 0 || l.rfind("%error", 0) == 0) break;
            lines.push_back(l);
        }
        return lines;
    }
    // Waits until the pane has written something since the last call.
    bool wait_output() {
        for (std::string l; outputs_ == 0;) {
            if (!next_line(&l)) return false;
            if (l.rfind("%output", 0) == 0) ++outputs_;
        }
        outputs_ = 0;
        return true;
    }

    // Lets `ms` pass, reading what tmux reports meanwhile: a control client
    // that falls behind is dropped.
    void pass(int ms) {
        const auto until = clock_type::now() + std::chrono::milliseconds(ms);
        for (std::string l; clock_type::now() < until;)
            if (!next_line(&l, until)) break;
        outputs_ = 0;
    }

  private:
    bool next_line(std::string* line,
                   clock_type::time_point until = clock_type::now() + std::chrono::seconds(5)) {
        for (;;) {
            const size_t nl = buffered_.find('\n');
            if (nl != std::string::npos) {
                *line = buffered_.substr(0, nl);
                buffered_.erase(0, nl + 1);
                return true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - clock_type::now())
                    .count();
            pollfd p{from_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
                return false; // tmux is gone, or nothing comes in time
            char buf[65536];
            const ssize_t n = ::read(from_, buf, sizeof buf);
            if (n <= 0) return false;
            buffered_.append(buf, static_cast<size_t>(n));
        }
    }

    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    std::string buffered_;
    int outputs_ = 0;
};

struct contender {
    std::string command;
    int skip_row; // 0-based row left out of the first screen, or -1
    int rows;     // rows compared from the top; -1: all
    std::vector<std::string> screen;
    std::vector<double> ms;        // to the first screen
    std::vector<double> totals_ms; // to the whole settled screen (skip_row too)
};

bool shows(const contender& c, const std::vector<std::string>& now, bool whole) {
    if (c.rows < 0 && now.size() != c.screen.size()) return false;
    const size_t rows = c.rows < 0 ? now.size() : static_cast<size_t>(c.rows);
    if (now.size() < rows || c.screen.size() < rows) return false;
    for (size_t r = 0; r < rows; ++r)
        if ((whole || static_cast<int>(r) != c.skip_row) && now[r] != c.screen[r]) return false;
    return true;
}

// Whether a settled screen of QOB's is still counting: its status row then
// shows the pass's progress, not the totals.
bool counting(const std::vector<std::string>& screen) {
    for (const std::string& row : screen)
        if (row.find("loading") != std::string::npos) return true;
    return false;
}

// Each run has a window of its own: a pane started again in place can make
// tmux 3.3 end with a fatal error while it has output for a control client.
std::string pane; // the current run's

std::vector<std::string> capture(control& tm) {
    return tm.command("capture-pane -p -t " + pane);
}

// The command goes to tmux as words of its own, which tmux runs itself, as
// a shell at its prompt would: no shell starts for the window, whose start
// (as long as the programs' own) would only add to both sides' spread.
void start(control& tm, const contender& c) {
    const std::vector<std::string> id = tm.command("new-window -d -P -F '#{pane_id}' " + c.command);
    pane = id.empty() ? "none" : id[0];
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s QOB FILE ROUNDS\n", argv[0]);
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN); // a tmux that has gone is told by its output's end
    const std::string file = argv[2];
    const int rounds = std::max(1, std::atoi(argv[3]));
    const std::string env = "env TERM=tmux-256color LC_ALL=C.UTF-8 QOB_NOMOUSE=1 ";
    contender qob{env + "'" + argv[1] + "' '" + file + "'", 1, -1, {}, {}, {}};
    contender less{env + "less '" + file + "'", -1, -1, {}, {}, {}};
    // wc -l then reads the terminal, which keeps it, and so its pane's output:
    // tmux may leave the pane of a program that ends at once blank.
    contender wc{env + "wc -l '" + file + "' -", -1, 1, {}, {}, {}};
    // Windows of 80x25; a pane stays when its program ends, so that an end
    // is told. (The window size is left to follow the clients: the control
    // client has none, and tmux 3.3 fails on new windows with it manual.)
    tmux({"new-session", "-d", "-s", "bench", "-x", "80", "-y", "25", "sleep 1000000", ";",
          "set-option", "-g", "default-size", "80x25", ";", "set-option", "-g", "remain-on-exit",
          "on"});
    control tm;
    if (!tm.open()) return std::fputs("screen_bench: no tmux\n", stderr), 1;
    // The screens to wait for: what each shows once settled.
    const char* failed = nullptr;
    for (contender* c : {&qob, &less, &wc}) {
        start(tm, *c);
        tm.pass(1500);
        c->screen = capture(tm);
        for (int more = 0; more < 40 && c == &qob && counting(c->screen); ++more) {
            tm.pass(500);
            c->screen = capture(tm);
        }
        if (c == &qob && counting(c->screen)) failed = "the totals never came";
        const std::vector<std::string> size =
            tm.command("display -p -t " + pane + " '#{pane_width}x#{pane_height}'");
        if (size.empty() || size[0] != "80x25" || c->screen.empty() || c->screen[0].empty())
            failed = "no first screen of 80x25 to wait for";
        tm.command("kill-pane -t " + pane);
    }
    for (int r = 0; r < rounds && !failed; ++r) {
        for (contender* c : {&qob, &less, &wc}) {
            const auto t0 = clock_type::now();
            start(tm, *c);
            while (!failed && !shows(*c, capture(tm), false))
                if (!tm.wait_output()) failed = "a run never showed its first screen";
            c->ms.push_back(
                std::chrono::duration<double, std::milli>(clock_type::now() - t0).count());
            while (!failed && !shows(*c, capture(tm), true))
                if (!tm.wait_output()) failed = "a run never showed its totals";
            c->totals_ms.push_back(
                std::chrono::duration<double, std::milli>(clock_type::now() - t0).count());
            tm.command("kill-pane -t " + pane);
            tm.pass(300); // the machine settles before the next starts
        }
    }
    tmux({"kill-server"});
    tm.close();
    if (failed) {
        std::fprintf(stderr, "screen_bench: %s (tmux gone, or the program ended)\n", failed);
        return 1;
    }
    const double a = median(qob.ms), b = median(less.ms);
    const double t = median(qob.totals_ms), w = median(wc.totals_ms);
    std::printf("%.1f\t%.1f\t%.2f\t%.1f\t%.1f\t%.2f\n", a, b, b > 0 ? a / b : 0, t, w,
                w > 0 ? t / w : 0);
    return 0;
}

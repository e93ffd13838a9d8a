// Key latency of the real program while it indexes a large file, for
// bench/run.sh: QOB runs on a pseudo-terminal of 80x25; once its first page
// shows the pass running, one key is sent and the time until the program has
// answered is taken.
//   keys_bench PROGRAM FILE ROUNDS
// prints, tab-separated: the median milliseconds from start to the first
// page, from PgDn to the second page's status line, and from Esc and from E
// to the program's end; then whether the pass was still running each time;
// then the writes to the terminal for one screen update (PgDn on a small
// file once its index is done), as strace sees them ("-" without strace).
// FILE is made of NUL bytes (a sparse file): its total is known.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
}

struct session {
    pid_t pid = -1;
    int fd = -1;
    std::string seen; // everything the program wrote

    // With `trace`, the program runs under strace, its writes logged there.
    bool start(const char* program, const char* file, const char* trace = nullptr) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        pid = forkpty(&fd, nullptr, nullptr, &size);
        if (pid < 0) return false;
        if (pid == 0) {
            setenv("TERM", "xterm-256color", 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            setenv("QOB_NOMOUSE", "1", 1);
            if (trace)
                execlp("strace", "strace", "-f", "-qq", "-y", "-e", "trace=write", "-o", trace,
                       program, file, static_cast<char*>(nullptr));
            else
                execl(program, program, file, static_cast<char*>(nullptr));
            _exit(127);
        }
        return true;
    }
    // Reads until `text` has been written after `from`; false on the end
    // of the output or after ten seconds.
    bool wait_for(const std::string& text, size_t from) {
        const auto start = clock_type::now();
        while (seen.find(text, from) == std::string::npos) {
            if (ms_since(start) > 10000) return false;
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[65536];
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) return false;
            seen.append(buf, static_cast<size_t>(n));
        }
        return true;
    }
    // Reads until the program has written nothing for `quiet_ms`.
    void drain(int quiet_ms) {
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, quiet_ms) <= 0) return;
            char buf[65536];
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) return;
            seen.append(buf, static_cast<size_t>(n));
        }
    }
    void send(const char* keys) {
        if (write(fd, keys, std::char_traits<char>::length(keys)) < 0) std::perror("write");
    }
    // Reads until the program has ended; its exit status.
    int wait_end() {
        char buf[65536];
        while (read(fd, buf, sizeof buf) > 0) {
        }
        int status = 0;
        waitpid(pid, &status, 0);
        close(fd);
        return status;
    }
};

// The writes to the terminal for one screen update: PgDn on a small file of
// numbered lines whose index is done, from the moment the program has gone
// quiet until it is quiet again, counted in strace's log ("-" when strace
// cannot run).
std::string update_writes(const char* program) {
    char dir[] = "/tmp/qob-keys-bench-XXXXXX";
    if (!mkdtemp(dir)) return "-";
    const std::string file = std::string(dir) + "/lines.txt", log = std::string(dir) + "/log";
    {
        std::ofstream out(file);
        for (int i = 1; i <= 2000; ++i) out << "line " << i << "\n";
    }
    auto log_lines = [&] {
        std::vector<std::string> lines;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    };
    std::string result = "-";
    session s;
    if (s.start(program, file.c_str(), log.c_str()) && s.wait_for("2001", 0)) {
        s.drain(300);
        const size_t before = log_lines().size();
        const size_t from = s.seen.size();
        s.send("\x1b[6~");
        if (s.wait_for("46", from)) {
            s.drain(300);
            const std::vector<std::string> lines = log_lines();
            int writes = 0;
            for (size_t i = before; i < lines.size(); ++i)
                if (lines[i].find("write(") != std::string::npos &&
                    (lines[i].find("</dev/tty>") != std::string::npos ||
                     lines[i].find("</dev/pts/") != std::string::npos))
                    ++writes;
            result = std::to_string(writes);
        }
        s.send("\x1b");
    }
    if (s.pid > 0) s.wait_end();
    unlink(log.c_str());
    unlink(file.c_str());
    rmdir(dir);
    return result;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PROGRAM FILE ROUNDS\n", argv[0]);
        return 2;
    }
    const int rounds = std::atoi(argv[3]);
    struct stat st;
    if (stat(argv[2], &st) != 0) return std::perror(argv[2]), 1;
    const std::string total = std::to_string(st.st_size / 80 + 1); // NULs wrap every 80
    std::vector<double> first_page, page_down, quit_esc, quit_e;
    bool running = true;
    for (int r = 0; r < rounds; ++r) {
        for (const char* quit : {"\x1b", "e"}) {
            session s;
            const auto start = clock_type::now();
            if (!s.start(argv[1], argv[2])) return std::perror("forkpty"), 1;
            // The first page is up once the status line shows the pass.
            if (!s.wait_for("loading", 0)) return std::fputs("no first page\n", stderr), 1;
            first_page.push_back(ms_since(start));
            // PgDn: the second page's first byte on the status line (its
            // digits after the ones that stay, "1").
            size_t from = s.seen.size();
            auto sent = clock_type::now();
            s.send("\x1b[6~");
            if (!s.wait_for("841", from)) return std::fputs("no second page\n", stderr), 1;
            page_down.push_back(ms_since(sent));
            sent = clock_type::now();
            s.send(quit);
            s.wait_end();
            running = running && s.seen.find(total) == std::string::npos;
            (*quit == 'e' ? quit_e : quit_esc).push_back(ms_since(sent));
        }
    }
    std::printf("%.1f\t%.1f\t%.1f\t%.1f\t%s\t%s\n", median(first_page), median(page_down),
                median(quit_esc), median(quit_e), running ? "running" : "ENDED",
                update_writes(argv[1]).c_str());
    return 0;
}

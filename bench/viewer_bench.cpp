// The viewer's own operations on the in-memory console, for bench/run.sh:
//   first-page FILE [COLS]   open, first page and index pass, as at start-up
//                            (on a screen COLS wide, 80 unless given);
//                            prints the total lines of the status line
//   first-page-ms FILE       open and first page with the index built in the
//                            background, as the program does; prints the
//                            milliseconds the first page took
//   same-cost SMALL LARGE N  each operation N times on both files, in turn;
//                            prints per operation the median microseconds on
//                            each file and the ratio LARGE / SMALL
//   same-mode FILE N         each operation N times on the file in the UTF-8
//                            text mode and in the default one, in turn;
//                            prints per operation the median microseconds
//                            of both and the ratio UTF-8 / default
//   memory FILE              open and first page; prints the peak resident
//                            memory in KB
//   compressed FILE          a compressed file opened as the program opens
//                            it (its data decompressed into a stream), the
//                            first page, then End until the totals; prints
//                            the total lines
//   search-vs-grep FILE TEXT N
//                            the search command (F3, then F2) from the first
//                            page, N times each, in turn with grep -c -F
//                            (then -i) of the same text; prints per kind
//                            the median seconds of both, the ratio, and
//                            whether the text was found in every round
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/decompress_job.h"
#include "platform/files.h"
#include "platform/keycodes.h"
#include "platform/console.h"
#include "platform/stream.h"
#include "platform/mem/mem_platform.h"
#include "viewer/showstrm.h"

namespace {

// The viewer as the shell builds it in colour mode 3, on a file.
struct viewing {
    int handle = -1;
    std::unique_ptr<showstrm> v;
    bool hex = false;
    bool background = false; // the index built while the first page returns
    bool utf8 = false;       // the UTF-8 text mode
    bool decompress = false; // a compressed file read as its data
    int cols = 80;           // the screen's width
    bool open(const char* path) {
        v = std::make_unique<showstrm>(0x3E, 0x3F, 0x07, 0x3E, 0x04, 3, 25, 25, cols);
        v->index_in_background(background);
        v->set_utf8(utf8);
        if (dos::_dos_open(path, dos::O_READ, &handle) != 0) return false;
        if (decompress && dos::open_decompressed(&handle) != 0) return false;
        return v->open(path, handle) == 0 && v->gotostart() == 0;
    }
    // The view an operation runs in, on the first page or the last (untimed).
    void place(bool want_hex, bool at_end) {
        if (hex != want_hex) v->hexmode();
        hex = want_hex;
        v->gotostart();
        if (at_end) v->gotoend();
    }
    ~viewing() {
        v.reset();
        if (handle >= 0) dos::close(handle);
    }
};

// A number typed at a go-to prompt, and Enter.
void go_to(showstrm& v, int (showstrm::*command)(), int64_t n) {
    memplat::push_text(std::to_string(n));
    memplat::push_key(dos::K_ENTER);
    (v.*command)();
}

struct operation {
    const char* name;
    void (*run)(showstrm& v);
    bool hex = false;    // in the hex view
    bool at_end = false; // from the last page (End) rather than the first
};
// Moves, jumps and redraws that must cost the same on any file length. A
// move is timed with the move back, so that every round moves on a small
// file too; End and F5 come back from the other end or view the same way.
const operation operations[] = {
    {"first page (Home)", [](showstrm& v) { v.gotostart(); }},
    {"redraw", [](showstrm& v) { v.refreshscreen(); }},
    {"page down and up (PgDn, PgUp)", [](showstrm& v) { v.aheadscreen(), v.backscreen(); }},
    {"line down and up (Down, Up)", [](showstrm& v) { v.aheadaline(), v.backaline(); }},
    {"at the end: PgUp, PgDn", [](showstrm& v) { v.backscreen(), v.aheadscreen(); }, false, true},
    {"at the end: Up, Down", [](showstrm& v) { v.backaline(), v.aheadaline(); }, false, true},
    {"last page and first (End, Home)", [](showstrm& v) { v.gotoend(), v.gotostart(); }},
    {"to hex and back (F5, F5)", [](showstrm& v) { v.hexmode(), v.hexmode(); }, false, true},
    {"hex: PgDn, PgUp", [](showstrm& v) { v.aheadscreen(), v.backscreen(); }, true},
    {"hex: Down, Up", [](showstrm& v) { v.aheadaline(), v.backaline(); }, true},
    {"hex at the end: PgUp, PgDn", [](showstrm& v) { v.backscreen(), v.aheadscreen(); }, true,
     true},
    {"hex: End, Home", [](showstrm& v) { v.gotoend(), v.gotostart(); }, true},
    {"go to the middle byte (F6)",
     [](showstrm& v) { go_to(v, &showstrm::jumptobyte, v.length() / 2); }},
    {"go to the middle line (F7)",
     [](showstrm& v) { go_to(v, &showstrm::jumptoline, v.total_lines() / 2); }},
    {"hex: go to the middle byte (F6)",
     [](showstrm& v) { go_to(v, &showstrm::jumptobyte, v.length() / 2); }, true},
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double microseconds(const operation& op, showstrm& v) {
    auto start = std::chrono::steady_clock::now();
    op.run(v);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

// Every operation on two open viewers in turn, `rounds` times; prints per
// operation the median microseconds of `other`, of `base`, and other / base.
void side_by_side(viewing& base, viewing& other, int rounds) {
    for (const operation& op : operations) {
        base.place(op.hex, op.at_end);
        other.place(op.hex, op.at_end);
        std::vector<double> on_base, on_other;
        for (int r = 0; r < rounds; ++r) {
            on_base.push_back(microseconds(op, *base.v));
            on_other.push_back(microseconds(op, *other.v));
        }
        double a = median(on_base), b = median(on_other);
        std::printf("%s\t%.1f\t%.1f\t%.2f\n", op.name, b, a, a > 0 ? b / a : 0);
    }
}

int same_cost(const char* small_path, const char* large_path, int rounds) {
    viewing small, large;
    if (!small.open(small_path) || !large.open(large_path))
        return std::fputs("cannot open the files\n", stderr), 1;
    side_by_side(small, large, rounds);
    return 0;
}

// The same moves on one file in the two text modes: the UTF-8 mode's rule
// must cost no more where it matters, whatever the file's length.
int same_mode(const char* path, int rounds) {
    viewing plain, utf8;
    utf8.utf8 = true;
    if (!plain.open(path) || !utf8.open(path))
        return std::fputs("cannot open the file\n", stderr), 1;
    side_by_side(plain, utf8, rounds);
    return 0;
}

// Seconds that `argv` takes to run, its output discarded.
double run_seconds(const std::vector<const char*>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const char* a : argv) args.push_back(const_cast<char*>(a));
    args.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    int status = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0)
        waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The characters the page shows highlighted (a text found), in order.
std::string highlighted() {
    std::string s;
    for (int r = 3; r <= 25; ++r)
        for (const dos::cell& c : memplat::row_cells(r))
            if (c.attr & 0x80) s += static_cast<char>(c.ch);
    return s;
}

// The search as the user runs it: from the first page, the text typed at the
// prompt; the viewer is open and its index built before the clock starts.
int search_vs_grep(const char* path, const char* text, int rounds) {
    viewing one;
    if (!one.open(path)) return std::fputs("cannot open the file\n", stderr), 1;
    showstrm& v = *one.v;
    struct kind {
        const char* name;
        int (showstrm::*command)();
        const char* grep_flags;
    };
    const kind kinds[] = {
        {"exact search (F3) / grep -c -F", &showstrm::do_search, "-cF"},
        {"any-case search (F2) / grep -c -i -F", &showstrm::anycase_search, "-ciF"}};
    for (const kind& k : kinds) {
        std::vector<double> ours, peer;
        bool found = true; // in every round
        for (int r = 0; r < rounds; ++r) {
            v.gotostart();
            memplat::push_text(text);
            memplat::push_key(dos::K_ENTER);
            auto start = std::chrono::steady_clock::now();
            (v.*k.command)();
            ours.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            found = found && strcasecmp(highlighted().c_str(), text) == 0;
            peer.push_back(run_seconds({"grep", k.grep_flags, "-e", text, path}));
        }
        double a = median(ours), b = median(peer);
        std::printf("%s\t%.3f\t%.3f\t%.2f\t%s\n", k.name, a, b, b > 0 ? a / b : 0,
                    found ? "found" : "NOT FOUND");
    }
    return 0;
}

long peak_resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    memplat::reset();
    std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "first-page" && (argc == 3 || argc == 4)) {
        viewing one;
        if (argc == 4) {
            // The screen as wide as asked (a window of that size).
            memplat::config c;
            c.window_cols = std::atoi(argv[3]);
            memplat::reset(c);
            one.cols = dos::screen().cols;
        }
        if (!one.open(argv[2])) return std::fputs("cannot open the file\n", stderr), 1;
        std::printf("%" PRId64 "\n", one.v->total_lines());
        return 0;
    }
    if (cmd == "first-page-ms" && argc == 3) {
        auto start = std::chrono::steady_clock::now();
        viewing one;
        one.background = true;
        if (!one.open(argv[2])) return std::fputs("cannot open the file\n", stderr), 1;
        std::printf("%.2f\n", std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - start)
                                  .count());
        return 0;
    }
    if (cmd == "compressed" && argc == 3) {
        viewing one;
        one.decompress = true;
        if (!one.open(argv[2])) return std::fputs("cannot open the file\n", stderr), 1;
        // The main loop's rounds: a sleep until data comes, the wait's
        // tasks (the copy), the page following, on this platform's clock
        // kept to the real one; End once it has all come.
        auto last = std::chrono::steady_clock::now();
        while (!dos::stream_status(one.handle).ended ||
               one.v->length() < dos::stream_status(one.handle).length) {
            pollfd p = {dos::stream_source(one.handle), POLLIN, 0};
            ::poll(&p, p.fd >= 0 ? 1 : 0, p.fd >= 0 ? -1 : 1);
            const auto now = std::chrono::steady_clock::now();
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - last);
            if (ms.count() > 0) dos::delay(static_cast<unsigned>(ms.count())), last = now;
            dos::wait_input(0);
            one.v->follow_growth();
        }
        one.v->gotoend();
        std::printf("%" PRId64 "\n", one.v->total_lines());
        return 0;
    }
    if (cmd == "same-cost" && argc == 5) return same_cost(argv[2], argv[3], std::atoi(argv[4]));
    if (cmd == "same-mode" && argc == 4) return same_mode(argv[2], std::atoi(argv[3]));
    if (cmd == "search-vs-grep" && argc == 5)
        return search_vs_grep(argv[2], argv[3], std::atoi(argv[4]));
    if (cmd == "memory" && argc == 3) {
        viewing one;
        if (!one.open(argv[2])) return std::fputs("cannot open the file\n", stderr), 1;
        std::printf("%ld\n", peak_resident_kb());
        return 0;
    }
    std::fprintf(stderr,
                 "usage: %s first-page FILE | first-page-ms FILE | same-cost SMALL LARGE ROUNDS | "
                 "same-mode FILE ROUNDS | memory FILE | compressed FILE | "
                 "search-vs-grep FILE TEXT ROUNDS\n",
                 argv[0]);
    return 2;
}

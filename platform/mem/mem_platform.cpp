// The in-memory backend: scripted input, a recorded bell and clock, the grid
// as the display.
#include "platform/mem/mem_platform.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <poll.h>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/keycodes.h"
#include "platform/mouse_driver.h"
#include "platform/outputs.h"
#include "platform/printer.h"
#include "platform/screen_shown.h"
#include "platform/signal_end.h"

namespace memplat {

namespace {

struct item {
    enum kind_t { key, mouse, check, keys, pause, resize } kind;
    std::vector<uint16_t> codes;
    int button = 0;
    bool down = false;
    int col = 0, row = 0;
    int ms = 0; // pause: time that passes without input
    std::function<void()> fn;

    explicit item(kind_t k, std::vector<uint16_t> c = {}) : kind(k), codes(std::move(c)) {}
};

config cfg;
std::deque<item> script;
std::function<void()> idle_hook;
int wait_count = 0;
bool resized = false; // a scripted resize not yet reported
int timed_wait_count = 0;
int empty_timed_waits = 0;
int auto_escapes = 0;
int bell_count = 0;
unsigned slept = 0;
std::string leftover_text;
std::string leftover_error; // for standard error

constexpr int max_auto_escapes = 500;
// Waits in a row ended by a watched handle that nothing reads.
int ready_handle_waits = 0;
constexpr int max_ready_handle_waits = 100000;

std::mutex wake_mutex;
std::condition_variable wake_changed;
bool woken = false;      // under wake_mutex
bool jobs_finish = true; // see jobs_take_keys
// Timed waits that find an empty script (a program waiting on a background
// job): this many and the program is taken to be stuck.
constexpr int max_empty_timed_waits = 200000;

// The file the printer appends to: created once, emptied by each reset,
// removed when the tests end.
std::string printer_file;

void remove_printer_file() {
    ::unlink(printer_file.c_str());
}

void record_printer() {
    if (printer_file.empty()) {
        const char* dir = std::getenv("TMPDIR");
        printer_file = std::string(dir && *dir ? dir : "/tmp") + "/qob-printer-XXXXXX";
        int fd = ::mkstemp(&printer_file[0]);
        if (fd < 0) {
            std::fprintf(stderr, "in-memory platform: no file for the printer\n");
            std::abort();
        }
        ::close(fd);
        std::atexit(remove_printer_file);
    }
    dos::printer_destination(printer_file.c_str());
    dos::printer_give_up_after(0);
    if (::truncate(printer_file.c_str(), 0) != 0) std::abort();
}

// The program's configuration file: one of the tests' own, never the user's,
// and missing after each reset. A test that wants another place sets
// QOB_CONFIG (or HOME) after the reset.
std::string config_dir;

void remove_config_dir() {
    ::unlink((config_dir + "/qob.cfg").c_str());
    ::rmdir(config_dir.c_str());
}

void own_config_file() {
    if (config_dir.empty()) {
        const char* dir = std::getenv("TMPDIR");
        config_dir = std::string(dir && *dir ? dir : "/tmp") + "/qob-config-XXXXXX";
        if (!::mkdtemp(&config_dir[0])) {
            std::fprintf(stderr, "in-memory platform: no folder for the configuration file\n");
            std::abort();
        }
        std::atexit(remove_config_dir);
    }
    const std::string file = config_dir + "/qob.cfg";
    ::unlink(file.c_str());
    ::setenv("QOB_CONFIG", file.c_str(), 1);
}

void deliver(item& it) {
    switch (it.kind) {
    case item::key:
    case item::keys:
        for (uint16_t c : it.codes) dos::key_queue().push_back(c);
        break;
    case item::mouse:
        dos::mouse_driver_event(it.button, it.down, it.col, it.row);
        break;
    case item::check:
        if (it.fn) it.fn();
        // A check may stand for a signal that ends the run (it notes it as
        // the terminal's handler does): the wait it came in ends the run.
        dos::end_if_signalled();
        break;
    case item::resize:
        if (it.col > 0) cfg.window_cols = it.col;
        if (it.row > 0) cfg.window_rows = it.row;
        resized = true;
        break;
    case item::pause:
        break;
    }
}

// Runs checks until something that is input arrives, or the script ends
// (then the idle hook may add more). False when the script is empty.
bool deliver_next_input() {
    for (;;) {
        if (script.empty() && idle_hook) idle_hook();
        if (script.empty()) return false;
        item it = std::move(script.front());
        script.pop_front();
        if (it.kind == item::pause) {
            slept += static_cast<unsigned>(it.ms); // a wait without a limit sleeps through it
            continue;
        }
        deliver(it);
        if (it.kind != item::check) return true;
    }
}

} // namespace

void reset(const config& c) {
    dos::console_close();
    cfg = c;
    script.clear();
    idle_hook = nullptr;
    wait_count = timed_wait_count = empty_timed_waits = auto_escapes = bell_count = 0;
    ready_handle_waits = 0;
    resized = false;
    jobs_finish = true;
    slept = 0;
    leftover_text.clear();
    leftover_error.clear();
    dos::key_queue().clear();
    dos::mouse_driver_reset_all();
    dos::fault_seam::clear();
    // A viewed file a test left registered could, by a reused handle and
    // inode, refuse the next test's outputs.
    dos::viewed_file(-1);
    record_printer();
    own_config_file();
    std::string why;
    dos::console_open(&why);
}

void reset_window(int cols, int rows) {
    config c;
    c.window_cols = cols;
    c.window_rows = rows;
    reset(c);
}

void push_key(uint16_t code) {
    script.push_back(item(item::key, {code}));
}
void push_keys(std::initializer_list<uint16_t> codes) {
    for (uint16_t c : codes) push_key(c);
}
void push_text(const std::string& text) {
    // Bytes beyond ASCII as the terminal's decoder delivers UTF-8: each
    // with scan code 0.
    for (unsigned char ch : text) push_key(ch < 0x80 ? dos::key_for_ascii(ch) : ch);
}
void push_mouse(int button, bool down, int col, int row) {
    item it(item::mouse);
    it.button = button;
    it.down = down;
    it.col = col;
    it.row = row;
    script.push_back(it);
}
void push_resize(int cols, int rows) {
    item it(item::resize);
    it.col = cols;
    it.row = rows;
    script.push_back(it);
}
void push_click(int col, int row, int button) {
    push_mouse(button, true, col, row);
    push_mouse(button, false, col, row);
}
void push_check(std::function<void()> check) {
    item it(item::check);
    it.fn = std::move(check);
    script.push_back(it);
}
void insert_keys(const std::vector<uint16_t>& codes) {
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        script.push_front(item(item::key, {*it}));
}
void push_typeahead(std::initializer_list<uint16_t> codes) {
    push_typeahead(std::vector<uint16_t>(codes));
}
void push_typeahead(const std::vector<uint16_t>& codes) {
    script.push_back(item(item::keys, codes));
}
void push_pause(int ms) {
    item it(item::pause);
    it.ms = ms;
    script.push_back(it);
}

void jobs_take_keys(bool on) {
    jobs_finish = !on;
}

void on_idle(std::function<void()> hook) {
    idle_hook = std::move(hook);
}
int waits() {
    return wait_count;
}
int timed_waits() {
    return timed_wait_count;
}
size_t script_left() {
    return script.size();
}

const dos::screen_state& screen() {
    return dos::screen();
}

std::string row_text(int row) {
    std::string s;
    for (int c = 1; c <= dos::screen().cols; ++c) s += static_cast<char>(char_at(c, row));
    return s;
}
uint8_t attr_at(int col, int row) {
    return dos::screen().at(col, row).attr;
}
uint8_t char_at(int col, int row) {
    return dos::screen().at(col, row).ch;
}
std::vector<dos::cell> row_cells(int row) {
    std::vector<dos::cell> v;
    for (int c = 1; c <= dos::screen().cols; ++c) v.push_back(dos::screen().at(c, row));
    return v;
}
dos::text_cell text_at(int col, int row) {
    return dos::screen().text_at(col, row);
}
std::string row_utf8(int row) {
    std::string s;
    for (int c = 1; c <= dos::screen().cols; ++c) {
        const dos::text_cell t = text_at(c, row);
        if (t.kind == dos::text_cell::byte) {
            dos::append_utf8(s, dos::cp437_to_unicode(t.ch));
            continue;
        }
        for (int i = 0; t.kind != dos::text_cell::continuation && i <= dos::max_marks && t.code[i];
             ++i)
            dos::append_utf8(s, t.code[i]);
    }
    return s;
}
std::string screen_text() {
    std::string s;
    for (int r = 1; r <= dos::screen().rows; ++r) s += row_text(r) + "\n";
    return s;
}

std::string printed() {
    std::string out;
    int fd = ::open(printer_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return out;
}

int bells() {
    return bell_count;
}
unsigned slept_ms() {
    return slept;
}
std::string exit_text() {
    return leftover_text;
}
std::string error_text() {
    return leftover_error;
}

} // namespace memplat

namespace dos::backend {

using namespace memplat;

int open(std::string* why) {
    if (cfg.open_fails) {
        if (why) *why = "no terminal";
        return 1;
    }
    return 0;
}
int close() {
    return 0;
}
bool has_colors() {
    return cfg.colors;
}
int available_rows() {
    return cfg.rows_available;
}
int window_cols() {
    return cfg.window_cols;
}
int window_rows() {
    return cfg.window_rows;
}
bool mouse_available() {
    return cfg.mouse;
}
int pager_output() {
    return cfg.pager_output;
}

bool poll_input() {
    // Script items arrive after the program has shown its screen and waits:
    // nothing is ever found without waiting (keys typed ahead come with the
    // key before them, push_typeahead).
    return false;
}

bool wait_input(int timeout_ms, const watch* watched, std::size_t n) {
    ++wait_count;
    note_screen_shown(); // as the terminal's wait shows the screen first
    // A watched handle that is ready ends the wait before any scripted input:
    // the task that watches it runs next.
    if (n > 0) {
        std::vector<pollfd> fds;
        for (std::size_t i = 0; i < n; ++i) fds.push_back({watched[i].fd, watched[i].events, 0});
        if (::poll(fds.data(), fds.size(), 0) > 0) {
            if (++ready_handle_waits > max_ready_handle_waits) {
                std::fprintf(stderr, "in-memory platform: a watched handle stays ready and "
                                     "nothing takes it\n");
                std::abort();
            }
            return false;
        }
    }
    ready_handle_waits = 0;
    if (timeout_ms >= 0) {
        ++timed_wait_count;
        // Checks run now, while the program waits; a pause after them is
        // time that passes in this wait and those that follow.
        while (!script.empty() && script.front().kind == item::check) {
            item it = std::move(script.front());
            script.pop_front();
            deliver(it);
        }
        // Time passes without input while the script holds a pause.
        if (!script.empty() && script.front().kind == item::pause) {
            item& p = script.front();
            const int spent = std::min(p.ms, timeout_ms);
            slept += static_cast<unsigned>(spent);
            p.ms -= spent;
            if (p.ms <= 0) script.pop_front();
            return false;
        }
        if (deliver_next_input()) return true;
        // Nothing scripted: a background job runs; let it, and give up on a
        // program that waits for ever.
        if (++empty_timed_waits > max_empty_timed_waits) {
            std::fprintf(stderr, "in-memory platform: the program keeps waiting with a "
                                 "time limit after its script ended\n");
            std::abort();
        }
        ::usleep(static_cast<useconds_t>(std::min(timeout_ms, 1)) * 1000);
        return false;
    }
    if (deliver_next_input()) return true;
    if (++auto_escapes > max_auto_escapes) {
        std::fprintf(stderr,
                     "in-memory platform: the program keeps waiting for input "
                     "after its script ended and %d Esc keys\n",
                     max_auto_escapes);
        std::abort();
    }
    dos::key_queue().push_back(K_ESC);
    return true;
}

bool take_resized() {
    return std::exchange(resized, false);
}

void wake() {
    std::lock_guard<std::mutex> lock(wake_mutex);
    woken = true;
    wake_changed.notify_all();
}

// Jobs run to their end before the script goes on, unless a test asks for
// its keys to reach a job that runs: then the job is given no time at all.
bool wait_wake(int timeout_ms) {
    if (!jobs_finish) {
        slept += static_cast<unsigned>(std::max(timeout_ms, 0));
        return false;
    }
    std::unique_lock<std::mutex> lock(wake_mutex);
    if (!wake_changed.wait_for(lock, std::chrono::seconds(120), [] { return woken; })) {
        std::fprintf(stderr, "in-memory platform: a job neither ended nor woke the program "
                             "for 120 s\n");
        std::abort();
    }
    woken = false;
    return true;
}

// A job's output is waited for as a job is: to its end, or not at all.
bool wait_handle_ready(int handle, bool output, int timeout_ms) {
    if (handle < 0) { // only time tells: a moment of real time, as the job needs
        ::usleep(static_cast<useconds_t>(std::clamp(timeout_ms, 0, 10)) * 1000);
        return false;
    }
    pollfd p = {handle, static_cast<short>(output ? POLLOUT : POLLIN), 0};
    if (!jobs_finish) {
        slept += static_cast<unsigned>(std::max(timeout_ms, 0));
        return ::poll(&p, 1, 0) > 0;
    }
    if (::poll(&p, 1, 120000) > 0) return true;
    std::fprintf(stderr, "in-memory platform: a job's output took nothing for 120 s\n");
    std::abort();
}

int job_grace_ms() {
    return jobs_finish ? std::numeric_limits<int>::max() : 0;
}

void drawn() {}
void show() {
    note_screen_shown();
}
void bell() {
    ++bell_count;
}
void sleep_ms(unsigned ms) {
    note_screen_shown();
    slept += ms;
}
int64_t now_ms() {
    return slept; // time passes only as the script says
}
bool clock_runs() {
    return false;
}
void exit_text(const char* text, std::size_t len, bool failure) {
    (failure ? leftover_error : leftover_text).append(text, len);
}

} // namespace dos::backend

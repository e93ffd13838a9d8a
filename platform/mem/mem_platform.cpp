// The in-memory backend: scripted input, a recorded bell and clock, the grid
// as the display.
#include "platform/mem/mem_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/mouse_driver.h"
#include "platform/printer.h"

namespace memplat {

namespace {

struct item {
    enum kind_t { key, mouse, check, keys, pause } kind;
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
int timed_wait_count = 0;
int empty_timed_waits = 0;
int auto_escapes = 0;
int bell_count = 0;
unsigned slept = 0;
std::string leftover_text;

constexpr int max_auto_escapes = 500;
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
    slept = 0;
    leftover_text.clear();
    dos::key_queue().clear();
    dos::mouse_driver_reset_all();
    dos::fault_seam::clear();
    record_printer();
    own_config_file();
    std::string why;
    dos::console_open(&why);
}

void push_key(uint16_t code) {
    script.push_back(item(item::key, {code}));
}
void push_keys(std::initializer_list<uint16_t> codes) {
    for (uint16_t c : codes) push_key(c);
}
void push_text(const std::string& text) {
    for (unsigned char ch : text) push_key(dos::key_for_ascii(ch));
}
void push_mouse(int button, bool down, int col, int row) {
    item it(item::mouse);
    it.button = button;
    it.down = down;
    it.col = col;
    it.row = row;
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
    script.push_back(item(item::keys, std::vector<uint16_t>(codes)));
}
void push_pause(int ms) {
    item it(item::pause);
    it.ms = ms;
    script.push_back(it);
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
    for (int c = 1; c <= dos::screen_width; ++c) s += static_cast<char>(char_at(c, row));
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
    for (int c = 1; c <= dos::screen_width; ++c) v.push_back(dos::screen().at(c, row));
    return v;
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
bool mouse_available() {
    return cfg.mouse;
}

bool poll_input() {
    // Script items arrive after the program has shown its screen and waits:
    // nothing is ever found without waiting (keys typed ahead come with the
    // key before them, push_typeahead).
    return false;
}

bool wait_input(int timeout_ms) {
    ++wait_count;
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

void wake() {}

void drawn() {}
void show() {}
void bell() {
    ++bell_count;
}
void sleep_ms(unsigned ms) {
    slept += ms;
}
int64_t now_ms() {
    return slept; // time passes only as the script says
}
void exit_text(const char* text, std::size_t len) {
    leftover_text.append(text, len);
}

} // namespace dos::backend

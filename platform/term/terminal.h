// The controlling terminal as the console's display and keyboard: checked
// when the console opens, taken over (curses, alternate screen, modes, mouse
// reporting) only when the screen first has to be shown, read with poll(2),
// and put back as it was at the end.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <termios.h>

#include "platform/backend.h"
#include "platform/cell_style.h"
#include "platform/key_decoder.h"
#include "platform/term/painter.h"

struct screen; // curses' SCREEN

namespace dos {

class terminal {
  public:
    int open(std::string* why);
    int close(); // non-zero when the screen could not be set up
    bool has_colors() const { return state_ != closed && caps_.colors >= 8; }
    int rows_available() const;
    int cols_available() const;
    bool mouse_available() const { return state_ != closed && mouse_; }
    bool poll_input();
    bool wait_input(int timeout_ms, const backend::watch* watched, std::size_t n);
    bool wait_wake(int timeout_ms);
    void wake(); // any thread
    bool take_resized() { return std::exchange(resized_, false); }
    void drawn();
    void show_now() {
        if (state_ != closed) show();
    }
    void bell();
    void sleep_ms(unsigned ms);
    void exit_text(const char* text, std::size_t len, bool failure);

  private:
    enum state_t { closed, opened, shown, failed };

    bool show();
    bool wait_for_input(int timeout_ms, const backend::watch* watched, std::size_t n);
    bool take_over();
    void give_back();
    bool after_signals();
    void end_curses_quietly();
    bool hold_output();
    void send_held_output();
    void emit(const std::string& bytes);
    void read_terminal();
    void drop_decoded();
    int deliver(bool keys_only = false);
    void write_tty(const std::string& bytes);
    void set_cursor_shape(int kind);
    void write_exit_text(const char* text, std::size_t len, bool failure);

    state_t state_ = closed;
    int in_fd_ = -1, out_fd_ = -1;
    FILE* curses_out_ = nullptr;
    FILE* curses_in_ = nullptr;
    ::screen* curses_ = nullptr;
    termios shell_modes_{};
    std::string term_name_;
    display_caps caps_;
    bool utf8_ = true;
    bool mouse_ = false;
    int terminfo_lines_ = 24;
    int terminfo_cols_ = 80;
    // Terminal control strings read from terminfo at open.
    std::string solid_cursor_, normal_cursor_, cursor_reset_; // DECSCUSR, or ""
    // What puts the terminal back, around the cursor reset (signal-safe).
    std::string undo_start_, undo_end_;
    bool resized_ = false;       // a resize was seen and not yet reported
    int shape_sent_ = -1;        // cursor kind whose shape the terminal has
    bool shape_changed_ = false; // a shape was sent: reset it at the end
    // A memory file that gathers a show's output (-1: none), whether curses'
    // descriptor leads there now, and the bytes on their way to the terminal.
    int held_fd_ = -1;
    bool held_ = false;
    std::string held_bytes_;
    key_decoder decoder_;
    painter painter_;
    int64_t last_shown_ms_ = 0; // since then the terminal shows the grid as it is
    // Held until the terminal is given back: exit texts in order, each for
    // standard error (true) or standard output.
    std::vector<std::pair<bool, std::string>> exit_texts_;
    // The terminal type the screen is drawn for; when TERM named one this
    // machine does not know, the line that says which stood in for it.
    std::string fallback_note_;
    // eventfd by which another thread ends a wait; made once, kept to the end.
    std::atomic<int> wake_fd_{-1};
};

} // namespace dos

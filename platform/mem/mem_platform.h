// The in-memory platform for tests: the console is the cell grid alone, input
// comes from a script of keys, mouse events and checks, and the test can look
// at the screen each time the program waits for input.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/fault_seam.h"
#include "platform/screen.h"

namespace memplat {

struct config {
    bool colors = true;      // false: the program starts in monochrome mode 7
    int rows_available = 50; // display rows, for mode 64
    int window_cols = 80;    // the window's size: the screen of the other modes
    int window_rows = 25;
    bool mouse = true;       // a mouse driver answers
    bool open_fails = false; // console_open reports no terminal
    int pager_output = -1;   // a handle: standard output is not a terminal, and is that
};

// A fresh console (opened), empty script, mouse driver at power-on, no
// device fault armed, the printer recording (below), and QOB_CONFIG naming
// a configuration file of the tests' own that does not exist yet.
void reset(const config& c = config{});
// The same with a window of cols x rows, the rest as config{} has it.
void reset_window(int cols, int rows = 25);

// Script. One item is delivered each time the program waits for input, so
// that every key reaches the program as a separate key press after the
// program has shown its screen, never as typed-ahead input. Looking for a
// waiting key without waiting finds none of them.
void push_key(uint16_t code);
void push_keys(std::initializer_list<uint16_t> codes);
void push_text(const std::string& text); // each character as its key (UTF-8: a key a byte)
void push_mouse(int button, bool down, int col, int row);
void push_click(int col, int row, int button = 0); // press then release
// The window changes size (to cols x rows; 0: as it was): the wait it comes
// in ends with it (the grid stays as it is until the program fits it).
void push_resize(int cols = 0, int rows = 0);
// Runs when reached, while the program waits; it may push more items. A
// check that notes an ending signal (dos::note_signal_end, as the terminal's
// handler does) ends the run in that wait, as the signal would.
void push_check(std::function<void()> check);
// From a check: keys delivered next, one per wait, before the rest of the
// script (a check that decides what to press from the screen).
void insert_keys(const std::vector<uint16_t>& codes);
// Several items delivered at once (keys typed ahead of the program).
void push_typeahead(std::initializer_list<uint16_t> codes);
void push_typeahead(const std::vector<uint16_t>& codes); // a paste
// Time that passes without input: a wait with a time limit (a held button's
// repeat, a background job) finds nothing until it is used up; a wait
// without one sleeps through it.
void push_pause(int ms);

// A long job (a search, a wait for the index) runs to its end before the
// script goes on, as a fast machine would have it. With jobs_take_keys(true)
// the script reaches the job at once instead: its progress shows, and a
// scripted Esc stops it while it runs. reset() turns it off.
void jobs_take_keys(bool on);

// Called when the program waits and the script is empty; it may push items.
// When it pushes nothing, Esc is delivered; a program that keeps waiting after
// many Escs is stuck and the test process stops with a message.
void on_idle(std::function<void()> hook);
int waits();          // how many times the program waited for input
int timed_waits();    // of those, the waits with a time limit
size_t script_left(); // items not yet delivered

// The screen.
const dos::screen_state& screen();
std::string row_text(int row); // the 80 characters of a 1-based row
uint8_t attr_at(int col, int row);
uint8_t char_at(int col, int row);
std::vector<dos::cell> row_cells(int row);
// A cell with the Unicode character it may show (console.h's text_cell).
dos::text_cell text_at(int col, int row);
// The row as a UTF-8 terminal shows it: code page 437 cells as their Unicode
// characters, the others as theirs with their marks, a wide one once (its
// continuation cell adds nothing).
std::string row_utf8(int row);
// The screen as text, one line per row (trailing blanks kept).
std::string screen_text();

// The printer: after reset, every printout is appended to a file of the
// test's own (never a real printer); a printout ends, as in the program, at
// the next initialisation or when the program waits for input.
std::string printed(); // the bytes of every finished printout since reset

// Device faults for the critical-error path: the next `what` on `handle`
// (dos::fault_seam::any_handle: on any), or the one after `after` more, fails
// with errno `err`; fail_next(dos::fault_seam::on_read, h, EIO) gives the
// handler a read fault.
inline void fail_next(dos::fault_seam::op what, int handle, int err, int after = 0) {
    dos::fault_seam::arm(what, handle, err, after);
}

int bells();
unsigned slept_ms();
std::string exit_text();  // what the program left for the user's terminal: standard output
std::string error_text(); // and standard error

} // namespace memplat

// The in-memory platform for tests: the console is the cell grid alone, input
// comes from a script of keys, mouse events and checks, and the test can look
// at the screen each time the program waits for input.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace memplat {

struct config {
    bool colors = true;      // false: the program starts in monochrome mode 7
    int rows_available = 50; // display rows, for mode 64
    bool mouse = true;       // a mouse driver answers
    bool open_fails = false; // console_open reports no terminal
};

// A fresh console (opened), empty script, mouse driver at power-on.
void reset(const config& c = config{});

// Script. One item is delivered each time the program waits for input with
// nothing queued, so that every key reaches the program as a separate key
// press, never as typed-ahead input.
void push_key(uint16_t code);
void push_keys(std::initializer_list<uint16_t> codes);
void push_text(const std::string& text); // each character as its key
void push_mouse(int button, bool down, int col, int row);
void push_click(int col, int row, int button = 0); // press then release
// Runs when reached, while the program waits; it may push more items.
void push_check(std::function<void()> check);
// Several items delivered at once (keys typed ahead of the program).
void push_typeahead(std::initializer_list<uint16_t> codes);

// Called when the program waits and the script is empty; it may push items.
// When it pushes nothing, Esc is delivered; a program that keeps waiting after
// many Escs is stuck and the test process stops with a message.
void on_idle(std::function<void()> hook);
int waits();           // how many times the program waited for input
size_t script_left();  // items not yet delivered

// The screen.
const dos::screen_state& screen();
std::string row_text(int row); // the 80 characters of a 1-based row
uint8_t attr_at(int col, int row);
uint8_t char_at(int col, int row);
std::vector<dos::cell> row_cells(int row);
// The screen as text, one line per row (trailing blanks kept).
std::string screen_text();

int bells();
unsigned slept_ms();
std::string exit_text(); // what the program left for the user's terminal

} // namespace memplat

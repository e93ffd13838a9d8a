// The PC text console, BIOS keyboard and speaker that the program is written
// against. One cell grid is the screen; the linked backend (terminal or
// in-memory) shows it and supplies keys and mouse events.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace dos {

// Text-information record, in the order the console reports it.
struct text_info {
    unsigned char winleft, wintop, winright, winbottom;
    unsigned char attribute, normattr;
    unsigned char currmode;
    unsigned char screenheight, screenwidth;
    unsigned char curx, cury;
};

enum text_mode : int {
    LASTMODE = -1,
    BW80 = 2,   // 80 columns, black and white: monochrome rules
    C80 = 3,    // 80x25 colour
    MONO = 7,   // 80x25 monochrome
    C4350 = 64, // 80x43 or 80x50 colour
    // Not DOS: colour, the PC's 80x25 screen whatever the window's size
    // (the other modes are the window's size).
    C80X25 = 0x83,
};

enum cursor_type : int { _NOCURSOR = 0, _SOLIDCURSOR = 1, _NORMALCURSOR = 2 };

// The PC's screen width: the 80x25 screen, and the width a window narrower
// or wider than it is measured against.
constexpr int screen_width = 80;
// The grid holds any window up to this (a larger one shows this much of it).
// The text-information record keeps sizes in bytes, which bounds the width.
constexpr int max_screen_cols = 255;
constexpr int max_screen_rows = 120;
// The smallest window the program draws in; a smaller one shows a notice.
// (Forty columns hold a hex row of eight bytes and the status row's numbers.)
constexpr int min_screen_cols = 40;
constexpr int min_screen_rows = 8;

// A cell buffer is row-major (character, attribute) byte pairs. puttext
// makes every cell it writes a code page 437 cell; gettext reports a cell
// that shows a Unicode character (below) by its stand-in byte.
int gettext(int left, int top, int right, int bottom, void* dest);
int puttext(int left, int top, int right, int bottom, const void* src);

// Not DOS: cells that show Unicode characters (UTF-8 text, names of this
// system). A wide character takes two cells, the second marked as its
// continuation; combining marks are kept with the character before them.
constexpr int max_marks = 4; // what a terminal cell holds besides its character
struct text_cell {
    enum kind_t : uint8_t {
        byte,         // the code page 437 character `ch`
        narrow,       // code[0], one cell, with the marks code[1..] (0-ended)
        wide,         // code[0], this cell and the next, with its marks
        continuation, // the right half of the wide character in the cell before
    };
    kind_t kind = byte;
    uint8_t ch = ' '; // byte: the character; else the stand-in that gettext reports
    uint8_t attr = 0x07;
    char32_t code[1 + max_marks] = {};

    // (Defined here: a page of the UTF-8 text mode makes thousands.)
    static text_cell of_byte(uint8_t ch, uint8_t attr) {
        text_cell t;
        t.ch = ch;
        t.attr = attr;
        return t;
    }
    // A character's cell; a wide one's second cell is of_continuation.
    static text_cell of_char(char32_t u, bool wide, uint8_t attr) {
        text_cell t;
        t.kind = wide ? text_cell::wide : text_cell::narrow;
        t.attr = attr;
        t.code[0] = u;
        return t;
    }
    static text_cell of_continuation(uint8_t attr) {
        text_cell t;
        t.kind = text_cell::continuation;
        t.attr = attr;
        return t;
    }
    // Joins a combining mark; false when the cell holds max_marks already
    // (the mark is not shown) or is a continuation. A code page 437 cell
    // becomes its Unicode character with the mark.
    bool join(char32_t mark);
    bool operator==(const text_cell& o) const;
    bool operator!=(const text_cell& o) const { return !(*this == o); }
};
// The same rectangles as gettext and puttext, cell by cell, exactly: what
// gettext_cells copies, puttext_cells puts back as it was (the save-under of
// a pop-up). puttext_cells sets the stand-in byte of the Unicode cells.
int gettext_cells(int left, int top, int right, int bottom, text_cell* dest);
int puttext_cells(int left, int top, int right, int bottom, const text_cell* src);
void gotoxy(int column, int row);
void _setcursortype(int kind);
void textmode(int mode);
void gettextinfo(text_info* r);
void clrscr();
void textattr(int attr);
// Not DOS: the attribute to draw `attr` in where it must stand out from
// `among` (a pop-up's highlight bar among its items, a marked block in the
// text). Where colours are shown, or the two look different without them
// (by reverse video or underline), `attr` itself; else, on a screen without
// colours, reverse video, or normal video among reverse. Colours saved in a
// colour mode are read unchanged in a monochrome one, where most of them
// look alike.
int stand_out(int attr, int among);
// Text written with cprintf is shown in the user's terminal once the
// program's screen is gone, so that exit messages stay readable. It goes to
// standard output: what the command line asked for (the usage text, the
// version).
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Not DOS: the same for what tells of a failure, which goes to standard
// error (in order with cprintf's text), so that standard output holds only
// what was asked for.
int cprintf_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// 0x10 waits for and takes a key; 0x11 reports the waiting key (left queued)
// or 0; 0x12 the shift flags. Codes: scan code high byte, character low byte.
// Grey cursor keys carry 0xE0 as their character here. 0x11 never waits and
// never shows the screen: it looks only at input that has already arrived,
// so a loop that drops keys typed ahead ends at once and keeps none that
// come later.
unsigned _bios_keybrd(unsigned cmd);
// 0 takes a key, 1 peeks, 2 shift flags. The older service: grey keys come
// with a character byte of 0, as the keypad's cursor keys do.
int bioskey(int cmd);
// A code of service 0x10 as the older service reports it.
uint16_t older_service_code(uint16_t code);
// INT 16h function 05h: puts a key code at the end of the keyboard queue, as
// if it had been typed (a key taken out to drop the ones behind it goes back).
void store_key(uint16_t code);

// Not DOS: the one wait of the program, what every loop does when it has
// found nothing (the idle call of a multitasking host); the loops reach it
// through dos::next_input (input_event.h). Runs the wait tasks (below),
// shows the screen, then sleeps until new input arrives (a key, a mouse
// event), a watched handle is ready, the window changes size, wake_input()
// is called, a task's time comes, or timeout_ms passes (-1: no time limit).
// Keys already queued do not end the sleep. Returns true when input arrived.
bool wait_input(int timeout_ms = -1);
// Ends a wait_input in progress, or the next one; callable from any thread
// (a background job that has something new to show).
void wake_input();
// Not DOS: the calling thread does long background work (a worker of the
// index pass or of a search): the scheduler is told so, and the thread woken
// by a key then runs before it rather than after its slice. Signals from
// outside (all but the program's own faults) go to the main thread alone.
void background_thread();
// Sleeps until wake_input() is called or timeout_ms passes, reading no input
// and showing nothing: a command that lets its job run a moment before it
// shows progress and takes keys. True when woken.
bool wait_wake(int timeout_ms);
// Sleeps until `handle` can take more output (output) or has input, or
// timeout_ms passes, reading no keys and showing nothing: the same moment's
// grace for a job whose output is slow. True when the handle is ready (or
// hung up, or failed: the next write tells). A handle of -1 sleeps a while.
bool wait_handle_ready(int handle, bool output, int timeout_ms);
// How long a command lets its job run before it shows progress and reads
// keys: a job that ends sooner looks instant.
int job_grace_ms();

// Work that goes on whichever loop waits (the index pass's progress on the
// status line behind a pop-up, data arriving on a pipe): each task runs on
// the main thread at the start of every wait_input, before the screen is
// shown, and returns how long the wait may sleep before the task must run
// again (-1: until something else ends the wait). A task that waits itself
// (a box that asks for a key) runs no task meanwhile. The task runs while
// its handle lives; an empty handle holds none.
class wait_task {
  public:
    wait_task() = default;
    explicit wait_task(std::function<int()> task);
    ~wait_task() { reset(); }
    wait_task(wait_task&& o) noexcept : id_(o.id_) { o.id_ = 0; }
    wait_task& operator=(wait_task&& o) noexcept;
    wait_task(const wait_task&) = delete;
    wait_task& operator=(const wait_task&) = delete;

    void reset(); // the task runs no more
    explicit operator bool() const { return id_ != 0; }

  private:
    int id_ = 0;
};
// The wait also ends when `handle` has input to read (output false) or can
// take more output (output true), for as long as the watch lives; ready
// handles end it at once. A handle that stays ready must be read (or its
// watch ended) by a task, or every wait ends at once.
class handle_watch {
  public:
    handle_watch() = default;
    handle_watch(int handle, bool output);
    ~handle_watch() { reset(); }
    handle_watch(handle_watch&& o) noexcept : id_(o.id_) { o.id_ = 0; }
    handle_watch& operator=(handle_watch&& o) noexcept;
    handle_watch(const handle_watch&) = delete;
    handle_watch& operator=(const handle_watch&) = delete;

    void reset(); // the handle ends no wait from now on
    explicit operator bool() const { return id_ != 0; }

  private:
    int id_ = 0;
};

// Not DOS: shows the screen now, without waiting and without taking input:
// what is drawn reaches the display before long work starts that would hold
// it up.
void show_screen();
// Not DOS: a clock in milliseconds that never goes back, for pacing a repeat
// against real time (the role of the BIOS tick count). On the in-memory
// platform it is the time that scripted pauses and delays have used.
int64_t clock_ms();

void sound(unsigned hz);
// Real time, spent in wait_input: the wait tasks run, keys stay queued.
void delay(unsigned ms);
void nosound();

// Not DOS: opening and closing the console on this system. console_open
// returns 0, or non-zero with a one-line reason in *why (no terminal, an
// unusable TERM). console_close restores the terminal and prints what
// cprintf queued; it returns non-zero when the display failed during the run
// (the program could not be shown). Both are safe to call more than once.
int console_open(std::string* why);
// Not DOS: the text modes are the window, as a PC's text mode was the whole
// screen, but for modes 64 and C80X25 (within min_screen_* and max_screen_*). After the
// window changes size, this makes the grid its size again (cleared, for its
// owner to draw) and returns true; false when the grid's size stands.
bool fit_window();
// Whether fit_window would change the grid.
bool window_size_changed();
int console_close();

} // namespace dos

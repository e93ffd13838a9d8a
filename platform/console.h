// The PC text console, BIOS keyboard and speaker that the program is written
// against. One cell grid is the screen; the linked backend (terminal or
// in-memory) shows it and supplies keys and mouse events.
#pragma once

#include <cstdint>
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
};

enum cursor_type : int { _NOCURSOR = 0, _SOLIDCURSOR = 1, _NORMALCURSOR = 2 };

constexpr int screen_width = 80;
constexpr int max_screen_rows = 50;

// A cell buffer is row-major (character, attribute) byte pairs.
int gettext(int left, int top, int right, int bottom, void* dest);
int puttext(int left, int top, int right, int bottom, const void* src);
void gotoxy(int column, int row);
void _setcursortype(int kind);
void textmode(int mode);
void gettextinfo(text_info* r);
void clrscr();
void textattr(int attr);
// Text written with cprintf is shown in the user's terminal once the
// program's screen is gone, so that exit messages stay readable.
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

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
// INT 16h function 05h: puts a key code at the end of the keyboard queue, as
// if it had been typed (a key taken out to drop the ones behind it goes back).
void store_key(uint16_t code);

// Not DOS: what a polling loop does when it has found nothing (the idle call
// of a multitasking host). Shows the screen, then sleeps until new input
// arrives (a key, a mouse event), wake_input() is called, or timeout_ms
// passes (-1: no time limit). Keys already queued do not end the sleep.
// Returns true when input arrived.
bool wait_input(int timeout_ms = -1);
// Ends a wait_input in progress, or the next one; callable from any thread
// (a background job that has something new to show).
void wake_input();
// Not DOS: shows the screen now, without waiting and without taking input:
// what is drawn reaches the display before long work starts that would hold
// it up.
void show_screen();
// Not DOS: a clock in milliseconds that never goes back, for pacing a repeat
// against real time (the role of the BIOS tick count). On the in-memory
// platform it is the time that scripted pauses and delays have used.
int64_t clock_ms();

void sound(unsigned hz);
void delay(unsigned ms);
void nosound();

// Not DOS: opening and closing the console on this system. console_open
// returns 0, or non-zero with a one-line reason in *why (no terminal, an
// unusable TERM). console_close restores the terminal and prints what
// cprintf queued; it returns non-zero when the display failed during the run
// (the program could not be shown). Both are safe to call more than once.
int console_open(std::string* why);
int console_close();

} // namespace dos

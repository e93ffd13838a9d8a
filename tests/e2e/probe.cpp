// A small program on the real console, for end-to-end tests of the platform
// itself: it shows every key code and mouse-driver event it receives, or
// charts of the characters and attributes, so that tmux captures can check
// the terminal backend without the viewer.
//   probe            key and mouse log; q ends it
//   probe chart [M]  characters and attributes in text mode M; q ends it
//   probe print      only prints a text for after the end (as a usage text)
//   probe busy       draws a counter forever and never waits (as long work)
//   probe presses    the left button read as the pop-ups read it, and window
//                    size changes; q ends it
//   probe woken      woken before its screen is first shown, then waits; q ends it
//   probe text       a row of Unicode cells (accents, CJK, a combining mark,
//                    Cyrillic, an emoji); p covers part of it with code page
//                    437 cells, r puts back what was under them; q ends it
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/input_event.h"
#include "platform/mouse_driver.h"

namespace {

// The log: entries of 20 columns, four to a row from row 4 down; when the
// screen is full it starts again at the top.
constexpr int log_top = 4;
int log_count = 0;

// Mouse events as the driver reports them to the installed routine.
struct mouse_event {
    unsigned mask, buttons;
    int x, y;
};
mouse_event events[64];
int n_events = 0;

void on_mouse(unsigned mask, unsigned buttons, int x, int y, int, int) {
    if (n_events < 64) events[n_events++] = {mask, buttons, x, y};
}

// Text in grey on black, blank-padded to width cells.
void put_text(int col, int row, const std::string& text, int width, unsigned char attr = 0x07) {
    unsigned char cells[160];
    for (int i = 0; i < width; ++i) {
        cells[2 * i] =
            i < static_cast<int>(text.size()) ? static_cast<unsigned char>(text[i]) : ' ';
        cells[2 * i + 1] = attr;
    }
    dos::puttext(col, row, col + width - 1, row, cells);
}

void log(const std::string& entry) {
    dos::text_info ti;
    dos::gettextinfo(&ti);
    int room = (ti.screenheight - log_top + 1) * 4;
    if (log_count == room) {
        for (int row = log_top; row <= ti.screenheight; ++row) put_text(1, row, "", 80);
        log_count = 0;
    }
    put_text(1 + (log_count % 4) * 20, log_top + log_count / 4, entry, 20);
    ++log_count;
}

int key_log() {
    put_text(1, 1, "probe: keys and mouse (q ends)", 80, 0x70);
    dos::mouse_regs r;
    r.ax = 0;
    dos::int33(r);
    bool mouse = r.ax != 0;
    if (mouse) {
        r = dos::mouse_regs{};
        r.ax = 0x0C;
        r.cx = 0x7E;
        r.routine = on_mouse;
        dos::int33(r);
    }
    put_text(1, 2, mouse ? "mouse: present" : "mouse: absent", 80);
    int keys = 0;
    for (;;) {
        if (dos::_bios_keybrd(0x11)) {
            unsigned k = dos::_bios_keybrd(0x10);
            ++keys;
            char text[32];
            std::snprintf(text, sizeof text, "key %04X", k);
            log(text);
            if (k == 0x1071) break;
            continue;
        }
        if (n_events == 0) dos::wait_input(); // sleeps until a key or an event
        for (int i = 0; i < n_events; ++i) {
            char text[64];
            std::snprintf(text, sizeof text, "m%02X b%u %d,%d", events[i].mask, events[i].buttons,
                          events[i].x, events[i].y);
            log(text);
        }
        n_events = 0;
    }
    dos::_setcursortype(dos::_NORMALCURSOR);
    dos::clrscr();
    dos::cprintf("probe saw %d keys\n\r", keys);
    return 0;
}

// Reads input as a pop-up does: keys, and the left button by press count;
// each press is logged with whether the button was still down when read
// (what makes a press a click), and each change of the window's size.
int press_log() {
    put_text(1, 1, "probe: left button presses (q ends)", 80, 0x70);
    dos::mouse_regs r;
    r.ax = 0;
    dos::int33(r);
    const dos::input_wait wait{-1, dos::input_wait::take, dos::input_wait::keys_first};
    for (;;) {
        const dos::input_event e = dos::next_input(wait);
        if (e.kind == dos::input_event::key && (e.code & 0xFF) == 'q') break;
        if (e.kind == dos::input_event::resize) log("resize");
        if (e.kind != dos::input_event::click) continue;
        char text[32];
        std::snprintf(text, sizeof text, "%d at %d,%d %s", e.presses, e.x, e.y,
                      e.left_held() ? "down" : "up");
        log(text);
    }
    dos::_setcursortype(dos::_NORMALCURSOR);
    dos::clrscr();
    return 0;
}

// Rows 3-18: the 256 characters in grey on black, then the 256 attributes
// on the letter x; row 20 a frame of single and double lines.
int chart(int mode) {
    dos::textmode(mode);
    put_text(1, 1, "probe: characters and attributes (q ends)", 80);
    for (int hi = 0; hi < 16; ++hi) {
        unsigned char cells[2 * 36];
        for (int lo = 0; lo < 16; ++lo) {
            cells[2 * lo] = static_cast<unsigned char>(hi * 16 + lo);
            cells[2 * lo + 1] = 0x07;
        }
        for (int i = 16; i < 20; ++i) cells[2 * i] = ' ', cells[2 * i + 1] = 0x07;
        for (int lo = 0; lo < 16; ++lo) {
            cells[2 * (20 + lo)] = 'x';
            cells[2 * (20 + lo) + 1] = static_cast<unsigned char>(hi * 16 + lo);
        }
        dos::puttext(1, 3 + hi, 36, 3 + hi, cells);
    }
    const unsigned char frame[] = {0xDA, 0xC4, 0xBF, 0xC9, 0xCD, 0xBB, 0xB3, 0xBA,
                                   0xC0, 0xD9, 0xC8, 0xBC, 0x18, 0x19, 0xB0, 0xDB};
    unsigned char cells[2 * sizeof frame];
    for (unsigned i = 0; i < sizeof frame; ++i) cells[2 * i] = frame[i], cells[2 * i + 1] = 0x07;
    dos::puttext(1, 20, sizeof frame, 20, cells);
    dos::_setcursortype(dos::_NOCURSOR);
    while ((dos::_bios_keybrd(0x10) & 0xFF) != 'q') {
    }
    dos::_setcursortype(dos::_NORMALCURSOR);
    dos::clrscr();
    return 0;
}

// What a run that ends before showing anything does: the terminal must stay
// exactly as it was, and the text must be readable after the end.
int print_only() {
    dos::text_info ti;
    dos::gettextinfo(&ti);
    dos::cprintf("printed at the end: caf\x82 %c%c%c\n\r", 0xDA, 0xC4, 0xBF);
    dos::_setcursortype(dos::_NORMALCURSOR);
    return 0;
}

// Long work that draws but never waits for input: the screen must still
// reach the terminal.
int busy() {
    put_text(1, 1, "probe: busy", 80, 0x70);
    for (unsigned long n = 0;; ++n) {
        char text[32];
        std::snprintf(text, sizeof text, "count %lu", n / 1000);
        put_text(1, 3, text, 20);
    }
}

// A background job may finish while the program is still starting: its
// wake-up, given before the screen was ever shown, must still end the first
// wait rather than be lost.
int woken() {
    put_text(1, 1, "probe: a wake-up before the screen shows", 80, 0x70);
    dos::wake_input();
    const bool input = dos::wait_input(-1);
    put_text(1, 3, input ? "input came" : "wait ended", 20);
    while ((dos::_bios_keybrd(0x10) & 0xFF) != 'q') {
    }
    return 0;
}

// Row 3 in Unicode cells; p and r as a pop-up's frame and its save-under.
int text_row() {
    put_text(1, 1, "probe: Unicode cells (p covers, r restores, q ends)", 80);
    std::vector<dos::text_cell> row;
    auto text = [&](const char* ascii) {
        for (const char* c = ascii; *c; ++c) row.push_back(dos::text_cell::of_byte(*c, 0x07));
    };
    auto character = [&](char32_t u, bool wide) {
        row.push_back(dos::text_cell::of_char(u, wide, 0x07));
        if (wide) row.push_back(dos::text_cell::of_continuation(0x07));
    };
    text("Voc");
    character(U'\u00EA', false);
    text(" ");
    character(U'\u4E2D', true);
    character(U'\u6587', true);
    text(" e");
    row.back().join(0x0301);
    text(" ");
    for (char32_t u : {U'\u041C', U'\u043E', U'\u0441', U'\u043A', U'\u0432', U'\u0430'})
        character(u, false);
    text(" ");
    character(U'\U0001F600', true);
    text(" end");
    row.resize(dos::screen_width, dos::text_cell::of_byte(' ', 0x07));
    dos::puttext_cells(1, 3, dos::screen_width, 3, row.data());
    dos::_setcursortype(dos::_NOCURSOR);
    dos::text_cell under[4];
    for (;;) {
        const unsigned ch = dos::_bios_keybrd(0x10) & 0xFF;
        if (ch == 'q') break;
        if (ch == 'p') { // over the second half of the first CJK character and the second
            dos::gettext_cells(7, 3, 10, 3, under);
            const unsigned char frame[8] = {0xDA, 0x70, 0xC4, 0x70, 0xC4, 0x70, 0xBF, 0x70};
            dos::puttext(7, 3, 10, 3, frame);
        }
        if (ch == 'r') dos::puttext_cells(7, 3, 10, 3, under);
    }
    dos::_setcursortype(dos::_NORMALCURSOR);
    dos::clrscr();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string why;
    if (dos::console_open(&why) != 0) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    std::string what = argc > 1 ? argv[1] : "";
    int status = what == "chart"     ? chart(argc > 2 ? std::atoi(argv[2]) : dos::C80)
                 : what == "print"   ? print_only()
                 : what == "busy"    ? busy()
                 : what == "presses" ? press_log()
                 : what == "woken"   ? woken()
                 : what == "text"    ? text_row()
                                     : key_log();
    dos::console_close();
    return status;
}

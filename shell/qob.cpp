// Start-up, command line, main loop and shutdown (first cut: an empty screen
// with the menu and status lines, ended by Esc).
#include "shell/qob.h"

#include <cstdio>
#include <string>

#include "platform/dos.h"
#include "platform/keycodes.h"

int qob_main(int, char**) {
    std::string why;
    if (dos::console_open(&why) != 0) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    dos::textmode(dos::C80);
    unsigned char cells[160];
    for (int row = 1; row <= 2; ++row) {
        for (int i = 0; i < 80; ++i) {
            cells[2 * i] = ' ';
            cells[2 * i + 1] = row == 1 ? 0x3E : 0x3F;
        }
        dos::puttext(1, row, 80, row, cells);
    }
    dos::_setcursortype(dos::_NOCURSOR);
    while ((dos::_bios_keybrd(0x10) & 0xFF00) != dos::S_ESC) {
    }
    dos::_setcursortype(dos::_NORMALCURSOR);
    dos::clrscr();
    dos::console_close();
    return 0;
}

// The US-layout key table behind key codes: which key types which character.
#include "platform/keycodes.h"

#include <cstring>

namespace dos {

namespace {

struct key_row {
    uint8_t first_scan;
    const char* plain;
    const char* shifted;
};

// Keys in scan-code order along each row of the keyboard.
const key_row rows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

} // namespace

uint8_t scan_for_ascii(unsigned char ch) {
    if (ch == ' ') return 0x39;
    if (ch == 0) return 0;
    for (const key_row& row : rows) {
        if (const char* p = std::strchr(row.plain, ch)) return row.first_scan + (p - row.plain);
        if (const char* p = std::strchr(row.shifted, ch)) return row.first_scan + (p - row.shifted);
    }
    return 0;
}

uint16_t key_for_ascii(unsigned char ch) {
    switch (ch) {
    case 0x00: return 0x0300; // Ctrl-@ (Ctrl-2)
    case 0x08:
    case 0x7F: return K_BACKSPACE; // terminals send either for the Backspace key
    case 0x09: return K_TAB;
    case 0x0D: return K_ENTER;
    case 0x1B: return K_ESC;
    case 0x1C: return 0x2B1C; // Ctrl-backslash
    case 0x1D: return 0x1B1D; // Ctrl-]
    case 0x1E: return 0x071E; // Ctrl-^
    case 0x1F: return 0x0C1F; // Ctrl-_
    default: break;
    }
    if (ch < 0x20) return static_cast<uint16_t>((scan_for_ascii(ch | 0x60) << 8) | ch);
    if (ch >= 0x80) return ch; // typed by code, no key of its own
    return static_cast<uint16_t>((scan_for_ascii(ch) << 8) | ch);
}

uint16_t alt_key_for_ascii(unsigned char ch) {
    switch (ch) {
    case ' ': return K_SPACE;
    case 0x08:
    case 0x7F: return 0x0E00;
    case 0x09: return 0xA500;
    case 0x0D: return 0x1C00;
    case 0x1B: return 0x0100;
    case '-':
    case '_': return 0x8200;
    case '=':
    case '+': return 0x8300;
    default: break;
    }
    if (ch < 0x20) ch |= 0x60; // Alt with Ctrl+letter: as Alt+letter
    uint8_t scan = scan_for_ascii(ch);
    if (scan >= 0x02 && scan <= 0x0B) return static_cast<uint16_t>((scan + 0x76) << 8); // digits
    return static_cast<uint16_t>(scan << 8);
}

} // namespace dos

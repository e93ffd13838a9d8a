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

// Codes of each special key: plain, Shift, Ctrl, Alt.
const uint16_t special_codes[][4] = {
    {0x3B00, 0x5400, 0x5E00, 0x6800}, // F1
    {0x3C00, 0x5500, 0x5F00, 0x6900}, // F2
    {0x3D00, 0x5600, 0x6000, 0x6A00}, // F3
    {0x3E00, 0x5700, 0x6100, 0x6B00}, // F4
    {0x3F00, 0x5800, 0x6200, 0x6C00}, // F5
    {0x4000, 0x5900, 0x6300, 0x6D00}, // F6
    {0x4100, 0x5A00, 0x6400, 0x6E00}, // F7
    {0x4200, 0x5B00, 0x6500, 0x6F00}, // F8
    {0x4300, 0x5C00, 0x6600, 0x7000}, // F9
    {0x4400, 0x5D00, 0x6700, 0x7100}, // F10
    {0x8500, 0x8700, 0x8900, 0x8B00}, // F11
    {0x8600, 0x8800, 0x8A00, 0x8C00}, // F12
    {0x47E0, 0x47E0, 0x77E0, 0x9700}, // Home
    {0x48E0, 0x48E0, 0x8DE0, 0x9800}, // Up
    {0x49E0, 0x49E0, 0x84E0, 0x9900}, // PgUp
    {0x4BE0, 0x4BE0, 0x73E0, 0x9B00}, // Left
    {0x4DE0, 0x4DE0, 0x74E0, 0x9D00}, // Right
    {0x4FE0, 0x4FE0, 0x75E0, 0x9F00}, // End
    {0x50E0, 0x50E0, 0x91E0, 0xA000}, // Down
    {0x51E0, 0x51E0, 0x76E0, 0xA100}, // PgDn
    {0x52E0, 0x52E0, 0x92E0, 0xA200}, // Ins
    {0x53E0, 0x53E0, 0x93E0, 0xA300}, // Del
};

} // namespace

uint16_t special_key_code(special_key k, unsigned modifiers) {
    const uint16_t* codes = special_codes[static_cast<int>(k)];
    if (modifiers & mod_alt) return codes[3];
    if (modifiers & mod_ctrl) return codes[2];
    if (modifiers & mod_shift) return codes[1];
    return codes[0];
}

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
    case 0x00:
        return 0x0300; // Ctrl-@ (Ctrl-2)
    case 0x08:
    case 0x7F:
        return K_BACKSPACE; // terminals send either for the Backspace key
    case 0x09:
        return K_TAB;
    case 0x0D:
        return K_ENTER;
    case 0x1B:
        return K_ESC;
    case 0x1C:
        return 0x2B1C; // Ctrl-backslash
    case 0x1D:
        return 0x1B1D; // Ctrl-]
    case 0x1E:
        return 0x071E; // Ctrl-^
    case 0x1F:
        return 0x0C1F; // Ctrl-_
    default:
        break;
    }
    if (ch < 0x20) return static_cast<uint16_t>((scan_for_ascii(ch | 0x60) << 8) | ch);
    if (ch >= 0x80) return ch; // typed by code, no key of its own
    return static_cast<uint16_t>((scan_for_ascii(ch) << 8) | ch);
}

uint16_t alt_key_for_ascii(unsigned char ch) {
    switch (ch) {
    case ' ':
        return K_SPACE;
    case 0x08:
    case 0x7F:
        return 0x0E00;
    case 0x09:
        return 0xA500;
    case 0x0D:
        return 0x1C00;
    case 0x1B:
        return 0x0100;
    case '-':
    case '_':
        return 0x8200;
    case '=':
    case '+':
        return 0x8300;
    default:
        break;
    }
    if (ch < 0x20) ch |= 0x60; // Alt with Ctrl+letter: as Alt+letter
    uint8_t scan = scan_for_ascii(ch);
    if (scan >= 0x02 && scan <= 0x0B) return static_cast<uint16_t>((scan + 0x76) << 8); // digits
    return static_cast<uint16_t>(scan << 8);
}

} // namespace dos

// PC BIOS key codes (scan code high byte, character low byte, US layout), as
// the extended keyboard service reports them.
#pragma once

#include <cstdint>

namespace dos {

enum key_code : uint16_t {
    K_ESC = 0x011B,
    K_BACKSPACE = 0x0E08,
    K_TAB = 0x0F09,
    K_SHIFT_TAB = 0x0F00,
    K_ENTER = 0x1C0D,
    K_SPACE = 0x3920,
    K_F1 = 0x3B00,
    K_F2 = 0x3C00,
    K_F3 = 0x3D00,
    K_F4 = 0x3E00,
    K_F5 = 0x3F00,
    K_F6 = 0x4000,
    K_F7 = 0x4100,
    K_F8 = 0x4200,
    K_F9 = 0x4300,
    K_F10 = 0x4400,
    K_F11 = 0x8500,
    K_F12 = 0x8600,
    // Grey cursor keys: character byte 0xE0.
    K_HOME = 0x47E0,
    K_UP = 0x48E0,
    K_PGUP = 0x49E0,
    K_LEFT = 0x4BE0,
    K_RIGHT = 0x4DE0,
    K_END = 0x4FE0,
    K_DOWN = 0x50E0,
    K_PGDN = 0x51E0,
    K_INS = 0x52E0,
    K_DEL = 0x53E0,
};

// Scan codes (the key code's high byte, the character cleared), as the
// program's dispatch compares them: the one table of them. A letter's scan
// code is its key's, in either case.
enum scan_code : uint16_t {
    S_ESC = 0x0100,
    S_BACKSPACE = 0x0E00,
    S_E = 0x1200,
    S_U = 0x1600,
    S_O = 0x1800,
    S_ENTER = 0x1C00,
    S_D = 0x2000,
    S_F = 0x2100,
    S_H = 0x2300,
    S_C = 0x2E00,
    S_SPACE = 0x3900,
    S_F1 = 0x3B00,
    S_F2 = 0x3C00,
    S_F3 = 0x3D00,
    S_F4 = 0x3E00,
    S_F5 = 0x3F00,
    S_F6 = 0x4000,
    S_F7 = 0x4100,
    S_F8 = 0x4200,
    S_F9 = 0x4300,
    S_F10 = 0x4400,
    S_HOME = 0x4700,
    S_UP = 0x4800,
    S_PGUP = 0x4900,
    S_LEFT = 0x4B00,
    S_RIGHT = 0x4D00,
    S_END = 0x4F00,
    S_DOWN = 0x5000,
    S_PGDN = 0x5100,
    S_INS = 0x5200,
    S_DEL = 0x5300,
    S_F11 = 0x8500,
    S_F12 = 0x8600,
};
// The scan code of a key code.
constexpr unsigned scan_of(unsigned key) {
    return key & 0xFF00;
}

// Keys without a character of their own, for looking up their codes with
// Shift, Ctrl or Alt held.
enum class special_key : uint8_t {
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    home,
    up,
    pgup,
    left,
    right,
    end,
    down,
    pgdn,
    ins,
    del,
};
enum key_modifier : unsigned { mod_shift = 1, mod_alt = 2, mod_ctrl = 4 };

// The code of a special key with the given modifiers. With several held, Alt
// wins over Ctrl and Ctrl over Shift, as each key has one code per shift
// state. The grey cursor keys keep 0xE0 as their character except with Alt.
uint16_t special_key_code(special_key k, unsigned modifiers);

// The key code of a plain (unmodified or shifted) ASCII character, control
// characters as Ctrl+key; 0 for bytes no key produces.
uint16_t key_for_ascii(unsigned char ch);
// The key code of Alt with the key that types `ch` (a letter, digit or
// punctuation); 0 when there is none.
uint16_t alt_key_for_ascii(unsigned char ch);
// The scan code (0..0x7F) of the US-layout key that types `ch`, or 0.
uint8_t scan_for_ascii(unsigned char ch);

} // namespace dos

// Terminal input to BIOS key codes: every form terminals send for a key, Alt
// and Ctrl, the lone Esc, UTF-8, mouse reports, and sequences split anywhere.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/key_decoder.h"

namespace {

// Events as text: key codes in hex ("3B00"), mouse events as button letter,
// + for down or - for up, and the cell ("L+10,1").
std::string take_all(dos::key_decoder& d) {
    std::string s;
    dos::input_event e;
    while (d.next(&e)) {
        char buf[32];
        if (e.kind == dos::input_event::key)
            std::snprintf(buf, sizeof buf, "%04X", e.code);
        else
            std::snprintf(buf, sizeof buf, "%c%c%d,%d", "LRM"[e.button], e.down ? '+' : '-', e.col,
                          e.row);
        if (!s.empty()) s += ' ';
        s += buf;
    }
    return s;
}

// All bytes in one read, then time enough for anything pending to settle.
std::string decode(const std::string& bytes, bool utf8 = true) {
    dos::key_decoder d(utf8);
    d.feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0);
    d.expire(1000);
    return take_all(d);
}

// One byte per read, each a millisecond after the last: as over a slow link.
std::string decode_bytewise(const std::string& bytes) {
    dos::key_decoder d;
    int64_t t = 0;
    for (unsigned char c : bytes) d.feed(c, t++);
    d.expire(t + 1000);
    return take_all(d);
}

struct row {
    const char* bytes;
    const char* expect;
    const char* what;
};

const row key_rows[] = {
    // Cursor and editing keys in every form: xterm normal and application
    // mode, VT220 (tmux, screen, the Linux console), rxvt.
    {"\x1b[A\x1b[B\x1b[C\x1b[D", "48E0 50E0 4DE0 4BE0", "arrows"},
    {"\x1bOA\x1bOB\x1bOC\x1bOD", "48E0 50E0 4DE0 4BE0", "arrows, application mode"},
    {"\x1b[1~\x1b[H\x1bOH\x1b[7~", "47E0 47E0 47E0 47E0", "Home"},
    {"\x1b[4~\x1b[F\x1bOF\x1b[8~", "4FE0 4FE0 4FE0 4FE0", "End"},
    {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "52E0 53E0 49E0 51E0", "Ins Del PgUp PgDn"},
    // Function keys.
    {"\x1bOP\x1bOQ\x1bOR\x1bOS", "3B00 3C00 3D00 3E00", "F1-F4 xterm"},
    {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~", "3B00 3C00 3D00 3E00", "F1-F4 VT220, rxvt"},
    {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", "3B00 3C00 3D00 3E00 3F00", "F1-F5 Linux console"},
    {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~", "3F00 4000 4100 4200", "F5-F8"},
    {"\x1b[20~\x1b[21~\x1b[23~\x1b[24~", "4300 4400 8500 8600", "F9-F12"},
    // Modifiers, xterm style: CSI 1;m X and CSI n;m ~ (2 Shift, 3 Alt, 5 Ctrl).
    {"\x1b[1;5H\x1b[1;5F\x1b[1;3H", "77E0 75E0 9700", "Ctrl-Home Ctrl-End Alt-Home"},
    {"\x1b[1;5A\x1b[1;5B\x1b[1;3D\x1b[1;2C", "8DE0 91E0 9B00 4DE0", "modified arrows"},
    {"\x1b[1;2P\x1b[1;5P\x1b[1;3P", "5400 5E00 6800", "Shift/Ctrl/Alt-F1"},
    {"\x1b[15;2~\x1b[21;5~\x1b[24;3~", "5800 6700 8C00", "Shift-F5 Ctrl-F10 Alt-F12"},
    {"\x1b[5;5~\x1b[6;5~\x1b[3;3~", "84E0 76E0 A300", "Ctrl-PgUp Ctrl-PgDn Alt-Del"},
    {"\x1b[1;7H\x1b[1;9A", "9700 9800", "Ctrl+Alt counts as Alt; Meta as Alt"},
    {"\x1bO5P\x1bO2S", "5E00 5700", "old xterm: modifier inside SS3"},
    // rxvt's modifier suffixes and lower-case arrows; its Shift-F3..F10.
    {"\x1b[7^\x1b[8$\x1b[11^\x1b[2@", "77E0 4FE0 5E00 92E0", "rxvt Ctrl/Shift"},
    {"\x1b[a\x1bOa\x1bOd", "48E0 8DE0 73E0", "rxvt Shift-Up, Ctrl-Up, Ctrl-Left"},
    {"\x1b[25~\x1b[34~", "5600 5D00", "F13/F20 as Shift-F3/Shift-F10"},
    {"\x1b\x1b[A\x1b\x1bOP", "9800 6800", "rxvt Alt: Esc before the sequence"},
    // Tab, Enter, Backspace, Esc and their modified forms.
    {"\t\x1b[Z\r\x7f\x08", "0F09 0F00 1C0D 0E08 0E08", "Tab Shift-Tab Enter Backspace x2"},
    {"\x1b[27;5;9~\x1b[9;5u\x1b[13;5u\x1b[97;3u", "9400 9400 1C0A 1E00", "modifyOtherKeys/CSI u"},
    {"\x1bOM\x1bOp\x1bOy", "1C0D 0B30 0A39", "application keypad"},
    // Alt+key as Esc then the key: letters keep their scan code, character 0.
    {"\x1b"
     "a\x1bZ\x1bo",
     "1E00 2C00 1800", "Alt+letter"},
    {"\x1b"
     "1\x1b-\x1b\r\x1b\x7f",
     "7800 8200 1C00 0E00", "Alt+digit, -, Enter, Backspace"},
    {"\x1b\t", "A500", "Alt+Tab"},
    // Ctrl+letter.
    {"\x01\x05\x13\x1a", "1E01 1205 1F13 2C1A", "Ctrl-A Ctrl-E Ctrl-S Ctrl-Z"},
    {"\n", "240A", "Ctrl-J"},
    // Plain characters.
    {"aZ 1~", "1E61 2C5A 3920 0231 297E", "letters, space, digit, tilde"},
    // Characters beyond ASCII: their UTF-8 bytes in order, each with scan
    // code 0, whether or not the PC has the character; bytes that are not
    // UTF-8 each as itself.
    {"\xc3\xb6", "00C3 00B6", "o umlaut"},
    {"\xd0\xb4", "00D0 00B4", "Cyrillic de"},
    {"\xe4\xb8\xad"
     "a",
     "00E4 00B8 00AD 1E61", "a CJK character"},
    {"\xf0\x9f\x98\x80", "00F0 009F 0098 0080", "an emoji"},
    {"\xc3\xa9\xe2\x94\x80", "00C3 00A9 00E2 0094 0080", "e acute, box line"},
    {"\xe2\x94"
     "a",
     "00E2 0094 1E61", "broken-off UTF-8"},
    {"\x80\xff"
     "b",
     "0080 00FF 3062", "stray bytes"},
    {"\xc0\xaf\xed\xa0\x80", "00C0 00AF 00ED 00A0 0080", "overlong, surrogate"},
    {"\xe0\xa4\x95\xf0\x90\x80\x80", "00E0 00A4 0095 00F0 0090 0080 0080",
     "E0 and F0 leads, valid"},
    {"\xf0\x9f", "00F0 009F", "cut short: settled as it came"},
    {"\x1b\xc3\xb6", "011B 00C3 00B6", "Alt with o umlaut: Esc, then it"},
    {"\x1b[246u\x1b[1078;2u", "00C3 00B6 00D0 00B6", "CSI u form beyond ASCII"},
    // Unknown or unwanted sequences vanish whole.
    {"\x1b[99~\x1b[?1;2c\x1b[200~x\x1b[201~", "2D78", "unknown, report, paste brackets"},
    {"\x1b[24;80R\x1b[I\x1b[O\x1b[5;5H", "", "cursor report, focus, not keys"},
    {"\x1b[1;2\ra", "1C0D 1E61", "a control character breaks a sequence off"},
    {"\x1bOE\x1b[E\x1b[G", "", "keypad centre"},
    // Two Escs in a row are two Esc keys.
    {"\x1b\x1b", "011B 011B", "Esc Esc"},
    // Esc [ and Esc O left alone are Alt+[ and Alt+O.
    {"\x1b[", "1A00", "Alt+["},
    {"\x1bO", "1800", "Alt+O"},
    // Mouse reports, SGR and legacy: driver buttons 0 left, 1 right, 2 middle.
    {"\x1b[<0;10;1M\x1b[<0;10;1m", "L+10,1 L-10,1", "SGR left click"},
    {"\x1b[<2;80;25M\x1b[<1;3;4M\x1b[<1;3;4m", "R+80,25 M+3,4 M-3,4", "SGR right, middle"},
    {"\x1b[<64;5;5M\x1b[<65;5;5M\x1b[<66;5;5M", "48E0 50E0", "wheel up, down (sideways: none)"},
    {"\x1b[<32;5;5M\x1b[<16;5;5M", "L+5,5", "motion dropped, Ctrl ignored"},
    {"\x1b[M !!\x1b[M#!!", "L+1,1 L-1,1", "legacy press, release"},
    {"\x1b[M\"\xff\x30\x1b[M#\xff\x30", "R+223,16 R-223,16", "legacy, high bytes"},
    {"\x1b[M`++", "48E0", "legacy wheel"},
    {"\x1b[32;10;2M\x1b[35;10;2M", "L+10,2 L-10,2", "urxvt decimal report"},
};

TEST(KeyDecoder, SequencesToKeyCodes) {
    for (const row& r : key_rows) {
        EXPECT_EQ(decode(r.bytes), r.expect) << r.what;
        EXPECT_EQ(decode_bytewise(r.bytes), r.expect) << r.what << ", a byte at a time";
    }
}

TEST(KeyDecoder, LoneEscWaitsForTheRestOfASequence) {
    dos::key_decoder d;
    d.feed(0x1B, 1000);
    EXPECT_EQ(d.ms_to_expiry(1000), dos::key_decoder::esc_timeout_ms);
    d.expire(1049);
    EXPECT_EQ(take_all(d), "") << "too early to call it Esc";
    EXPECT_EQ(d.ms_to_expiry(1049), 1);
    d.expire(1050);
    EXPECT_EQ(take_all(d), "011B");
    EXPECT_EQ(d.ms_to_expiry(1050), -1) << "nothing pending";

    // A key read well after the Esc is a key of its own, not Alt+key, even
    // when nobody called expire in between.
    d.feed(0x1B, 2000);
    d.feed('x', 2100);
    EXPECT_EQ(take_all(d), "011B 2D78");
    d.feed(0x1B, 3000);
    d.feed('x', 3010);
    EXPECT_EQ(take_all(d), "2D00");
}

TEST(KeyDecoder, OverlongSequenceIsDroppedToItsEnd) {
    std::string junk = "\x1b[" + std::string(200, '1') + "~q";
    EXPECT_EQ(decode(junk), "1071");
    EXPECT_EQ(decode_bytewise(junk), "1071");
}

// A legacy report cannot hold a place past column or row 223 in its byte:
// xterm sends 0 there. The release still lets go of the button (the driver
// keeps the pointer on the screen), or the button would stay held.
TEST(KeyDecoder, LegacyReportPastColumn223) {
    const std::string bytes("\x1b[M 00\x1b[M#\x00"
                            "0\x1b[M \x00\x00",
                            18);
    EXPECT_EQ(decode(bytes), "L+16,16 L-224,16 L+224,224");
    EXPECT_EQ(decode_bytewise(bytes), "L+16,16 L-224,16 L+224,224");
}

TEST(KeyDecoder, LatinOneWithoutUtf8) {
    EXPECT_EQ(decode("\xe9\xb0\x85", false), "00C3 00A9 00C2 00B0")
        << "e acute, degree, as UTF-8; C1 dropped";
}

} // namespace

// Turns the bytes a terminal sends into PC BIOS key codes and mouse button
// events. Terminals send one key in several forms (xterm, tmux, screen, rxvt,
// the Linux console); every form is accepted, and a sequence that names no
// key is dropped whole so that it never shows up as typed characters. A
// character beyond ASCII arrives as its UTF-8 bytes, in order, each a key
// code with scan code 0 and the byte as its character (0x00C3 0x00B6 for
// U+00F6); a byte that is not UTF-8 arrives the same way, as itself. No I/O:
// the caller feeds bytes with the time they arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace dos {

struct input_event {
    enum kind_t : uint8_t { key, mouse } kind = key;
    uint16_t code = 0;    // key: BIOS key code
    int button = 0;       // mouse: 0 left, 1 right, 2 middle (the driver's order)
    bool down = false;    // mouse: pressed (else released)
    int col = 0, row = 0; // mouse: 1-based cell
};

class key_decoder {
  public:
    // How long an Esc waits for the rest of a sequence before it counts as
    // the Esc key. Terminals send a sequence in one write, so its bytes
    // arrive together; a person cannot type Esc and the next key this fast.
    static constexpr int esc_timeout_ms = 50;

    // utf8: bytes from 0x80 up are UTF-8; otherwise each is one Latin-1
    // character (delivered as its UTF-8 bytes all the same).
    explicit key_decoder(bool utf8 = true) : utf8_(utf8) {}
    void set_utf8(bool utf8) { utf8_ = utf8; }

    void feed(unsigned char byte, int64_t now_ms);
    void feed(const unsigned char* bytes, std::size_t n, int64_t now_ms);
    // Settles a sequence left incomplete for esc_timeout_ms (a lone Esc).
    void expire(int64_t now_ms);
    // Milliseconds until expire has work to do; -1 when nothing is pending.
    int ms_to_expiry(int64_t now_ms) const;

    // The oldest decoded event, removed; false when there is none.
    bool next(input_event* e);
    // The oldest decoded event, left in place; null when there is none.
    const input_event* peek() const { return out_.empty() ? nullptr : &out_.front(); }

  private:
    std::size_t parse(bool flush);
    std::size_t parse_escape(bool flush);
    std::size_t parse_sequence(std::size_t start, bool flush);
    std::size_t parse_utf8(bool flush);
    void dispatch_csi(const std::string& body, char final, bool alt);
    void dispatch_ss3(const std::string& body, char final, bool alt);
    void x10_mouse(int cb, int col, int row);
    void sgr_mouse(int cb, int col, int row, bool press);
    void typed(uint16_t code);
    void typed_bytes(const unsigned char* bytes, std::size_t n);
    void typed_character(char32_t u);
    void special(int key, unsigned modifiers);
    void other_key(long code, unsigned modifiers);
    void drain(bool flush);

    bool utf8_;
    std::string pending_;       // bytes of an incomplete sequence or character
    int64_t last_ms_ = 0;       // when the last byte arrived
    bool skipping_ = false;     // inside an over-long sequence: drop to its end
    unsigned buttons_down_ = 0; // for legacy reports, whose release names no button
    std::deque<input_event> out_;
};

} // namespace dos

// Terminal input sequences to BIOS key codes and mouse events.
#include "platform/key_decoder.h"

#include <vector>

#include "platform/char_class.h"
#include "platform/cp437.h"
#include "platform/keycodes.h"

namespace dos {

namespace {

constexpr unsigned char esc = 0x1B;
// Longer than any sequence a terminal sends for a key or a mouse report.
constexpr std::size_t max_sequence = 40;

using sk = special_key;

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8.
unsigned modifiers_from_param(long m) {
    if (m < 2) return 0;
    unsigned bits = static_cast<unsigned>(m - 1);
    unsigned mods = bits & (mod_shift | mod_alt | mod_ctrl);
    if (bits & 8) mods |= mod_alt; // Meta: the PC has only Alt
    return mods;
}

// Parameters of a CSI or SS3 body ("1;5"): missing ones are 0.
std::vector<long> numbers(const std::string& body) {
    std::vector<long> v(1, 0);
    for (char c : body) {
        if (c == ';' || c == ':') {
            v.push_back(0);
        } else if (c >= '0' && c <= '9') {
            if (v.back() < 100000) v.back() = v.back() * 10 + (c - '0');
        }
    }
    return v;
}

long param(const std::vector<long>& v, std::size_t i, long fallback) {
    return i < v.size() && v[i] != 0 ? v[i] : fallback;
}

// The key of a final letter that xterm, tmux and screen use alike (CSI or SS3).
int letter_key(char final) {
    switch (final) {
    case 'A':
        return static_cast<int>(sk::up);
    case 'B':
        return static_cast<int>(sk::down);
    case 'C':
        return static_cast<int>(sk::right);
    case 'D':
        return static_cast<int>(sk::left);
    case 'H':
        return static_cast<int>(sk::home);
    case 'F':
        return static_cast<int>(sk::end);
    case 'P':
        return static_cast<int>(sk::f1);
    case 'Q':
        return static_cast<int>(sk::f2);
    case 'R':
        return static_cast<int>(sk::f3);
    case 'S':
        return static_cast<int>(sk::f4);
    default:
        return -1;
    }
}

// rxvt's lower-case arrows: Shift (CSI) or Ctrl (SS3) with an arrow.
int rxvt_arrow(char final) {
    switch (final) {
    case 'a':
        return static_cast<int>(sk::up);
    case 'b':
        return static_cast<int>(sk::down);
    case 'c':
        return static_cast<int>(sk::right);
    case 'd':
        return static_cast<int>(sk::left);
    default:
        return -1;
    }
}

struct tilde_entry {
    int number;
    sk key;
    unsigned implied; // modifiers the number itself stands for
};

// CSI n ~: VT220 editing keys and function keys (xterm, tmux, screen, rxvt,
// the Linux console). 25-34 are F13-F20, which rxvt and the Linux console
// send for Shift with F3-F10.
const tilde_entry tilde_keys[] = {
    {1, sk::home, 0},         {2, sk::ins, 0},         {3, sk::del, 0},
    {4, sk::end, 0},          {5, sk::pgup, 0},        {6, sk::pgdn, 0},
    {7, sk::home, 0},         {8, sk::end, 0},         {11, sk::f1, 0},
    {12, sk::f2, 0},          {13, sk::f3, 0},         {14, sk::f4, 0},
    {15, sk::f5, 0},          {17, sk::f6, 0},         {18, sk::f7, 0},
    {19, sk::f8, 0},          {20, sk::f9, 0},         {21, sk::f10, 0},
    {23, sk::f11, 0},         {24, sk::f12, 0},        {25, sk::f3, mod_shift},
    {26, sk::f4, mod_shift},  {28, sk::f5, mod_shift}, {29, sk::f6, mod_shift},
    {31, sk::f7, mod_shift},  {32, sk::f8, mod_shift}, {33, sk::f9, mod_shift},
    {34, sk::f10, mod_shift},
};

// The application keypad (SS3 j-y, X): the characters its keys type.
char keypad_char(char final) {
    static const char keys[] = "*+,-./0123456789";
    if (final >= 'j' && final <= 'y') return keys[final - 'j'];
    if (final == 'X') return '=';
    return 0;
}

// Terminals number the buttons left, middle, right; the driver left, right,
// middle. The map is its own inverse.
const int other_button_order[3] = {0, 2, 1};

} // namespace

void key_decoder::feed(const unsigned char* bytes, std::size_t n, int64_t now_ms) {
    for (std::size_t i = 0; i < n; ++i) feed(bytes[i], now_ms);
}

void key_decoder::feed(unsigned char byte, int64_t now_ms) {
    // Bytes read long after the pending ones belong to a new key.
    if (!pending_.empty() && now_ms - last_ms_ >= esc_timeout_ms) drain(true);
    last_ms_ = now_ms;
    if (skipping_) {
        if (byte >= 0x20 && byte != 0x7F && byte != esc) {
            if (byte >= 0x40 && byte <= 0x7E) skipping_ = false;
            return;
        }
        skipping_ = false; // a control character or Esc ends it and counts
    }
    pending_ += static_cast<char>(byte);
    drain(false);
}

void key_decoder::expire(int64_t now_ms) {
    if (!pending_.empty() && now_ms - last_ms_ >= esc_timeout_ms) drain(true);
}

int key_decoder::ms_to_expiry(int64_t now_ms) const {
    if (pending_.empty()) return -1;
    int64_t left = last_ms_ + esc_timeout_ms - now_ms;
    return left > 0 ? static_cast<int>(left) : 0;
}

bool key_decoder::next(input_event* e) {
    if (out_.empty()) return false;
    *e = out_.front();
    out_.pop_front();
    return true;
}

void key_decoder::drain(bool flush) {
    while (!pending_.empty()) {
        std::size_t used = parse(flush);
        if (used == 0) break;
        pending_.erase(0, used);
    }
}

// Decodes from the start of pending_. Returns the bytes used, or 0 when more
// must come; with flush, never 0: whatever is incomplete is settled.
std::size_t key_decoder::parse(bool flush) {
    auto c = static_cast<unsigned char>(pending_[0]);
    if (c == esc) return parse_escape(flush);
    if (c >= 0x80 && utf8_) return parse_utf8(flush);
    if (c >= 0x80) {
        // Latin-1: the byte is the code point. C1 controls (0x80-0x9F) are
        // no typed characters.
        if (c >= 0xA0) typed_character(c);
        return 1;
    }
    typed(key_for_ascii(c));
    return 1;
}

std::size_t key_decoder::parse_escape(bool flush) {
    if (pending_.size() < 2) {
        if (!flush) return 0;
        typed(K_ESC);
        return 1;
    }
    auto c = static_cast<unsigned char>(pending_[1]);
    if (c == '[' || c == 'O') return parse_sequence(0, flush);
    if (c == esc) {
        // rxvt sends Alt with a special key as Esc before the key's sequence;
        // otherwise it is Esc pressed twice.
        if (pending_.size() < 3) {
            if (!flush) return 0;
        } else if (pending_[2] == '[' || pending_[2] == 'O') {
            return parse_sequence(1, flush);
        }
        typed(K_ESC);
        return 1;
    }
    if (c >= 0x80) { // Alt with a non-ASCII character has no code: Esc, then it
        typed(K_ESC);
        return 1;
    }
    typed(alt_key_for_ascii(c));
    return 2;
}

// A CSI (Esc [) or SS3 (Esc O) sequence whose Esc is at start; start is 1
// when an extra Esc (Alt) precedes it.
std::size_t key_decoder::parse_sequence(std::size_t start, bool flush) {
    const bool csi = pending_[start + 1] == '[';
    const bool alt = start == 1;
    std::size_t i = start + 2;
    const std::size_t n = pending_.size();
    auto incomplete = [&]() -> std::size_t {
        if (!flush) return 0;
        if (alt) { // settle the first Esc alone; the rest is read again
            typed(K_ESC);
            return 1;
        }
        if (n == 2) typed(alt_key_for_ascii(csi ? '[' : 'O')); // Alt+[ or Alt+O
        return n;
    };
    if (csi && i < n && pending_[i] == '[') { // Linux console F1-F5: Esc [ [ A-E
        if (i + 1 >= n) return incomplete();
        char f = pending_[i + 1];
        if (f >= 'A' && f <= 'E')
            special(static_cast<int>(sk::f1) + (f - 'A'), alt ? unsigned(mod_alt) : 0u);
        return i + 2;
    }
    if (csi && i < n && pending_[i] == 'M') { // legacy mouse report: three raw bytes
        if (i + 3 >= n) return incomplete();
        // A place past 223 does not fit in a byte: xterm sends 0 for it.
        auto place = [&](std::size_t k) {
            auto b = static_cast<unsigned char>(pending_[k]);
            return b == 0 ? 224 : b - 32;
        };
        x10_mouse(static_cast<unsigned char>(pending_[i + 1]) - 32, place(i + 2), place(i + 3));
        return i + 4;
    }
    const bool private_marker = i < n && pending_[i] >= '<' && pending_[i] <= '?';
    for (; i < n; ++i) {
        auto c = static_cast<unsigned char>(pending_[i]);
        bool rxvt_final = csi && c == '$' && !private_marker; // rxvt: Shift
        if (!rxvt_final && c >= 0x20 && c <= 0x3F) continue;  // parameters, intermediates
        if (rxvt_final || (c >= 0x40 && c <= 0x7E)) {
            std::string body = pending_.substr(start + 2, i - start - 2);
            if (csi)
                dispatch_csi(body, static_cast<char>(c), alt);
            else
                dispatch_ss3(body, static_cast<char>(c), alt);
            return i + 1;
        }
        // A control character breaks the sequence off: drop what came, and
        // read the character afresh.
        return i;
    }
    if (n - start > max_sequence) {
        skipping_ = true;
        return n;
    }
    return incomplete();
}

std::size_t key_decoder::parse_utf8(bool flush) {
    const auto* p = reinterpret_cast<const unsigned char*>(pending_.data());
    const std::size_t n = pending_.size();
    char32_t u = 0;
    if (const int len = utf8_length(p, n, &u)) {
        typed_bytes(p, static_cast<std::size_t>(len));
        return static_cast<std::size_t>(len);
    }
    // Not (yet) a whole sequence: the start of one waits for the rest, unless
    // settled; any other byte is not UTF-8. Either way the bytes typed reach
    // the program, each as itself.
    const std::size_t want = p[0] >= 0xF0 ? 4 : p[0] >= 0xE0 ? 3 : 2;
    // The bytes so far, completed with continuation bytes that would fit.
    const unsigned char second = p[0] == 0xE0 ? 0xA0 : p[0] == 0xF0 ? 0x90 : 0x80;
    unsigned char whole[4] = {p[0], second, 0x80, 0x80};
    for (std::size_t i = 1; i < n && i < want; ++i) whole[i] = p[i];
    if (n < want && utf8_length(whole, want, &u) && !flush) return 0;
    typed_bytes(p, 1);
    return 1;
}

void key_decoder::dispatch_csi(const std::string& body, char final, bool alt) {
    std::vector<long> p = numbers(body);
    const unsigned extra = alt ? unsigned(mod_alt) : 0u;
    if (!body.empty() && body[0] == '<') { // SGR mouse report
        if ((final == 'M' || final == 'm') && p.size() == 3)
            sgr_mouse(static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2]),
                      final == 'M');
        return;
    }
    if (!body.empty() && body[0] >= '<' && body[0] <= '?') return; // reports we never ask for
    if (final == 'M' && p.size() == 3) {                           // urxvt's decimal mouse report
        x10_mouse(static_cast<int>(p[0]) - 32, static_cast<int>(p[1]), static_cast<int>(p[2]));
        return;
    }
    if (final == '~' || final == '$' || final == '^' || final == '@') {
        long number = p[0];
        if (final == '~' && number == 27 && p.size() >= 3) { // xterm modifyOtherKeys
            other_key(p[2], modifiers_from_param(p[1]) | extra);
            return;
        }
        unsigned mods = extra;
        if (final == '~') mods |= modifiers_from_param(param(p, 1, 1));
        if (final == '$') mods |= mod_shift;
        if (final == '^') mods |= mod_ctrl;
        if (final == '@') mods |= mod_ctrl | mod_shift;
        for (const tilde_entry& t : tilde_keys)
            if (t.number == number) special(static_cast<int>(t.key), mods | t.implied);
        return;
    }
    if (final == 'u') { // the "CSI u" form of keys with modifiers
        other_key(p[0], modifiers_from_param(param(p, 1, 1)) | extra);
        return;
    }
    if (final == 'Z') {
        typed(alt ? 0xA500 : K_SHIFT_TAB);
        return;
    }
    int k = letter_key(final);
    // Keys with modifiers come as CSI 1;m X; other numbers before the
    // modifier are reports (a cursor position ends in R), not keys.
    if (k >= 0 && (p.size() == 1 ? p[0] <= 1 : p[0] <= 1 && p.size() == 2)) {
        special(k, modifiers_from_param(param(p, 1, 1)) | extra);
        return;
    }
    k = rxvt_arrow(final);
    if (k >= 0 && body.empty()) special(k, mod_shift | extra);
}

void key_decoder::dispatch_ss3(const std::string& body, char final, bool alt) {
    // Old xterms put the modifier in the SS3 body: Esc O 5 P.
    std::vector<long> p = numbers(body);
    unsigned mods =
        modifiers_from_param(param(p, p.size() - 1, 1)) | (alt ? unsigned(mod_alt) : 0u);
    int k = letter_key(final);
    if (k >= 0) {
        special(k, mods);
        return;
    }
    k = rxvt_arrow(final);
    if (k >= 0) {
        special(k, mods | mod_ctrl);
        return;
    }
    if (final == 'M') {
        typed(alt ? 0x1C00 : K_ENTER);
        return;
    }
    if (char c = keypad_char(final)) typed(alt ? alt_key_for_ascii(c) : key_for_ascii(c));
}

void key_decoder::special(int key, unsigned modifiers) {
    typed(special_key_code(static_cast<special_key>(key), modifiers));
}

// A key reported by character code with modifiers (xterm's modifyOtherKeys,
// the CSI u form).
void key_decoder::other_key(long code, unsigned modifiers) {
    if (code <= 0 || code > 0x10FFFF) return;
    if (code >= 0x80) {
        if (code < 0xA0) return; // C1 controls are no typed characters
        typed_character(static_cast<char32_t>(code));
        return;
    }
    auto c = static_cast<unsigned char>(code);
    if (modifiers & mod_alt) {
        typed(alt_key_for_ascii(c));
    } else if (modifiers & mod_ctrl) {
        if (c == '\t')
            typed(0x9400);
        else if (c == '\r')
            typed(0x1C0A);
        else if (c == 0x7F || c == 0x08)
            typed(0x0E7F);
        else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')
            typed(key_for_ascii(c & 0x1F));
        else
            typed(key_for_ascii(c));
    } else if ((modifiers & mod_shift) && c == '\t') {
        typed(K_SHIFT_TAB);
    } else {
        typed(key_for_ascii(c));
    }
}

// Typed text beyond ASCII reaches the program as its UTF-8 bytes, one key
// code each with scan code 0 (as a character typed by its code on the PC's
// keypad has): a prompt keeps the bytes whole.
void key_decoder::typed_bytes(const unsigned char* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) typed(bytes[i]);
}

void key_decoder::typed_character(char32_t u) {
    std::string bytes;
    append_utf8(bytes, u);
    typed_bytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

void key_decoder::typed(uint16_t code) {
    if (code == 0) return;
    input_event e;
    e.code = code;
    out_.push_back(e);
}

// Wheel notches become the Up and Down keys, as a terminal user expects.
void key_decoder::sgr_mouse(int cb, int col, int row, bool press) {
    if (cb & 32) return; // motion: never asked for
    if (cb & 64) {
        if (press && (cb & 3) < 2) typed((cb & 3) == 0 ? K_UP : K_DOWN);
        return;
    }
    if (cb & 128) return; // buttons beyond the third
    int b = cb & 3;
    if (b == 3 || col < 1 || row < 1) return;
    input_event e;
    e.kind = input_event::mouse;
    e.button = other_button_order[b];
    e.down = press;
    e.col = col;
    e.row = row;
    if (press)
        buttons_down_ |= 1u << e.button;
    else
        buttons_down_ &= ~(1u << e.button);
    out_.push_back(e);
}

// Legacy reports say "a button went up" without saying which.
void key_decoder::x10_mouse(int cb, int col, int row) {
    if (cb < 0 || (cb & 32)) return;
    if ((cb & 3) != 3 || (cb & 64)) {
        sgr_mouse(cb, col, row, true);
        return;
    }
    for (int b = 0; b < 3; ++b) {
        if (!(buttons_down_ & (1u << b))) continue;
        sgr_mouse(other_button_order[b], col, row, false);
    }
}

} // namespace dos

// Prompt boxes and their one-line editor, the warning tone, and the two
// go-to commands built on them: go to a byte number, go to a display line.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/console.h"
#include "platform/keycodes.h"
#include "viewer/showstrm.h"
#include "widgets/box_image.h"

namespace {

// The widest field a box can hold: the byte field ends before the right
// frame of its 20-column box, and so does the line field.
constexpr int widest_number = 15;

// A number field as wide as the file's largest number needs, never narrower
// than `least`: files past ten million bytes (or a million lines) are reached
// by number like any other.
int number_field(int64_t largest, int least) {
    int digits = 1;
    for (int64_t n = largest; n >= 10; n /= 10) ++digits;
    return std::clamp(digits, least, widest_number);
}

// A typed number read as atol reads it: leading blanks, an optional sign,
// then digits up to the first other character; no digits read as 0. Digits
// beyond the 64-bit range leave the largest value rather than overflowing.
int64_t read_number(const char* text) {
    while (*text == ' ') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int64_t n = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const int digit = *text - '0';
        if (n > (INT64_MAX - digit) / 10) {
            n = INT64_MAX;
            break;
        }
        n = n * 10 + digit;
    }
    return negative ? -n : n;
}

void put_cell(int col, int row, char ch, int attr) {
    const uint8_t cell[2] = {static_cast<uint8_t>(ch), static_cast<uint8_t>(attr)};
    dos::puttext(col, row, col, row, cell);
}

} // namespace

void showstrm::displaybox(int left, int top, int width, int count, const char* image) {
    if (width < 1 || width > 80 || count < 1 || !image) return;
    mouse_pointer(false);
    viewer::draw_box(left, top, width, count, image, help_attr);
    mouse_pointer(true);
}

void showstrm::beep() {
    dos::sound(650);
    dos::delay(250);
    dos::nosound();
}

char* showstrm::user_input(int max_len, int field_col, int field_row) {
    max_len = std::clamp(max_len, 0, static_cast<int>(sizeof input_text) - 1);
    view_flags &= ~insert_mode; // every entry starts overwriting
    int length = 0;
    if (ui_flags & name_entry) {
        length = static_cast<int>(strnlen(last_file_name, max_len));
        std::memcpy(input_text, last_file_name, length);
        for (int i = 0; i < length; ++i)
            put_cell(field_col + i, field_row, input_text[i], help_attr);
    } else {
        std::memset(input_text, ' ', sizeof input_text - 1);
    }
    int cursor = length;
    // Characters from `from` on, as they now stand, and a blank where the
    // former last one was.
    auto redraw_from = [&](int from, int old_length) {
        for (int i = from; i < std::max(length, old_length); ++i)
            put_cell(field_col + i, field_row, i < length ? input_text[i] : ' ', help_attr);
    };
    auto delete_at_cursor = [&] {
        std::memmove(input_text + cursor, input_text + cursor + 1, length - cursor - 1);
        input_text[length - 1] = ' ';
        --length;
        redraw_from(cursor, length + 1);
    };

    dos::gotoxy(field_col + cursor, field_row);
    dos::_setcursortype(dos::_NORMALCURSOR);
    bool cancelled = false, done = false;
    while (!done && status == 0) {
        while (!dos::bioskey(1)) dos::wait_input();
        const unsigned key = static_cast<unsigned>(dos::bioskey(0)) & 0xFFFF;
        const unsigned scan = dos::scan_of(key), ch = key & 0xFF;
        if (scan == dos::S_ESC) {
            done = cancelled = true;
            status = 1;
        } else if (scan == dos::S_ENTER) {
            done = true;
        } else if (scan == dos::S_BACKSPACE) {
            if (cursor > 0) {
                --cursor;
                delete_at_cursor();
            }
        } else if (ch == 0) {
            // The editing keys act only without a character: the keypad's
            // keys with Num Lock on type their digits instead.
            if (scan == dos::S_HOME) cursor = 0;
            if (scan == dos::S_LEFT && cursor > 0) --cursor;
            if (scan == dos::S_RIGHT && cursor < max_len && cursor < length) ++cursor;
            if (scan == dos::S_END) cursor = length;
            if (scan == dos::S_DEL && cursor < length) delete_at_cursor();
            if (scan == dos::S_INS) {
                view_flags ^= insert_mode;
                dos::_setcursortype(view_flags & insert_mode ? dos::_SOLIDCURSOR
                                                             : dos::_NORMALCURSOR);
            }
        }
        if (ch >= 0x20 && ch <= 0x7E) {
            if (view_flags & insert_mode) {
                if (length < max_len) {
                    std::memmove(input_text + cursor + 1, input_text + cursor, length - cursor);
                    input_text[cursor] = static_cast<char>(ch);
                    ++length;
                    redraw_from(cursor, length);
                    ++cursor;
                }
                // The character that fills the field beeps, and so does
                // every one refused after it, wherever the cursor stands.
                if (length >= max_len) beep();
            } else if (cursor < max_len) {
                // A full field takes no more characters, silently.
                input_text[cursor] = static_cast<char>(ch);
                put_cell(field_col + cursor, field_row, static_cast<char>(ch), help_attr);
                ++cursor;
                length = std::max(length, cursor);
            }
        }
        dos::gotoxy(field_col + cursor, field_row);
    }

    dos::_setcursortype(dos::_NOCURSOR);
    if (cancelled) length = 0;
    input_text[length] = 0;
    if (ui_flags & name_entry) std::memcpy(last_file_name, input_text, length + 1);
    return input_text;
}

int showstrm::jumptobyte() {
    ui_flags &= ~name_entry;
    displaybox(viewer::byte_box_at, byte_box);
    const char* text = user_input(number_field(file_length, 7), 16, 5);
    // An empty file has no byte to go to.
    if (!*text || file_length == 0) return refreshscreen();
    const int64_t n = std::clamp<int64_t>(read_number(text), 1, file_length);
    // A text page needs the line of that byte; a hex page places its window
    // itself.
    if (!(view_flags & hex_mode) && !wait_for_byte(n)) return refreshscreen();
    pos = top_pos = n;
    if (byte_known(n)) start_at_byte();
    // The page begins exactly at that byte: in text mode even in the middle
    // of a display line, whose number the status line shows.
    if (view_flags & hex_mode)
        refreshscreen();
    else
        showpage();
    return status;
}

int showstrm::jumptoline() {
    ui_flags &= ~name_entry;
    displaybox(viewer::line_box_at, line_box);
    // Before the total is known, the field takes as many digits as any line
    // number of the file can have.
    const char* text =
        user_input(number_field(index_done() ? total_lines() : file_length + 1, 6), 42, 5);
    if (!*text) return refreshscreen();
    int64_t n = read_number(text);
    // The index must reach past line n, or be whole.
    if (!wait_for_line_after(n)) return refreshscreen();
    const int64_t total = total_lines();
    if (index_done() && n > total) n = total - 1;
    // As if a page ending just before line n + R had been drawn: the redraw
    // goes back R lines from there.
    line = n + text_rows;
    // The first index entry past line n; past the last entry, it is the last
    // (it repeats the total).
    const int64_t last = known_entries() - 1;
    block = std::max<int64_t>(std::min(line_index.first_entry_at_least(n + 1, last), last), 0) + 1;
    view_flags &= ~hex_mode; // go-to-line always ends in text mode
    refreshscreen();
    return status;
}

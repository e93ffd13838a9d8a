// Prompt boxes and their one-line editor (any character, typed as UTF-8 or
// not), the warning tone, and the two go-to commands built on them: go to a
// byte number, go to a display line.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/input_event.h"
#include "platform/keycodes.h"
#include "viewer/prompt_field.h"
#include "viewer/showstrm.h"
#include "widgets/box_image.h"
#include "widgets/pointer_guard.h"

namespace {

// The widest field a box can hold: the byte field ends before the right
// frame of its 20-column box, and so does the line field.
constexpr int widest_number = 15;

// A prompt's field holds at most this many cells.
constexpr int widest_field = 30;

// A paused stream is pulled on this much at a time on the way to a byte or
// a line.
constexpr int64_t go_to_pull = 8 * 1024 * 1024;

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

} // namespace

void showstrm::displaybox(int left, int top, int width, int count, const char* image) {
    if (width < 1 || width > 80 || count < 1 || !image) return;
    const auto hidden = pointer_hidden();
    // The prompt that follows in the box moves with it.
    box_shift = viewer::box_left(left, width, geo.cols) - left;
    const int screen_rows = viewer::screen_geometry::first_row - 1 + geo.text_rows;
    box_rise = top - viewer::box_top(top, (count + width - 1) / width, screen_rows);
    widgets::draw_box(left + box_shift, top - box_rise, width, count, image, colours.help);
}

// The terminal's bell sounds for as long as the terminal has it sound:
// nothing waits for it, so no key is ever held up behind a beep.
void showstrm::beep() {
    dos::sound(650);
    dos::nosound();
}

char* showstrm::user_input(int max_len, int field_col, int field_row, entry kind) {
    max_len = std::clamp(max_len, 0, widest_field);
    field_col += box_shift; // the field stands where its box was drawn
    field_row -= box_rise;
    view_flags &= ~insert_mode; // every entry starts overwriting
    viewer::prompt_field field(max_len, viewer::entry_texts::most);
    if (kind == entry::file_name) field.set(entries.last_file_name());
    // The field's characters as they now stand, and blanks where former
    // ones stood; nothing is drawn before anything is there.
    int drawn = 0;
    auto show = [&] {
        std::vector<dos::text_cell> cells = field.shown(static_cast<uint8_t>(colours.help));
        const int now = static_cast<int>(cells.size());
        cells.resize(static_cast<size_t>(std::max(now, drawn)),
                     dos::text_cell::of_byte(' ', static_cast<uint8_t>(colours.help)));
        if (!cells.empty())
            dos::puttext_cells(field_col, field_row, field_col + static_cast<int>(cells.size()) - 1,
                               field_row, cells.data());
        drawn = now;
    };
    show();
    // The character that fills the field while inserting beeps, and so does
    // every one refused (a full field refuses silently while overwriting):
    // nothing typed goes without a sign. Keys that came together (a paste)
    // beep once, when the prompt has taken them all.
    bool beep_owed = false;
    auto typed = [&](viewer::prompt_field::result r) {
        if (r == viewer::prompt_field::result::filled || r == viewer::prompt_field::result::refused)
            beep_owed = true;
    };
    auto pay_beep = [&] {
        if (beep_owed) beep();
        beep_owed = false;
    };

    dos::gotoxy(field_col + field.cursor_cells(), field_row);
    dos::_setcursortype(dos::_NORMALCURSOR);
    bool cancelled = false, done = false;
    constexpr dos::input_wait typed_ahead{dos::input_wait::no_wait, dos::input_wait::take};
    constexpr dos::input_wait sleep{-1, dos::input_wait::take};
    while (!done && status == 0) {
        dos::input_event in = dos::next_input(typed_ahead);
        while (in.kind != dos::input_event::key) {
            pay_beep();
            in = dos::next_input(sleep);
        }
        // The older service's codes: the grey cursor keys as the keypad's.
        const unsigned key = dos::older_service_code(in.code);
        const unsigned scan = dos::scan_of(key), ch = key & 0xFF;
        const bool insert = (view_flags & insert_mode) != 0;
        // A character beyond ASCII arrives as its UTF-8 bytes, one key each.
        const bool types = (ch >= 0x20 && ch <= 0x7E) || (scan == 0 && ch >= 0x80);
        if (!types) typed(field.flush(insert)); // a character cut short stays as its bytes
        if (scan == dos::S_ESC) {
            done = cancelled = true;
            status = 1;
        } else if (scan == dos::S_ENTER) {
            done = true;
        } else if (scan == dos::S_BACKSPACE) {
            field.backspace();
        } else if (ch == 0) {
            // The editing keys act only without a character: the keypad's
            // keys with Num Lock on type their digits instead.
            if (scan == dos::S_HOME) field.home();
            if (scan == dos::S_LEFT) field.left();
            if (scan == dos::S_RIGHT) field.right();
            if (scan == dos::S_END) field.end();
            if (scan == dos::S_DEL) field.del();
            if (scan == dos::S_INS) {
                view_flags ^= insert_mode;
                dos::_setcursortype(view_flags & insert_mode ? dos::_SOLIDCURSOR
                                                             : dos::_NORMALCURSOR);
            }
        }
        if (types) typed(field.type(static_cast<uint8_t>(ch), insert));
        show();
        dos::gotoxy(field_col + field.cursor_cells(), field_row);
    }
    pay_beep();

    dos::_setcursortype(dos::_NOCURSOR);
    const std::string text = cancelled ? std::string() : field.text();
    return entries.take(text, kind == entry::file_name);
}

int showstrm::jumptobyte() {
    displaybox(viewer::boxes::images().byte_entry());
    // A stream's bytes still to come may be asked for too.
    const char* text =
        user_input(number_field(growth.streaming() ? INT64_MAX : file_length, 7), 16, 5);
    if (!*text) return refreshscreen();
    // A paused stream is read on to that byte (Esc: nothing moves).
    const int64_t wanted = read_number(text);
    if (!pull_stream(go_to_pull, [&] { return file_length >= wanted; })) return refreshscreen();
    // An empty file has no byte to go to.
    if (file_length == 0) return refreshscreen();
    const int64_t n = std::clamp<int64_t>(wanted, 1, file_length);
    // A hex page places its window itself; a text page beyond the index
    // built so far gets its line when the pass reaches it.
    place.pos = place.top_pos = n;
    if (!(view_flags & hex_mode) || byte_known(n)) start_at_byte();
    // The page begins exactly at that byte: in text mode even in the middle
    // of a display line, whose number the status line shows.
    if (view_flags & hex_mode)
        refreshscreen();
    else
        showpage();
    return status;
}

int showstrm::jumptoline() {
    displaybox(viewer::boxes::images().line_entry());
    // Before the total is known, the field takes as many digits as any line
    // number of the file can have.
    const char* text = user_input(number_field(growth.streaming() ? INT64_MAX
                                               : index_done()     ? total_lines()
                                                                  : file_length + 1,
                                               6),
                                  42, 5);
    if (!*text) return refreshscreen();
    int64_t n = read_number(text);
    // A paused stream is read on until that line has ended (Esc: nothing
    // moves).
    if (!pull_stream(go_to_pull, [&] { return index_done() && total_lines() > n; }))
        return refreshscreen();
    // The index must reach past line n, or be whole.
    if (!wait_for_line_after(n)) return refreshscreen();
    const int64_t total = total_lines();
    if (index_done() && n > total) n = total - 1;
    // As if a page ending just before line n + R had been drawn: the redraw
    // goes back R lines from there.
    place.line = n + geo.text_rows;
    // The first index entry past line n; past the last entry, it is the last
    // (it repeats the total).
    const int64_t last = known_entries() - 1;
    window.set_block(
        std::max<int64_t>(std::min(run.lines.first_entry_at_least(n + 1, last), last), 0) + 1);
    view_flags &= ~hex_mode; // go-to-line always ends in text mode
    refreshscreen();
    return status;
}

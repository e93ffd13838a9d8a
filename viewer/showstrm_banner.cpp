// The viewer's two banner lines (menu line, status line), the mouse
// pointer around drawing, and the left button's presses.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/mouse_driver.h"
#include "viewer/showstrm.h"
#include "viewer/status_layout.h"

namespace {

// The menu line's mark while the UTF-8 text mode is on.
constexpr char utf8_mark[] = " QOB - UTF-8 ";
static_assert(sizeof utf8_mark - 1 == 13, "the mark's field is 13 columns");
constexpr int name_field = 13;

void fill_cells(uint8_t* cells, const char* text, int attr) {
    for (int k = 0; k < 80; ++k) {
        cells[2 * k] = static_cast<uint8_t>(text[k]);
        cells[2 * k + 1] = static_cast<uint8_t>(attr);
    }
}

} // namespace

int showstrm::show_tbanner() {
    const bool past_end = place.pos > file_length;
    std::memcpy(menu_text + 67, past_end ? eof_text : rule.utf8() ? utf8_mark : mark_text, 13);
    if (!past_end) view_flags &= ~banner_dirty;
    fill_cells(menu_cells, menu_text, topbanner_attr);
    auto key = [&](int first, int last) {
        for (int c = first; c <= last; ++c) menu_cells[2 * (c - 1) + 1] = uint8_t(key_attr);
    };
    for (int c : {2, 8, 14, 22, 29, 34}) key(c, c); // Files Drive Options Colors Help Exit
    key(43, 64);                                    // PgUp PgDn Home End and the arrows
    if (past_end) key(68, 80);
    dos::puttext(1, 1, geo.cols, 1, menu_cells);
    return 0;
}

int showstrm::show_bbanner() {
    // Laid out afresh each time, so that a long number shown before leaves
    // nothing behind.
    set_total_text();
    // In the UTF-8 text mode the name's place is kept by blanks as wide as
    // its cells, which are put there afterwards.
    const bool name_as_cells = rule.utf8() && !name_plain;
    const std::string name_room(name_as_cells ? name_cells.size() : 0, ' ');
    const bool name_shown = viewer::status_layout({name_as_cells ? name_room.c_str() : display_name,
                                                   byte_text, line_text, total_text, length_text},
                                                  status_text);
    fill_cells(status_cells, status_text, botbanner_attr);
    // While the index is built, the word loading stands out as it did on
    // the loading row. The total comes after the name and the position, so
    // its text is the last "loading " of the row. The row is 80 characters,
    // whose last may be a digit rather than a terminator.
    if ((!index_done() && (view_flags & indexed)) || streaming) {
        const std::string_view word = !streaming          ? "loading "
                                      : !stream_data_seen ? "waiting "
                                      : stream_paused()   ? "paused "
                                                          : "reading ";
        const size_t at = std::string_view(status_text, 80).rfind(word);
        if (at != std::string_view::npos)
            for (size_t k = 0; k + 1 < word.size(); ++k) status_cells[2 * (at + k) + 1] = 0xF0;
    }
    if (!name_as_cells) {
        dos::puttext(1, 2, geo.cols, 2, status_cells);
        return 0;
    }
    dos::text_cell cells[80];
    for (int k = 0; k < 80; ++k)
        cells[k] = dos::text_cell::of_byte(status_cells[2 * k], status_cells[2 * k + 1]);
    if (name_shown)
        for (size_t k = 0; k < name_cells.size() && k + 1 < 80; ++k) {
            cells[k + 1] = name_cells[k];
            cells[k + 1].attr = static_cast<uint8_t>(botbanner_attr);
        }
    dos::puttext_cells(1, 2, geo.cols, 2, cells);
    return 0;
}

int showstrm::use_mouse() {
    ui_flags |= has_mouse;
    return 0;
}

void showstrm::mouse_pointer(bool show) const {
    if (!(ui_flags & has_mouse)) return;
    dos::mouse_regs r;
    r.ax = show ? 1 : 2;
    dos::int33(r);
}

dos::mouse_regs showstrm::left_presses() {
    dos::mouse_regs r;
    r.ax = 5;
    r.bx = 0;
    dos::int33(r);
    return r;
}

std::vector<dos::text_cell> showstrm::short_name_cells(const char* path_in) {
    const char* last = path_in ? std::strrchr(path_in, '/') : nullptr;
    last = last ? last + 1 : (path_in ? path_in : "");
    std::vector<dos::text_cell> cells = dos::utf8_cells(last, 0);
    if (static_cast<int>(cells.size()) <= name_field) return cells;
    // Both ends stay readable, as in the code page 437 name.
    std::vector<dos::text_cell> shown = dos::cut_cells(cells, 6, false);
    shown.push_back(dos::text_cell::of_byte('~', 0));
    const std::vector<dos::text_cell> tail = dos::cut_cells(cells, 6, true);
    shown.insert(shown.end(), tail.begin(), tail.end());
    return shown;
}

void showstrm::short_name(const char* path_in, char* out) {
    const char* last = path_in ? std::strrchr(path_in, '/') : nullptr;
    last = last ? last + 1 : (path_in ? path_in : "");
    // A UTF-8 name shows its characters, not the bytes that encode them.
    const std::string shown = dos::name_to_cp437(last);
    const char* name = shown.c_str();
    size_t len = shown.size();
    if (len <= 13) {
        std::memcpy(out, name, len + 1);
        return;
    }
    // Both ends stay readable: the start of the name and its extension.
    std::memcpy(out, name, 6);
    out[6] = '~';
    std::memcpy(out + 7, name + len - 6, 6);
    out[13] = 0;
}

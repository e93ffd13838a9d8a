// The viewer's two banner lines (menu line, status line), the loading row of
// the index pass, and the mouse pointer around drawing.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/mouse_driver.h"
#include "viewer/showstrm.h"

namespace {

constexpr char status_template[] =
    "               Byte         Line       Total Lines=         Filelength=        ";
static_assert(sizeof status_template - 1 == 79, "the status line's 80th cell is its terminator");

// The status line's variable fields: first column (from 1) and width.
struct field {
    int first;
    int width;
};
constexpr field name_field{2, 13}, byte_field{21, 7}, line_field{34, 6}, total_field{52, 9},
    length_field{72, 8};

// Blanks a field, then copies text from its first column. A longer text
// covers what follows it, but never runs past the last column: such a text
// ends in the last column instead, over what precedes it.
void place(char* line, field f, const char* text) {
    std::memset(line + f.first - 1, ' ', f.width);
    int len = static_cast<int>(std::strlen(text));
    if (len > 80) len = 80;
    int start = f.first - 1;
    if (start + len > 80) start = 80 - len;
    std::memcpy(line + start, text, len);
}

void fill_cells(uint8_t* cells, const char* text, int attr) {
    for (int k = 0; k < 80; ++k) {
        cells[2 * k] = static_cast<uint8_t>(text[k]);
        cells[2 * k + 1] = static_cast<uint8_t>(attr);
    }
}

} // namespace

int showstrm::show_tbanner() {
    const bool past_end = pos > file_length;
    std::memcpy(menu_text + 67, past_end ? eof_text : mark_text, 13);
    if (!past_end) view_flags &= ~banner_dirty;
    fill_cells(menu_cells, menu_text, topbanner_attr);
    auto key = [&](int first, int last) {
        for (int c = first; c <= last; ++c) menu_cells[2 * (c - 1) + 1] = uint8_t(key_attr);
    };
    for (int c : {2, 8, 14, 22, 29, 34}) key(c, c); // Files Drive Options Colors Help Exit
    key(43, 64);                                    // PgUp PgDn Home End and the arrows
    if (past_end) key(68, 80);
    dos::puttext(1, 1, screen_cols, 1, menu_cells);
    return 0;
}

int showstrm::show_bbanner() {
    // Rebuilt from its template each time, so that a long number shown before
    // leaves nothing behind over the labels.
    std::memcpy(status_text, status_template, sizeof status_template);
    place(status_text, name_field, display_name);
    place(status_text, byte_field, byte_text);
    place(status_text, line_field, line_text);
    place(status_text, total_field, total_text);
    place(status_text, length_field, length_text);
    fill_cells(status_cells, status_text, botbanner_attr);
    dos::puttext(1, 2, screen_cols, 2, status_cells);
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

void showstrm::loading_row(int64_t done, int64_t total, uint8_t* cells) {
    char text[81];
    std::memset(text, ' ', 80);
    std::memcpy(text, "loading", 7);
    if (done > 0 && total > 0) {
        char progress[72];
        int n = std::snprintf(progress, sizeof progress, "%3d%% of %" PRId64 " bytes",
                              static_cast<int>(done * 100 / total), total);
        if (n > 0) std::memcpy(text + 8, progress, std::strlen(progress));
    }
    fill_cells(cells, text, 0x70);
    for (int k = 0; k < 7; ++k) cells[2 * k + 1] = 0xF0;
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

// The viewer's two banner rows: the menu line, drawn from the one table of
// its labels that also says what a click on it stands for, and the status
// row with the file's name and its four numbers.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/cell_line.h"

namespace viewer {

class banner {
  public:
    // The rows' width in columns; the menu's labels keep their columns at
    // any width.
    explicit banner(int columns = 80);

    // The key of the menu-line label at a 1-based screen column of a menu
    // line `screen_cols` wide, or 0 for the blanks between labels, labels
    // the row has no room for and anything outside them.
    static unsigned key_at(int column, int screen_cols);

    // What the 13 columns at the menu line's end say.
    enum class mark { program, utf8, end_of_file };
    // The menu line on screen row 1, its hot keys (and the end-of-file mark)
    // in key_attr, the rest in attr; `screen_cols` cells are put. On a row
    // narrower than 80 columns the labels that fit keep their columns, in
    // their order, and the mark moves to the row's end where it has room
    // after them.
    void draw_menu(mark m, int attr, int key_attr, int screen_cols);

    // The status row's fields: decimal numbers of up to 64 bits, or the text
    // that stands in their place.
    enum field { byte, line, total, length, fields };
    static constexpr int field_bytes = 21;
    void set(field f, const char* text);
    void set(field f, int64_t n);
    const char* text(field f) const { return numbers[f]; }
    // The name of the viewed file, from its path.
    void set_name(const char* path);

    // The status row on screen row 2, laid out afresh, in attr. The last
    // `lit` word of the row (its trailing blank excepted) stands out; in
    // the UTF-8 text mode the name shows its characters.
    void draw_status(int attr, std::string_view lit, bool utf8, int screen_cols);

    // The status line's name: the last path component, or its first and
    // last characters around a '~' when it is longer than the 13-character
    // field.
    static void short_name(const char* path, char* out /* 14 bytes */);
    // The same in the UTF-8 text mode: the name's characters, at most 13
    // cells (the first and last 6 around a '~').
    static std::vector<dos::text_cell> short_name_cells(const char* path);

  private:
    int width;
    std::vector<uint8_t> cells; // one row's (character, attribute) pairs
    char numbers[fields][field_bytes];
    char display_name[14];
    // The name as the UTF-8 text mode shows it; plain: the same as
    // display_name, byte for byte.
    std::vector<dos::text_cell> name_cells;
    bool name_plain = true;
};

} // namespace viewer

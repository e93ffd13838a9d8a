// The menu line's table and drawing, the status row's fields and drawing,
// and the name as the status row shows it.
#include "viewer/banner.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/keycodes.h"
#include "viewer/status_layout.h"

namespace viewer {

namespace {

// One label of the menu line: its text, its screen columns, the key a click
// on it stands for, and how much of it is drawn as a hot key.
enum class hot { initial, whole };
struct label {
    const char* text;
    int first, last;
    unsigned key;
    hot lit;
};

// The moves are hot keys whole, and so are the blanks between them.
constexpr label labels[] = {
    {"Files", 2, 6, dos::S_F, hot::initial},     {"Drive", 8, 12, dos::S_D, hot::initial},
    {"Options", 14, 20, dos::S_O, hot::initial}, {"Colors", 22, 27, dos::S_C, hot::initial},
    {"Help", 29, 32, dos::S_H, hot::initial},    {"Exit", 34, 37, dos::S_E, hot::initial},
    {"PgUp", 43, 46, dos::S_PGUP, hot::whole},   {"PgDn", 48, 51, dos::S_PGDN, hot::whole},
    {"Home", 53, 56, dos::S_HOME, hot::whole},   {"End", 58, 60, dos::S_END, hot::whole},
    {"\x18", 62, 62, dos::S_UP, hot::whole},     {"\x19", 64, 64, dos::S_DOWN, hot::whole},
};
constexpr int label_count = sizeof labels / sizeof labels[0];

constexpr bool labels_fit() {
    int after = 0; // a blank before each label: column 1 stays blank
    for (const label& l : labels) {
        int len = 0;
        while (l.text[len]) ++len;
        if (l.first <= after + 1 || l.last != l.first + len - 1) return false;
        after = l.last;
    }
    return true;
}
static_assert(labels_fit(), "each label fills its columns, in order, blanks between");

// The mark fills the 13 columns from here.
constexpr int mark_column = 68;
constexpr int mark_width = 13;
constexpr char program_mark[] = " QOB - 2026  ";
constexpr char utf8_mark[] = " QOB - UTF-8 ";
constexpr char end_mark[] = "END OF FILE  ";
static_assert(sizeof program_mark - 1 == mark_width && sizeof utf8_mark - 1 == mark_width &&
                  sizeof end_mark - 1 == mark_width,
              "each mark fills its field");

constexpr int name_field = 13;

} // namespace

banner::banner(int columns) : width(columns), cells(static_cast<size_t>(2 * columns) + 1, 0) {
    set(byte, "1");
    set(line, "1");
    set(total, "1");
    set(length, "0");
    display_name[0] = 0;
}

namespace {

// Whether a label is on a menu line `screen_cols` wide: narrower than the
// whole row, the labels that fit, in their order.
bool label_shown(const label& l, int screen_cols) {
    return l.last <= screen_cols;
}

// The mark's first column on a row `screen_cols` wide, or 0 where it has no
// room after the labels shown: at the full row its own place, on a narrower
// one the row's end.
int mark_at(int screen_cols) {
    if (screen_cols >= mark_column + mark_width - 1) return mark_column;
    int last = 0;
    for (const label& l : labels)
        if (label_shown(l, screen_cols)) last = l.last;
    const int at = screen_cols - mark_width + 1;
    return at > last + 1 ? at : 0;
}

} // namespace

unsigned banner::key_at(int column, int screen_cols) {
    for (const label& l : labels)
        if (label_shown(l, screen_cols) && column >= l.first && column <= l.last) return l.key;
    return 0;
}

void banner::draw_menu(mark m, int attr, int key_attr, int screen_cols) {
    std::string text(static_cast<size_t>(width), ' ');
    for (const label& l : labels)
        if (label_shown(l, screen_cols)) text.replace(l.first - 1, l.last - l.first + 1, l.text);
    const char* shown = m == mark::end_of_file ? end_mark
                        : m == mark::utf8      ? utf8_mark
                                               : program_mark;
    const int mark_first = mark_at(screen_cols);
    if (mark_first) text.replace(mark_first - 1, mark_width, shown);
    for (int k = 0; k < width; ++k) {
        cells[2 * k] = static_cast<uint8_t>(text[k]);
        cells[2 * k + 1] = static_cast<uint8_t>(attr);
    }
    auto light = [&](int first, int last) {
        for (int c = first; c <= last; ++c) cells[2 * (c - 1) + 1] = static_cast<uint8_t>(key_attr);
    };
    for (int i = 0; i < label_count; ++i) {
        const label& l = labels[i];
        if (!label_shown(l, screen_cols)) break;
        if (l.lit == hot::initial) {
            light(l.first, l.first);
            continue;
        }
        const bool run_goes_on = i + 1 < label_count && labels[i + 1].lit == hot::whole &&
                                 label_shown(labels[i + 1], screen_cols);
        light(l.first, run_goes_on ? labels[i + 1].first - 1 : l.last);
    }
    if (m == mark::end_of_file && mark_first) light(mark_first, mark_first + mark_width - 1);
    dos::puttext(1, 1, screen_cols, 1, cells.data());
}

void banner::set(field f, const char* text) {
    std::snprintf(numbers[f], field_bytes, "%s", text);
}

void banner::set(field f, int64_t n) {
    std::snprintf(numbers[f], field_bytes, "%" PRId64, n);
}

void banner::set_name(const char* path) {
    short_name(path, display_name);
    name_cells = short_name_cells(path);
    // A name whose cells are display_name's bytes shows the same either way.
    name_plain = name_cells.size() == std::strlen(display_name);
    for (size_t k = 0; name_plain && k < name_cells.size(); ++k)
        name_plain = name_cells[k].kind == dos::text_cell::byte &&
                     name_cells[k].ch == static_cast<uint8_t>(display_name[k]);
}

void banner::draw_status(int attr, std::string_view lit, bool utf8, int screen_cols) {
    // In the UTF-8 text mode the name's place is kept by blanks as wide as
    // its cells, which are put there afterwards.
    const bool name_as_cells = utf8 && !name_plain;
    const std::string name_room(name_as_cells ? name_cells.size() : 0, ' ');
    // Past 80 columns the fields keep their places; a narrower row is laid
    // out in its own width.
    const int laid = screen_cols < status_row_width ? screen_cols : status_row_width;
    char row[status_row_width];
    const bool name_shown =
        status_layout({name_as_cells ? name_room.c_str() : display_name, numbers[byte],
                       numbers[line], numbers[total], numbers[length]},
                      row, laid);
    for (int k = 0; k < width; ++k) {
        cells[2 * k] = static_cast<uint8_t>(k < laid ? row[k] : ' ');
        cells[2 * k + 1] = static_cast<uint8_t>(attr);
    }
    // The row is `laid` characters, whose last may be a digit rather than a
    // terminator.
    if (!lit.empty()) {
        const size_t at = std::string_view(row, static_cast<size_t>(laid)).rfind(lit);
        if (at != std::string_view::npos)
            for (size_t k = 0; k + 1 < lit.size(); ++k) cells[2 * (at + k) + 1] = 0xF0;
    }
    if (!name_as_cells) {
        dos::puttext(1, 2, screen_cols, 2, cells.data());
        return;
    }
    std::vector<dos::text_cell> shown(static_cast<size_t>(width));
    for (int k = 0; k < width; ++k)
        shown[k] = dos::text_cell::of_byte(cells[2 * k], cells[2 * k + 1]);
    if (name_shown)
        for (size_t k = 0; k < name_cells.size() && k + 1 < static_cast<size_t>(width); ++k) {
            shown[k + 1] = name_cells[k];
            shown[k + 1].attr = static_cast<uint8_t>(attr);
        }
    dos::puttext_cells(1, 2, screen_cols, 2, shown.data());
}

std::vector<dos::text_cell> banner::short_name_cells(const char* path_in) {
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

void banner::short_name(const char* path_in, char* out) {
    const char* last = path_in ? std::strrchr(path_in, '/') : nullptr;
    last = last ? last + 1 : (path_in ? path_in : "");
    // A UTF-8 name shows its characters, not the bytes that encode them.
    const std::string shown = dos::name_to_cp437(last);
    const char* name = shown.c_str();
    size_t len = shown.size();
    if (len <= name_field) {
        std::memcpy(out, name, len + 1);
        return;
    }
    // Both ends stay readable: the start of the name and its extension.
    std::memcpy(out, name, 6);
    out[6] = '~';
    std::memcpy(out + 7, name + len - 6, 6);
    out[13] = 0;
}

} // namespace viewer

// The directory menu: the notice while reading, the path line over the
// entries, and the menu loop shared with t_menu (the path line is no item).
#include "widgets/dirmenu.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/console.h"
#include "widgets/pointer_guard.h"
#include "widgets/popup_input.h"

namespace {

constexpr int notice_col = 18, notice_row = 6, notice_len = 19;
const char notice_text[] = " Sorting Directory ";

// The current directory; empty when the system cannot say (it was removed).
std::string current_path() {
    std::vector<char> buf(4096);
    while (buf.size() <= (1u << 20)) {
        if (dos::getcwd(buf.data(), static_cast<int>(buf.size()))) return buf.data();
        buf.resize(buf.size() * 4); // deeper than the usual path limit
    }
    return std::string();
}

const std::string no_name;

} // namespace

dirmenu::dirmenu(const std::function<bool(int entries)>& going_on) {
    std::string path = current_path();
    show_notice();
    widgets::format_path_line(path, path_text);
    path_name = path;
    reading_stopped = !list.read_current(going_on);
    list.sortmenu();
}

dirmenu::dirmenu(widgets::dir_listing listing, const std::string& path)
    : list(std::move(listing)), path_name(path) {
    widgets::format_path_line(path, path_text);
    list.sortmenu();
}

dirmenu::~dirmenu() {
    // A listing never opened would otherwise leave its notice on the screen.
    remove_notice();
}

void dirmenu::show_notice() {
    if (!dos::gettext_cells(notice_col, notice_row, notice_col + notice_len - 1, notice_row,
                            notice_save))
        return;
    // Every attribute bit of what stands at the notice's first cell, inverted.
    uint8_t attr = static_cast<uint8_t>(255 - notice_save[0].attr);
    dos::cell cells[notice_len];
    for (int i = 0; i < notice_len; ++i)
        cells[i] = dos::cell{static_cast<uint8_t>(notice_text[i]), attr};
    dos::puttext(notice_col, notice_row, notice_col + notice_len - 1, notice_row, cells);
    notice_shown = true;
}

void dirmenu::remove_notice() {
    if (!notice_shown) return;
    {
        const widgets::pointer_hidden hidden(mouse);
        dos::puttext_cells(notice_col, notice_row, notice_col + notice_len - 1, notice_row,
                           notice_save);
    }
    notice_shown = false;
}

const char* dirmenu::make_menu(int rows, int column, int row, int item_attr_, int bar_attr_,
                               int frame_attr_) {
    remove_notice();
    item_attr = item_attr_;
    bar_attr = dos::stand_out(bar_attr_, item_attr_); // seen without colours too
    frame_attr = frame_attr_;
    view.item_count = list.count();
    view.item_rows = std::max(0, std::min(rows, view.item_count));
    // The bar starts on the last visible entry; in an empty listing that is
    // row -1, the path line.
    view.bar_row = view.last_row();
    view.first_item = std::max(0, std::min(view.first_item, view.last_first()));
    // A screen too narrow for the entries keeps the frame whole: the entries
    // show from their names on, the fields that no longer fit whole (time,
    // attributes) left out, and the path is shortened to fit.
    const int cols = dos::screen().cols;
    const int width =
        cols < dos::screen_width ? std::min(widgets::entry_width, cols - 2) : widgets::entry_width;
    shown_cols = widgets::entry_columns_shown(width);
    path_room = std::min(widgets::path_room, width - 4);
    widgets::format_path_line(path_name, path_text, path_room);
    frame.place(column, row, width, view.item_rows + 1);
    frame.save_under(mouse);
    paint_menu();
    widgets::popup_input in(mouse);
    in.forget_press();
    choice_index = widgets::run_menu(in, view, frame, 1, [this] { paint_menu(); });
    return choice_index < 0 ? no_choice : list.entry(choice_index);
}

void dirmenu::erase_menu() {
    frame.restore(mouse);
}

void dirmenu::paint_menu() {
    const widgets::pointer_hidden hidden(mouse);
    frame.draw_top(frame_attr, bar_attr, view.items_above(), view.items_below());
    widgets::cells line(widgets::entry_width);
    auto show = [&](int inner_row, const char* text, int attr, int shown) {
        for (int c = 0; c < widgets::entry_width; ++c)
            line[static_cast<size_t>(c)] = dos::cell{
                static_cast<uint8_t>(c < shown ? text[c] : ' '), static_cast<uint8_t>(attr)};
        frame.draw_row(inner_row, line.data(), frame_attr);
    };
    dos::text_cell cells[widgets::entry_width];
    const int path_attr = view.bar_row == -1 ? bar_attr : frame_attr;
    if (utf8) {
        widgets::path_cells(path_name, static_cast<uint8_t>(path_attr), cells, path_room);
        frame.draw_row_cells(0, cells, frame_attr);
    } else {
        show(0, path_text, path_attr, widgets::entry_width);
    }
    for (int r = 0; r < view.item_rows; ++r) {
        const int attr = r == view.bar_row ? bar_attr : item_attr;
        if (utf8) {
            list.cells_of(view.first_item + r, static_cast<uint8_t>(attr), cells);
            for (int c = shown_cols; c < widgets::entry_width; ++c)
                cells[c] = dos::text_cell::of_byte(' ', static_cast<uint8_t>(attr));
            frame.draw_row_cells(1 + r, cells, frame_attr);
        } else {
            show(1 + r, list.entry(view.first_item + r), attr, shown_cols);
        }
    }
    frame.draw_bottom(frame_attr);
}

const std::string& dirmenu::chosen_name() const {
    return choice_index < 0 ? no_name : list.name(choice_index);
}

bool dirmenu::chosen_is_directory() const {
    return choice_index >= 0 && list.is_directory(choice_index);
}

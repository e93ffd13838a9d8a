// The information box: its own key and click table over the pop-up frame
// (the arrow blocks act as in the menus) and the page moves of body.view.
#include "widgets/t_info.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/keycodes.h"
#include "platform/screen.h"
#include "widgets/item_table.h"
#include "widgets/popup_input.h"

t_info::t_info(const unsigned char* text_in, int length_in)
    : text(text_in), length(length_in), body(text_in, length_in) {}

namespace {

// The text's lines of `width` wrapped at their blanks into lines of at most
// `narrow` characters, each ended by a line feed; a word longer than that is
// cut.
std::string wrapped(const unsigned char* text, int length, int width, int narrow) {
    widgets::item_table whole;
    whole.build(text, length, width);
    std::vector<dos::cell> cells(static_cast<size_t>(width));
    std::string out;
    for (int k = 0; k < whole.count(); ++k) {
        whole.fill(k, width, 0, cells.data());
        std::string line;
        for (const dos::cell& c : cells) line += static_cast<char>(c.ch);
        line.erase(line.find_last_not_of(' ') + 1);
        size_t at = 0;
        do {
            size_t n = std::min(line.size() - at, static_cast<size_t>(narrow));
            if (at + n < line.size()) {
                const size_t blank = line.rfind(' ', at + n);
                if (blank != std::string::npos && blank > at) n = blank - at;
            }
            out.append(line, at, n);
            out += '\n';
            at += n;
            while (at < line.size() && line[at] == ' ' && at > 0) ++at;
        } while (at < line.size());
    }
    return out;
}

} // namespace

t_info::t_info(const char* text, int length)
    : t_info(reinterpret_cast<const unsigned char*>(text), length) {}

void t_info::make_info(int width, int rows, int column, int row, int item_attr, int bar_attr,
                       int frame_attr) {
    // A screen too narrow for the box has it as wide as the screen holds,
    // its text wrapped at that width.
    const int cols = dos::screen().cols;
    const int narrow = cols < dos::screen_width && width > cols - 2 ? cols - 2 : 0;
    if (narrow != narrow_width) {
        narrow_width = narrow;
        narrow_text = narrow ? wrapped(text, length, width, narrow) : std::string();
        if (narrow)
            body.set_text(reinterpret_cast<const unsigned char*>(narrow_text.data()),
                          static_cast<int>(narrow_text.size()));
        else
            body.set_text(text, length);
    }
    if (narrow) width = narrow;
    body.cut(width);
    body.view.item_rows = std::max(rows, 0);
    body.show(width, column, row, item_attr, bar_attr, frame_attr);
    widgets::popup_input in(body.mouse);
    in.forget_press();
    for (;;) {
        widgets::menu_step s = info_event(in);
        if (s == widgets::menu_step::leave) return;
        if (s == widgets::menu_step::repaint) paint_info();
    }
}

// Only the arrow blocks on the top edge scroll; a click anywhere else, the
// text included, closes the box.
widgets::menu_step t_info::info_click(int x, int y) {
    if (y != body.frame.hit_top() - 8) return widgets::menu_step::leave;
    return widgets::arrow_click(body.view, body.frame, x);
}

widgets::menu_step t_info::info_event(widgets::popup_input& in) {
    widgets::popup_event e = in.wait();
    if (e.kind == widgets::popup_event::leave) return widgets::menu_step::leave;
    if (e.kind == widgets::popup_event::click) return info_click(e.x, e.y);
    widgets::list_view& v = body.view;
    widgets::menu_step s = widgets::menu_step::repaint;
    switch (e.scan) {
    case dos::S_ESC:
    case dos::S_ENTER:
        s = widgets::menu_step::leave;
        break;
    case dos::S_HOME:
        v.first_item = 0;
        break;
    case dos::S_UP:
        if (v.first_item > 0) --v.first_item;
        break;
    case dos::S_PGUP:
        scroll_up();
        break;
    case dos::S_END:
        v.first_item = v.last_first();
        break;
    case dos::S_DOWN:
        if (v.first_item + v.item_rows < v.item_count) ++v.first_item;
        break;
    case dos::S_PGDN:
        scroll_dn();
        break;
    default:
        return widgets::menu_step::leave; // the key stays queued for the owner
    }
    widgets::popup_input::take_key();
    return s;
}

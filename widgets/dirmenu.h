// The directory menu: the current directory listed in a framed pop-up under
// its path, sorted by name, one entry chosen with Enter or a click.
#pragma once

#include <functional>
#include <string>

#include "platform/screen.h"
#include "widgets/dir_listing.h"
#include "widgets/list_view.h"
#include "widgets/popup_frame.h"

class dirmenu {
  public:
    // Reads and sorts the current directory, showing " Sorting Directory "
    // meanwhile; the notice stays until make_menu. Draws no menu. going_on,
    // when given, follows the reading as dir_listing::read_current says;
    // when it stops it, the listing holds what was read (stopped() says so).
    explicit dirmenu(const std::function<bool(int entries)>& going_on = nullptr);
    // A listing read elsewhere (in the order the system reported it) and
    // the path it was read from: sorted, no notice.
    dirmenu(widgets::dir_listing listing, const std::string& path);
    ~dirmenu();
    dirmenu(const dirmenu&) = delete;
    dirmenu& operator=(const dirmenu&) = delete;

    // Draws the menu with its frame's top-left corner at (column, row) and at
    // most `rows` entry rows, and runs it. Returns the chosen entry's 46
    // characters (not terminated), or an empty text when nothing was chosen;
    // both stay valid while the object lives. Once per object.
    const char* make_menu(int rows, int column, int row, int item_attr, int bar_attr,
                          int frame_attr);
    void erase_menu();
    void paint_menu();
    void use_mouse() { mouse = true; }
    // Names as the UTF-8 text mode shows them: their characters.
    void utf8_names(bool on) { utf8 = on; }
    void scroll_up() { view.line_up(); }
    void scroll_dn() { view.line_dn(); }
    void mouse_scroll_up() { view.page_up(); }
    void mouse_scroll_dn() { view.page_dn(); }

    // The chosen entry: its index in the sorted listing (-1 for none), its
    // exact name (empty for none), whatever its length, case or characters,
    // and whether it is a directory.
    int chosen() const { return choice_index; }
    const std::string& chosen_name() const;
    bool chosen_is_directory() const;

    const widgets::dir_listing& listing() const { return list; }
    bool stopped() const { return reading_stopped; }
    const char* path_line() const { return path_text; } // 46 characters

  private:
    void show_notice();
    void remove_notice();

    widgets::dir_listing list;
    char path_text[widgets::entry_width];
    std::string path_name; // the path the listing was read from
    // The entries' columns shown: fewer in a window too narrow for them all.
    int shown_cols = widgets::entry_width;
    int path_room = widgets::path_room;
    bool utf8 = false;
    widgets::list_view view;
    widgets::popup_frame frame;
    dos::text_cell notice_save[19];
    bool notice_shown = false;
    bool reading_stopped = false;
    bool mouse = false;
    int bar_attr = 0, item_attr = 0, frame_attr = 0;
    int choice_index = -1;
    const char no_choice[2] = {0, 0};
};

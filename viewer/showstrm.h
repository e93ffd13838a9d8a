// showstrm, the file viewer: the open file, its 8192-byte window and line
// index, and the drawing of the text area. It coordinates its parts, each
// in viewer/ with its own rules: the screen's geometry, the page's place,
// the file window, the index's run (index_run.h), the growth watch and its
// watches, the banner rows, the colours (page_colours.h), the prompts' texts
// (entry_texts.h), the search's memory, the marked block and the boxes.
// One class over several files: showstrm.cpp (object), showstrm_open.cpp
// (loading), showstrm_index.cpp (the index pass and waiting for it),
// showstrm_view.cpp (the text and hex views' moves), showstrm_page.cpp
// (pages, redraw), showstrm_scroll.cpp, showstrm_hex.cpp,
// showstrm_banner.cpp, showstrm_prompt.cpp (boxes, line editor, go-to),
// showstrm_search.cpp, showstrm_block.cpp (marking), showstrm_block_out.cpp
// (printing, writing), showstrm_grow.cpp (files that grow, streams),
// showstrm_utf8.cpp (the UTF-8 text mode, characters of several bytes).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/cell_line.h"
#include "platform/console.h"
#include "platform/critical.h"
#include "text/display_rule.h"
#include "text/sgr_style.h"
#include "widgets/pointer_guard.h"
#include "viewer/banner.h"
#include "viewer/block_mark.h"
#include "viewer/boxes.h"
#include "viewer/entry_texts.h"
#include "viewer/file_window.h"
#include "viewer/growth_watch.h"
#include "viewer/growth_watches.h"
#include "viewer/index_run.h"
#include "viewer/page_colours.h"
#include "viewer/page_place.h"
#include "viewer/screen_geometry.h"
#include "viewer/search_state.h"
#include "viewer/style_carry.h"

namespace dos {
struct mouse_regs;
}
namespace engine {
class index_pass;
class index_pass_hook;
} // namespace engine
namespace viewer {
class job_meter;
} // namespace viewer

class showstrm {
  public:
    // view_flags
    static constexpr unsigned indexed = 0x01;
    static constexpr unsigned hex_mode = 0x02;
    static constexpr unsigned banner_dirty = 0x04;
    static constexpr unsigned insert_mode = 0x08;
    // ui_flags
    static constexpr unsigned has_mouse = 0x04;

    static constexpr int window_size = viewer::file_window::size;      // 4 blocks
    static constexpr int block_size = viewer::file_window::block_size; // one index entry each
    // The block copy (printing, writing) reads this much at a time.
    static constexpr int scan_size = 256 * 1024;
    // Files up to this length are indexed before their first page returns,
    // even when the index is built in the background.
    static constexpr int64_t index_wait_limit = 4 * 1024 * 1024;
    static constexpr int entry_bytes = viewer::entry_texts::bytes;

    showstrm(int topbanner, int botbanner, int text, int help, int key, unsigned char mode,
             unsigned char rows, int screen_rows, int screen_cols);
    ~showstrm();
    showstrm(const showstrm&) = delete;
    showstrm& operator=(const showstrm&) = delete;

    // Loading (showstrm_open.cpp). open and pipe return 0, or 8 (not enough
    // memory) when the line index of a file that large cannot be had; the
    // viewer is then empty.
    int open(const char* name, int handle);
    int pipe(int handle, const char* name);

    // Pages (showstrm_page.cpp). Each command returns status.
    int gotostart();
    int refreshscreen();
    int text_mode(unsigned char rows);
    // The screen is now cols x rows: a page of the new height, its rows as
    // wide as the screen. A new width counts display lines at it, the index
    // built again in the background; the page keeps its first byte.
    int screen_size(int cols, int rows);
    int text_foreground(int attr);
    int text_background(int attr);
    int topbanner_foreground(int attr);
    int topbanner_background(int attr);
    int botbanner_foreground(int attr);
    int botbanner_background(int attr);
    int help_foreground(int attr);
    int help_background(int attr);
    int key_foreground(int attr);

    // Scrolling (showstrm_scroll.cpp) and the hexadecimal view
    // (showstrm_hex.cpp). Each command returns status.
    int aheadscreen();
    int backscreen();
    int aheadaline();
    int backaline();
    int gotoend();
    int hexmode();

    // Banners (showstrm_banner.cpp).
    int show_tbanner();
    int show_bbanner();
    int use_mouse();

    // Prompts and go-to (showstrm_prompt.cpp). displaybox draws `count`
    // characters of a box image `width` columns wide in the prompt colour.
    // user_input edits a field of at most max_len characters and returns the
    // text, empty after Esc (which sets status to 1); the text stays valid
    // until the next entry. A file name's entry starts with the name entered
    // last, and keeps the one entered now.
    void displaybox(int left, int top, int width, int count, const char* image);
    int box_shift = 0; // columns the last box drawn stands left of its place
    int box_rise = 0;  // rows it stands above its place
    void displaybox(const viewer::box& b) {
        displaybox(b.at.left, b.at.top, b.at.width, b.at.cells(), b.image);
    }
    enum class entry { text, file_name };
    char* user_input(int max_len, int field_col, int field_row, entry kind = entry::text);
    void beep();
    int jumptobyte();
    int jumptoline();

    // The UTF-8 text mode (showstrm_utf8.cpp). Off, every byte is its code
    // page 437 character in one cell. On, a valid UTF-8 sequence is one
    // character in the cells wcwidth gives it, and the mode's display-line
    // rule is the one rule of the index, the totals, the moves and the
    // blocks; the hexadecimal view is the same either way. set_utf8 chooses
    // the mode (an index already built is built again by the new rule);
    // utf8mode is the key U: it switches the mode, keeping the page's first
    // byte, and returns status.
    void set_utf8(bool on);
    bool utf8() const { return rule.utf8(); }
    int utf8mode();

    // Search (showstrm_search.cpp): in any case, exactly, and again.
    int anycase_search();
    int do_search();
    int repeat_search();

    // Blocks (showstrm_block.cpp, showstrm_block_out.cpp): mark, unmark,
    // print, write. Each command returns status. A block that cannot be
    // printed or written whole (no printer, a full disk, the viewed file
    // itself named as the output) is reported in a box and stays marked; the
    // program goes on.
    int markblock();
    int unmarkblock();
    int printblock();
    int writeblock();

    // The index pass (showstrm_index.cpp). By default the first page of a
    // file returns once its line index is whole. In the background (the
    // shell's choice), a file longer than index_wait_limit is indexed by
    // worker threads while every key works: the status line shows the
    // progress, and a command that needs the index further than it is built
    // waits for it, showing the progress, until Esc gives the wait up.
    void index_in_background(bool on) { run.background = on; }
    // For tests: the passes this viewer starts from now on use `hook`
    // (text/index_pass_hook.h), which must outlive them; nullptr: none.
    void index_hook(engine::index_pass_hook* hook) { run.hook = hook; }
    // Run by the program's wait, whichever loop waits: the progress, or the
    // totals once the pass has ended, on the status line when its text
    // changed; a read fault of the pass is reported here, as a failed read
    // is.
    void index_progress();
    // Waits for the pass to end (tests, benchmarks).
    void finish_index();
    // For the main loop, before each wait, where no pop-up covers the page:
    // a file that has grown (a stream's new data, a log appended to) gets
    // its new length, totals and page; after End, the page keeps to the end.
    // A file cut short (a log rotated by copy and truncate) is viewed afresh
    // from its first byte, the page at its start, or at its end after End.
    void follow_growth();
    // A stream that no writer has opened yet: nothing has come, not even an end.
    bool waiting_for_data() const { return growth.streaming() && !growth.data_seen(); }
    bool index_done() const;

    // What the status line says, for callers that drive the viewer without
    // reading the screen (benchmarks): the total once the index is whole,
    // the lines known so far while it is built.
    int64_t total_lines() const;
    int64_t length() const { return file_length; }
    size_t index_bytes() const { return run.lines.bytes(); }

    // The status line's total while the index is built: "loading" and how
    // far the pass has come, always 11 characters.
    static void progress_text(int64_t done, int64_t total, char* out /* 12 bytes */);
    // The total's place while a stream's data comes: "waiting for data"
    // until a writer has come, then "reading" and the bytes so far, or
    // "paused at" them while the copy waits for the reader.
    static void stream_text(bool data_seen, int64_t bytes, bool paused, char* out /* 21 bytes */);
    // A number of bytes in four digits at most, in the largest unit that
    // keeps them ("1234 bytes", "9999 KB", "12 GB").
    static void amount_text(int64_t bytes, char* out /* 11 bytes */);
    // The status line's name (viewer/banner.h).
    static void short_name(const char* path, char* out /* 14 bytes */) {
        viewer::banner::short_name(path, out);
    }

  private:
    friend struct showstrm_probe; // unit tests look at the members

    // Members in the order of their table; sizes are 64-bit wherever they
    // count bytes, blocks or lines.
    // The page's columns, text rows and wrap width.
    viewer::screen_geometry geo;
    // The file window: its bytes, first block and place; the page's place in
    // the file (its first byte, the rows' first bytes, its line).
    viewer::file_window window;
    viewer::page_place place;
    // The style where the last row drawn in the UTF-8 mode ended.
    mutable viewer::style_carry row_styles;
    uint8_t row_cells[2 * viewer::screen_geometry::most_cols + 1];
    int handle = -1;
    int out_handle = -1;
    int status = 0;
    unsigned view_flags = 0;
    unsigned ui_flags = 0;
    int64_t file_length = 0;
    int64_t tail_size = 0;
    const char* path = nullptr;
    viewer::page_colours colours;
    viewer::entry_texts entries; // the prompts' texts
    // The parts: the menu and status rows, the search's memory and the
    // marked block.
    // As wide as the widest screen: past 80 columns its rows are blanks in
    // their colours.
    viewer::banner banner{viewer::screen_geometry::most_cols};
    viewer::search_state search;
    viewer::block_mark mark;

    // The block copy streams the file through its own buffer, so the window
    // it leaves behind is untouched by its size.
    std::unique_ptr<uint8_t[]> scan_buffer; // scan_size

    // The line index of the file's blocks and the passes that fill it.
    viewer::index_run run;
    // The wait task that runs index_progress and intake.
    dos::wait_task progress_task;
    bool job_on_status = false; // a job meter's text is on the status line

    // A file that grows while it is viewed (showstrm_grow.cpp): a stream
    // copied in as its data comes, or a file appended to.
    viewer::growth_watch growth;
    viewer::growth_watches watches; // the wait's, on the stream's source or the file's changes

    // showstrm_grow.cpp
    int intake();        // the wait task's share: returns how long it may sleep
    void watch_growth(); // at take_file: a stream's source, or the file's changes
    void unwatch_growth();
    void grow_to(int64_t new_length);
    void show_growth();
    void start_again(); // the file was cut short: viewed afresh
    // A stream past its read-ahead bound is paused: its source is watched
    // only while the copy may take more. A command that needs more than has
    // been copied pulls it, `step` bytes at a time, until enough() holds,
    // the stream ends, or Esc (false), showing how far it has come on a
    // meter of its own, or on a search's `meter` from then on. The new
    // length is taken and the index counted on; nothing else is drawn.
    bool stream_paused() const { return growth.paused(); }
    void watch_source(bool on);
    bool pull_stream(int64_t step, const std::function<bool()>& enough,
                     viewer::job_meter* meter = nullptr);
    void take_stream_growth();
    void tell_stream_problem();
    // showstrm_open.cpp
    void take_file(const char* name, int handle_in);
    // False when the user gave up waiting for the index: nothing moved.
    bool setindex(int64_t lines_back);
    // The window's loads; a read's code becomes status.
    void load_next_window();
    void load_window_at(int64_t first_block);
    void note_read(int rc) {
        if (rc != viewer::file_window::no_file) status = rc;
    }
    // showstrm_index.cpp. Entries 0 .. known_entries() - 1 of the index and
    // lines 1 .. known_lines() may be used now; the waits return false when
    // the user gave the wait up (Esc), and nothing may then change.
    void start_index();
    int64_t known_entries() const;
    int64_t known_lines() const;
    bool entry_known(int64_t entry) const { return entry < known_entries(); }
    int64_t entry_of_byte(int64_t byte) const; // the entry after the block of `byte`
    bool byte_known(int64_t byte) const { return entry_known(entry_of_byte(byte)); }
    bool wait_for_index(bool (*ready)(const showstrm& v, int64_t n), int64_t n);
    bool wait_for_byte(int64_t byte);
    bool wait_for_line(int64_t n);       // line n is known (or the pass has ended)
    bool wait_for_line_after(int64_t n); // a line after n is known (or the pass has ended)
    bool wait_for_total();
    void set_total_text();
    void report_read_fault();
    // showstrm_page.cpp
    void showpage();
    // One row of the page: draw_byte_row builds it in row_cells, one cell a
    // byte; draw_char_row places the rule's characters on the screen's row.
    void draw_row(int64_t found);
    void draw_byte_row(int64_t found);
    void draw_char_row(int64_t found);
    engine::sgr_style row_style() const; // showstrm_utf8.cpp: the style a row begins with
    engine::sgr_style line_style_at(int64_t byte) const;
    int refresh_with_menu_line();
    // The page on the screen drawn again from its first byte, which needs
    // no index.
    void redraw_in_place();
    // The two views, text and hex, with the same moves (showstrm_view.cpp):
    // each command goes to the current view's. around_pos: the page at pos,
    // which start_at_byte has placed (a text page from the start of the
    // display line that holds it, drawn once).
    struct view_moves {
        int (showstrm::*ahead_screen)();
        int (showstrm::*back_screen)();
        int (showstrm::*ahead_line)();
        int (showstrm::*back_line)();
        int (showstrm::*to_start)();
        int (showstrm::*to_end)();
        int (showstrm::*refresh)();
        int (showstrm::*around_pos)();
    };
    static const view_moves text_view, hex_view;
    const view_moves& view() const { return (view_flags & hex_mode) ? hex_view : text_view; }
    int end_page(); // End's page, without pulling a stream on
    int page_around_pos();
    // showstrm_scroll.cpp, showstrm_page.cpp: the text view
    int text_aheadscreen();
    int text_backscreen();
    int text_aheadaline();
    int text_backaline();
    int text_gotostart();
    int text_gotoend();
    int text_refresh();
    int text_page_around_pos();
    bool to_line_start_after_lf();
    // showstrm_scroll.cpp
    void start_at_byte();
    // The display line that holds the character `seen` bytes into the block
    // of index entry `entry` (its bytes at p, `avail` readable there, `carry`
    // of them ending a character begun before), and that character's column;
    // at_char: a character begins at `seen`.
    int64_t line_in_block(int64_t entry, const uint8_t* p, size_t seen, size_t avail, int carry,
                          bool at_char, int* column) const;
    // The same for the character at `byte`, read through the reader: the
    // window stays as it is. The index must hold byte's block.
    int64_t line_holding(int64_t byte);
    // A page drawn beyond the index gets its line once the pass holds its
    // first byte (false: not yet); settle_line waits for that (Esc: false).
    bool fill_in_line();
    bool settle_line();
    void place_at_line(int64_t target);
    // Scans the window from its first byte to display line target; false when
    // the window's data ends first.
    bool scan_to_line(int64_t target);
    // showstrm_hex.cpp
    void hexdump();
    int hex_bytes() const; // a hex row's bytes at the screen's width
    void place_hex_window();
    int hex_aheadscreen();
    int hex_backscreen();
    int hex_aheadaline();
    int hex_backaline();
    int hex_gotostart();
    int hex_gotoend();
    int hex_refresh();
    // showstrm_banner.cpp
    // The pointer hidden for a drawing while the guard lives (with the
    // mouse in use); the status row drawn so.
    widgets::pointer_hidden pointer_hidden() const {
        return widgets::pointer_hidden((ui_flags & has_mouse) != 0);
    }
    void show_status_row();
    // showstrm_search.cpp
    void ascii_search(const viewer::search_request& request);
    void wait_key_or_click() const;
    // showstrm_utf8.cpp. The display rule, chosen by set_utf8: how bytes
    // become cells and display lines. Where its characters take more than a
    // byte, a window load also reads the bytes that complete a character
    // crossing the window's end (its margin), and a scan from the window's
    // first byte skips those that end a character counted in the block
    // before (its carry).
    engine::display_rule rule;
    int window_carry() const { return rule.multibyte() ? window.carry(rule) : 0; }
    void next_window(); // on to the next window, keeping a character taken across its end
    void restart_index();
    // The first byte of the character that holds `byte`; the last byte of
    // the character that begins at `byte` and of the zero-width characters
    // that join it (the last byte of a block that ends there).
    int64_t char_start(int64_t byte);
    int64_t block_end_at(int64_t byte);
    int64_t byte_under_cursor(int col, int row);
    // showstrm_block.cpp
    unsigned next_mark_key(int* col, int* row);
    void paint_cursor_cell(int col, int row);
    void clear_mark();
    // showstrm_block_out.cpp. each_piece hands bytes first..last of the file
    // to `take` in pieces (until it returns false), each read at its place.
    // With `doing` ("printing", "writing"), a copy that lasts shows its
    // progress on the status line, and Esc stops it (also while `take` waits
    // in the meter for its output).
    enum class copy_end { whole, unreadable, stopped };
    using piece_taker = std::function<bool(const uint8_t*, unsigned, viewer::job_meter&)>;
    copy_end each_piece(int64_t first, int64_t last, const piece_taker& take,
                        const char* doing = nullptr);
    // How a block's printing or writing ended: whole, stopped with Esc
    // (what went stays out, the block marked), or failed, with its box's
    // headline and reason. block_out_done shows that box only when the call
    // showed none; a whole block is unmarked (the page redrawn: redraw_whole).
    struct block_out_end {
        const char* headline = nullptr;
        const char* reason = nullptr;
        bool stopped = false;
    };
    block_out_end print_marked();
    block_out_end write_marked(const char* name);
    int block_out_done(const dos::reported<block_out_end>& done, bool redraw_whole);
    // A two-line box over the page, closed by a key or a click as the
    // not-found box is; the caller redraws the page.
    void message_box(const char* headline, const char* reason);
};

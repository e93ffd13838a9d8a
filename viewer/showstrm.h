// showstrm, the file viewer: the open file, its 8192-byte window and line
// index, and all drawing of the text area, the menu line and the status line.
// One class over several files: showstrm.cpp (object, texts), showstrm_open.cpp
// (loading), showstrm_index.cpp (the index pass and waiting for it),
// showstrm_page.cpp (pages, redraw), showstrm_scroll.cpp,
// showstrm_hex.cpp, showstrm_banner.cpp, showstrm_prompt.cpp (boxes, line
// editor, go-to), showstrm_search.cpp, showstrm_block.cpp (marking),
// showstrm_block_out.cpp (printing, writing), showstrm_grow.cpp (files that
// grow, streams), showstrm_utf8.cpp (the UTF-8 text mode).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/cell_line.h"
#include "text/line_table.h"
#include "viewer/file_cut.h"
#include "viewer/file_window.h"
#include "viewer/read_ahead.h"

namespace dos {
struct mouse_regs;
}
namespace engine {
class index_pass;
class index_pass_hook;
} // namespace engine
namespace viewer {
class job_meter;

// The boxes the viewer draws: where each stands and its size, the one place
// that says so; their images are built to fit.
struct box_place {
    int left, top, width, height;
    constexpr int cells() const { return width * height; }
};
constexpr box_place byte_box_at{13, 3, 20, 4};
constexpr box_place line_box_at{39, 3, 20, 4};
constexpr box_place search_box_at{23, 18, 34, 4};
constexpr box_place fail_box_at{28, 12, 25, 3};
constexpr box_place mark_box_at{22, 12, 35, 7};
constexpr box_place file_box_at{23, 19, 34, 6};
} // namespace viewer

class showstrm {
  public:
    // view_flags
    static constexpr unsigned indexed = 0x01;
    static constexpr unsigned hex_mode = 0x02;
    static constexpr unsigned banner_dirty = 0x04;
    static constexpr unsigned insert_mode = 0x08;
    static constexpr unsigned show_found = 0x20;
    static constexpr unsigned repeating = 0x40;
    static constexpr unsigned any_case = 0x80;
    // ui_flags
    static constexpr unsigned block_marked = 0x01;
    static constexpr unsigned name_entry = 0x02;
    static constexpr unsigned has_mouse = 0x04;

    static constexpr int window_size = viewer::file_window::size;      // 4 blocks
    static constexpr int block_size = viewer::file_window::block_size; // one index entry each
    // The block copy (printing, writing) reads this much at a time.
    static constexpr int scan_size = 256 * 1024;
    // Files up to this length are indexed before their first page returns,
    // even when the index is built in the background.
    static constexpr int64_t index_wait_limit = 4 * 1024 * 1024;
    static constexpr int max_rows = 50;
    // A prompt's text: 30 cells of characters of up to 4 bytes, and the
    // marks typed after them.
    static constexpr int entry_bytes = 128;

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
    // until the next entry.
    void displaybox(int left, int top, int width, int count, const char* image);
    void displaybox(const viewer::box_place& at, const char* image) {
        displaybox(at.left, at.top, at.width, at.cells(), image);
    }
    char* user_input(int max_len, int field_col, int field_row);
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
    bool utf8() const { return utf8_mode; }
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
    void index_in_background(bool on) { background_index = on; }
    // For tests: the passes this viewer starts from now on use `hook`
    // (text/index_pass_hook.h), which must outlive them; nullptr: none.
    void index_hook(engine::index_pass_hook* hook) { pass_hook = hook; }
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
    bool waiting_for_data() const { return streaming && !stream_data_seen; }
    bool index_done() const;

    // What the status line says, for callers that drive the viewer without
    // reading the screen (benchmarks): the total once the index is whole,
    // the lines known so far while it is built.
    int64_t total_lines() const;
    int64_t length() const { return file_length; }
    size_t index_bytes() const { return line_index.bytes(); }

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
    // The status line's name: the last path component, or its first and last
    // characters around a '~' when it is longer than the 13-character field.
    static void short_name(const char* path, char* out /* 14 bytes */);
    // The same in the UTF-8 text mode: the name's characters, at most 13
    // cells (the first and last 6 around a '~').
    static std::vector<dos::text_cell> short_name_cells(const char* path);

  private:
    friend struct showstrm_probe; // unit tests look at the members

    // Members in the order of their table; sizes are 64-bit wherever they
    // count bytes, blocks or lines.
    int text_rows;
    int screen_cols;
    int screen_rows;
    int64_t block_count = 0;
    // The file window: its bytes, first block and place. pos (below) is the
    // byte number at that place while a page is drawn (byte 1 before the
    // first load); top_pos is the page's first byte, top_offset its offset
    // in the window then.
    viewer::file_window window;
    uint8_t row_cells[161];
    char byte_box[viewer::byte_box_at.cells()];
    char line_box[viewer::line_box_at.cells()];
    char search_box[viewer::search_box_at.cells()];
    char anycase_fail_box[viewer::fail_box_at.cells()];
    char exact_fail_box[viewer::fail_box_at.cells()];
    char mark_box[viewer::mark_box_at.cells()];
    char file_box[viewer::file_box_at.cells()];
    // Lines and columns of every block end; column_index lives in it too.
    engine::line_table line_index;
    int64_t row_starts[max_rows + 1];
    int64_t mark_start = 0;
    int64_t mark_end = 0;
    int64_t mark_anchor = 0;
    int64_t line = 1;
    int64_t line_before = 0;
    int row = 0;
    int handle = -1;
    int out_handle = -1;
    int status = 0;
    int64_t pos = 1;
    int64_t top_offset = 0;
    int64_t top_pos = 1;
    int64_t search_from = 0;
    int cell_index = 0;
    int column = 0;
    unsigned view_flags = 0;
    unsigned ui_flags = 0;
    int64_t file_length = 0;
    int64_t tail_size = 0;
    const char* path = nullptr;
    char last_file_name[entry_bytes];
    char display_name[14];
    int cur_attr;
    int text_attr;
    int topbanner_attr;
    int botbanner_attr;
    int help_attr;
    int mark_attr;
    int key_attr;
    int start_mode;
    int search_len = 0;
    int start_rows;
    char menu_text[81];
    char eof_text[14];
    char mark_text[14];
    uint8_t menu_cells[161];
    char byte_text[21]; // decimal 64-bit numbers
    char line_text[21];
    char total_text[21];
    char length_text[21];
    char status_text[81];
    uint8_t status_cells[161];
    char search_text[entry_bytes];
    char input_text[entry_bytes];

    // The block copy streams the file through its own buffer, so the window
    // it leaves behind is untouched by its size.
    std::unique_ptr<uint8_t[]> scan_buffer; // scan_size

    // The index pass: its workers write line_index, which outlives them.
    // Held by pointer so that this header brings no threads with it.
    std::unique_ptr<engine::index_pass> pass;
    bool background_index = false;
    engine::index_pass_hook* pass_hook = nullptr;
    bool index_started = false; // the pass over this file has begun (pass is not the last one's)
    bool read_fault_reported = false;
    int progress_task = 0;      // the wait task: index_progress and intake
    bool job_on_status = false; // a job meter's text is on the status line

    // A file that grows while it is viewed (showstrm_grow.cpp): a stream
    // copied in as its data comes, or a file appended to. The index covers
    // bytes 1 .. indexed_length; past it, entries 0 .. tail_block are final
    // and the tail is counted from there.
    bool streaming = false; // the handle is a stream whose source has not ended
    bool stream_data_seen = false;
    int64_t stream_length = 0;   // bytes the stream has copied in so far
    int stream_watch = 0;        // the wait's watch on the stream's source
    int change_fd = -1;          // the file's change watch, or -1
    int change_watch = 0;        // the wait's watch on change_fd
    int64_t next_look_ms = 0;    // without a change watch: when to look again
    bool growth_pending = false; // the file may have a new length
    bool too_large = false;      // the file has grown past what the index can hold
    viewer::file_cut cut;        // a file cut short, told from one appended to
    viewer::read_ahead ahead;    // how far a stream is copied before it is asked for
    int stream_problem = 0;      // a stream's copy failed (DOS code), not yet told
    bool stream_write_failed = false;
    int64_t indexed_length = 0;
    int64_t tail_block = 0;
    int tail_error = 0; // errno-like DOS code of a failed tail read, not yet told
    std::unique_ptr<uint8_t[]> tail_buffer;
    bool following = false;      // End was the last move: the page keeps to the end
    bool keep_following = false; // set around the draws that keep it
    int64_t last_follow_ms = 0;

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
    bool stream_paused() const { return streaming && ahead.paused(); }
    void watch_source(bool on);
    bool pull_stream(int64_t step, const std::function<bool()>& enough,
                     viewer::job_meter* meter = nullptr);
    void take_stream_growth();
    void tell_stream_problem();
    bool count_tail(int64_t budget); // true once the index covers the whole file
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
    void draw_row(int64_t found);
    void store_cell(uint8_t ch, int attr);
    int refresh_with_menu_line();
    // The page on the screen drawn again from its first byte, which needs
    // no index.
    void redraw_in_place();
    // showstrm_scroll.cpp
    int end_page(); // End's page, without pulling a stream on
    void start_at_byte();
    void place_at_line(int64_t target);
    // Scans the window from its first byte to display line target; false when
    // the window's data ends first.
    bool scan_to_line(int64_t target);
    // showstrm_hex.cpp
    void hexdump();
    void place_hex_window();
    int hex_aheadscreen();
    int hex_backscreen();
    int hex_aheadaline();
    int hex_backaline();
    int hex_gotostart();
    int hex_gotoend();
    int hex_refresh();
    // showstrm_banner.cpp
    void mouse_pointer(bool show) const;
    // Driver function 5 for the left button: presses since the last call (bx),
    // the buttons down now (ax), and where the last press was (cx, dx, pixels).
    static dos::mouse_regs left_presses();
    // showstrm_search.cpp
    void ascii_search();
    void wait_key_or_click() const;
    // showstrm_utf8.cpp. In the UTF-8 text mode a window load also reads
    // the bytes that complete a character crossing the window's end (its
    // margin), and a scan from the window's first byte skips those that end
    // a character counted in the block before (its carry).
    bool utf8_mode = false;
    void next_window_keeping_carry();
    void draw_row_utf8(int64_t found);
    // The next row's bytes are all in the window and ASCII without a CR, and
    // so is the byte after them: the two modes draw that row alike.
    bool plain_row_ahead() const;
    void start_at_byte_utf8(int64_t chunk_block, int64_t target);
    bool scan_to_line_utf8(int64_t target);
    bool count_tail_utf8(int64_t budget);
    void read_tail(int64_t at, unsigned n);
    bool tail_counted();
    void restart_index();
    // The first byte of the character that holds `byte`; the last byte of
    // the character that begins at `byte` and of the zero-width characters
    // that join it (the last byte of a block that ends there).
    int64_t char_start(int64_t byte);
    int64_t block_end_at(int64_t byte);
    int64_t byte_under_cursor_utf8(int col, int row);
    // The name on the status row, as the UTF-8 text mode shows it; plain:
    // the same as display_name, byte for byte.
    std::vector<dos::text_cell> name_cells;
    bool name_plain = true;
    // showstrm_block.cpp
    unsigned next_mark_key(int* col, int* row);
    int64_t byte_under_cursor(int col, int row);
    void paint_cursor_cell(int col, int row);
    void clear_mark();
    // showstrm_block_out.cpp. each_piece hands bytes first..last of the file
    // to `take` in pieces (until it returns false) and puts the file position
    // back. With `doing` ("printing", "writing"), a copy that lasts shows its
    // progress on the status line, and Esc stops it (also while `take` waits
    // in the meter for its output).
    enum class copy_end { whole, unreadable, stopped };
    using piece_taker = std::function<bool(const uint8_t*, unsigned, viewer::job_meter&)>;
    copy_end each_piece(int64_t first, int64_t last, const piece_taker& take,
                        const char* doing = nullptr);
    // A two-line box over the page, closed by a key or a click as the
    // not-found box is; the caller redraws the page.
    void message_box(const char* headline, const char* reason);
};

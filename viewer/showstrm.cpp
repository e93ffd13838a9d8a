// The viewer object: its construction, its fixed texts and box images.
#include "viewer/showstrm.h"

#include <algorithm>
#include <cstring>

#include "platform/console.h"
#include "text/index_pass.h"
#include "widgets/box_image.h"

namespace {

constexpr char menu_line[] = " Files Drive Options Colors Help Exit     PgUp PgDn Home End";
constexpr char end_text[] = "END OF FILE  ";
constexpr char program_mark[] = " QOB - 2026  ";
static_assert(sizeof menu_line - 1 == 60, "the menu labels end in column 60");
static_assert(sizeof end_text - 1 == 13 && sizeof program_mark - 1 == 13,
              "both fill the 13-column field at the menu line's end");

} // namespace

showstrm::showstrm(int topbanner, int botbanner, int text, int help, int key, unsigned char mode,
                   unsigned char rows, int screen_rows_in, int screen_cols_in)
    : scan_buffer(new uint8_t[scan_size]), pass(new engine::index_pass) {
    start_mode = mode;
    topbanner_attr = topbanner;
    botbanner_attr = botbanner;
    text_attr = cur_attr = text;
    help_attr = help;
    mark_attr = (mode == dos::MONO || mode == dos::BW80) ? 0x01 : 0x7F;
    // The hot keys keep the menu line's background.
    key_attr = (key & 0x0F) | (topbanner_attr & 0xF0);
    start_rows = rows;
    // A row never holds more cells than its buffers.
    geo.cols = geo.wrap = std::min(screen_cols_in, viewer::screen_geometry::most_cols);
    geo.text_rows = viewer::screen_geometry::text_rows_of(screen_rows_in);

    // Until a file is taken the viewer shows an empty one: entry 0 of the
    // index says line 1, and no handle is read.
    line_index.reset(2);
    line_index.set(0, 1, 0);
    line_index.set(1, 1, 0);
    std::memset(row_cells, 0, sizeof row_cells);
    std::memset(menu_cells, 0, sizeof menu_cells);
    std::memset(status_cells, 0, sizeof status_cells);

    widgets::make_box(byte_box, viewer::byte_box_at.width, {"  Enter Byte #    ", ""});
    widgets::make_box(line_box, viewer::line_box_at.width, {"  Enter Line #    ", ""});
    widgets::make_box(exact_fail_box, viewer::fail_box_at.width, {" Exact Text Not Found! "});
    widgets::make_box(anycase_fail_box, viewer::fail_box_at.width, {"AnYcAsE Text Not Found!"});
    widgets::make_box(search_box, viewer::search_box_at.width,
                      {"      Enter Search string:      ", ""});
    widgets::make_box(mark_box, viewer::mark_box_at.width,
                      {"Move Cursor to starting point and", "press ENTER or Left Mouse button.",
                       "Move Cursor to ending point and  ", "again press ENTER or Left button.",
                       "     Press Escape to abort.      "});
    widgets::make_box(file_box, viewer::file_box_at.width,
                      {"     Enter file name:           ", "", "If file name exists, block will ",
                       "be appended to the end.         "});

    std::memset(menu_text, ' ', 80);
    std::memcpy(menu_text, menu_line, sizeof menu_line - 1);
    menu_text[61] = '\x18'; // columns 62 and 64: the arrows of Up and Down
    menu_text[63] = '\x19';
    std::memcpy(menu_text + 67, program_mark, 13);
    menu_text[80] = 0;
    std::memcpy(eof_text, end_text, sizeof end_text);
    std::memcpy(mark_text, program_mark, sizeof program_mark);
    std::strcpy(byte_text, "1");
    std::strcpy(line_text, "1");
    std::strcpy(total_text, "1");
    std::strcpy(length_text, "0");
    display_name[0] = 0;
    search_text[0] = input_text[0] = last_file_name[0] = 0;

    dos::_setcursortype(dos::_NOCURSOR);
    // The index pass's progress and totals reach the status line whichever
    // loop waits: the main loop, a pop-up, a prompt, a box.
    progress_task = dos::add_wait_task([this] {
        const int sleep = intake();
        index_progress();
        return sleep;
    });
}

// The owned buffers go with their smart pointers and the line table.
showstrm::~showstrm() {
    dos::remove_wait_task(progress_task);
    unwatch_growth();
}

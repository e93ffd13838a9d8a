// The viewer's box images, framed once from their inner rows.
#include "viewer/boxes.h"

#include "widgets/box_image.h"

namespace viewer {

// Each list holds its box's height less the two frame rows, in text no wider than width - 2:
// byte_box_at is 20 by 4, so two rows of 18 make its 80 characters. A row added here needs a
// taller place in boxes.h, which also sizes the array.
boxes::boxes() {
    widgets::make_box(byte_image, byte_box_at.width, {"  Enter Byte #    ", ""});
    widgets::make_box(line_image, line_box_at.width, {"  Enter Line #    ", ""});
    widgets::make_box(exact_fail_image, fail_box_at.width, {" Exact Text Not Found! "});
    widgets::make_box(anycase_fail_image, fail_box_at.width, {"AnYcAsE Text Not Found!"});
    widgets::make_box(search_image, search_box_at.width, {"      Enter Search string:      ", ""});
    widgets::make_box(mark_image, mark_box_at.width,
                      {"Move Cursor to starting point and", "press ENTER or Left Mouse button.",
                       "Move Cursor to ending point and  ", "again press ENTER or Left button.",
                       "     Press Escape to abort.      "});
    widgets::make_box(file_image, file_box_at.width,
                      {"     Enter file name:           ", "", "If file name exists, block will ",
                       "be appended to the end.         "});
}

// The static lives until the program exits, so the image pointers in the boxes handed out stay
// valid.
const boxes& boxes::images() {
    static const boxes built;
    return built;
}

} // namespace viewer

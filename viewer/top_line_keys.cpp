// A click on the menu line, by mouse column: the menu line's own table says
// which label stands where.
#include "viewer/top_line_keys.h"

#include "platform/screen.h"
#include "viewer/banner.h"

unsigned top_line_key(int mouse_column) {
    return viewer::banner::key_at(mouse_column + 1, dos::screen().cols);
}

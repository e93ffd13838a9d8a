// The page's place: rows recorded as a page is drawn, the row under a screen
// row, and the line after a page counted without drawing it.
#include <gtest/gtest.h>

#include "viewer/page_place.h"

namespace {

using viewer::page_place;

// A page of three rows from byte 11 whose rows begin at 11, 20, 35; the
// byte after it is 50.
page_place drawn_page() {
    page_place p;
    p.line = 4;
    p.begin_page(11, 10);
    for (int64_t next : {20, 35, 50}) {
        p.pos = next;
        p.end_row();
    }
    return p;
}

TEST(PagePlace, RowsOfAPage) {
    const page_place p = drawn_page();
    EXPECT_EQ(p.top_pos, 11);
    EXPECT_EQ(p.top_offset, 10);
    EXPECT_EQ(p.row, 3);
    EXPECT_EQ(p.line, 7); // the line after the page: its top line is 7 - 3
    struct row {
        int screen_row;
        int64_t first, next;
    };
    // Screen rows 3 on are the page's; one above or below it is the nearest.
    const row rows[] = {{3, 11, 20}, {4, 20, 35}, {5, 35, 50}, {1, 11, 20}, {9, 35, 50}};
    for (const row& r : rows) {
        const page_place::row_bytes b = p.bytes_of_screen_row(r.screen_row, 3);
        EXPECT_EQ(b.first, r.first) << "screen row " << r.screen_row;
        EXPECT_EQ(b.next, r.next) << "screen row " << r.screen_row;
    }
}

TEST(PagePlace, LineAfterAPageCountedWithoutDrawing) {
    struct row {
        int64_t line;  // the line that holds pos
        int64_t total; // -1: not known yet
        int64_t after; // the line after a page of 23 rows from there
    };
    const row rows[] = {
        {1, -1, 24}, {100, -1, 123}, {100, 1000, 123}, {1000, 1000, 1023}, {1002, 1000, 1023},
    };
    for (const row& r : rows) {
        page_place p;
        p.pos = 77;
        p.line = r.line;
        p.as_if_drawn(23, r.total);
        EXPECT_EQ(p.line, r.after) << r.line << " of " << r.total;
        EXPECT_EQ(p.top_pos, 77); // a search's find keeps its highlight there
    }
}

} // namespace

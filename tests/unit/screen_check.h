// Test helpers for pop-ups: a patterned screen to draw over, whole-screen
// copies to compare cell by cell, and rectangle checks with attributes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cell_style.h"
#include "platform/mem/mem_platform.h"
#include "platform/screen.h"

namespace testscreen {

// Whether two attributes look apart on a screen without colours (in a
// monochrome mode or not): by reverse video or underline, as a highlight
// must.
inline bool looks_apart(uint8_t a, uint8_t b, bool monochrome) {
    const dos::display_caps none{};
    const dos::cell_style x = dos::style_for(a, monochrome, none);
    const dos::cell_style y = dos::style_for(b, monochrome, none);
    return x.invisible != y.invisible || x.reverse != y.reverse || x.underline != y.underline;
}

// Every cell different from its neighbours, so that a pop-up that restores
// the wrong cells is caught.
inline void fill_pattern() {
    dos::screen_state& s = dos::screen();
    for (int r = 0; r < s.rows; ++r)
        for (int c = 0; c < dos::screen_width; ++c)
            s.cells[r][c] = dos::cell{static_cast<uint8_t>('A' + (r * 7 + c) % 26),
                                      static_cast<uint8_t>((r * 13 + c * 5) & 0x7F)};
}

inline std::vector<dos::cell> snapshot() {
    std::vector<dos::cell> all;
    for (int r = 1; r <= dos::screen().rows; ++r) {
        std::vector<dos::cell> row = memplat::row_cells(r);
        all.insert(all.end(), row.begin(), row.end());
    }
    return all;
}

// The first cell that differs, as "col,row", or "" when the screens agree.
inline std::string first_difference(const std::vector<dos::cell>& a,
                                    const std::vector<dos::cell>& b) {
    if (a.size() != b.size()) return "different sizes";
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return std::to_string(i % dos::screen_width + 1) + "," +
                   std::to_string(i / dos::screen_width + 1);
    return "";
}

// Characters from (col, row) on, every one in `attr`.
inline void expect_cells(int col, int row, const std::string& text, int attr) {
    for (size_t i = 0; i < text.size(); ++i) {
        int c = col + static_cast<int>(i);
        EXPECT_EQ(memplat::char_at(c, row), static_cast<uint8_t>(text[i]))
            << "character at " << c << "," << row;
        EXPECT_EQ(memplat::attr_at(c, row), attr) << "attribute at " << c << "," << row;
    }
}

// A single-line frame row: left cell, `inner` as given, right cell.
inline std::string frame_row(char left, const std::string& inner, char right) {
    return std::string(1, left) + inner + std::string(1, right);
}

constexpr char TL = '\xDA', TR = '\xBF', BL = '\xC0', BR = '\xD9', H = '\xC4', V = '\xB3';

} // namespace testscreen

namespace testscreen {

// Every cell outside the rectangle is as it was in `before`.
inline void expect_outside_unchanged(const std::vector<dos::cell>& before, int left, int top,
                                     int right, int bottom) {
    std::vector<dos::cell> now = snapshot();
    ASSERT_EQ(now.size(), before.size());
    for (size_t i = 0; i < now.size(); ++i) {
        int c = static_cast<int>(i % dos::screen_width) + 1;
        int r = static_cast<int>(i / dos::screen_width) + 1;
        if (c >= left && c <= right && r >= top && r <= bottom) continue;
        ASSERT_EQ(now[i], before[i]) << "cell " << c << "," << r << " outside the pop-up changed";
    }
}

} // namespace testscreen

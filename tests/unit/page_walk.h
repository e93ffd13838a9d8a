// A walk through a viewer's pages checked against where each display line
// begins: the one walk of the UTF-8 mode's page tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mem/mem_platform.h"
#include "showstrm_probe.h"

// Walks a viewer in the UTF-8 mode over `bytes`, whose display lines begin
// at the bytes `firsts` (from 1): page by page down (at most `pages`) and
// back, 40 lines down one at a time, then the end; every row of every page
// begins where `firsts` says.
inline void walk_utf8_pages(const std::string& bytes, const std::vector<int64_t>& firsts,
                            int pages) {
    const int64_t total = static_cast<int64_t>(firsts.size());
    memplat::reset();
    viewed f(bytes);
    f.v->set_utf8(true);
    auto p = f.probe();
    f.v->gotostart();
    ASSERT_EQ(f.v->total_lines(), total);
    auto expect_page_at = [&](int64_t top) {
        for (int r = 0; r < 23 && top - 1 + r < total; ++r)
            ASSERT_EQ(p.row_start(r), firsts[static_cast<size_t>(top - 1 + r)])
                << "line " << top + r;
    };
    int64_t top = 1;
    for (; top + 23 <= total && top < 23 * pages; top += 23) {
        expect_page_at(top);
        f.v->aheadscreen();
    }
    for (; top > 1; top -= 23) {
        expect_page_at(top);
        f.v->backscreen();
    }
    expect_page_at(1);
    for (int i = 0; i < 40; ++i) f.v->aheadaline();
    expect_page_at(41);
    f.v->gotoend();
    expect_page_at(std::max<int64_t>(total - 21, 1));
}

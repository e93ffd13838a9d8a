// Text search: where F2, F3 and F4 find a text, their starting rules, the
// not-found boxes and their wait, the highlight in both views, and the hits
// of whole MB files against grep.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "platform/mouse_driver.h"
#include "qob_run.h"
#include "showstrm_probe.h"
#include "viewer/job_meter.h"

namespace {

using command = int (showstrm::*)();
constexpr command f2 = &showstrm::anycase_search, f3 = &showstrm::do_search,
                  f4 = &showstrm::repeat_search;

// Keys left waiting (the key that closed a not-found box), dropped as the
// main loop drops them after a command.
void drop_waiting_keys() {
    while (dos::_bios_keybrd(0x11)) dos::_bios_keybrd(0x10);
}

// One search command, with `text` typed at its prompt (F2, F3). Returns the
// first byte number of the text found, 0 when it was not found.
int64_t search(viewed& f, command cmd, const std::string& text = "") {
    if (cmd != f4) {
        memplat::push_text(text);
        memplat::push_key(dos::K_ENTER);
    }
    EXPECT_EQ((f.v.get()->*cmd)(), 0);
    auto p = f.probe();
    // Again is a request's own, so only the find shown could outlive it.
    EXPECT_FALSE(p.found_shown());
    // A hit leaves search_from at its last byte, which is byte 2 or later.
    if (p.search_from() > 1) return p.search_from() - p.search_len() + 1;
    drop_waiting_keys();
    return 0;
}

std::string box_inside(int row) {
    return memplat::row_text(row).substr(27, 25);
}

struct search_case {
    const char* name;
    std::string bytes;
    const char* text;
    bool any_case;
    std::vector<int64_t> hits; // F2 or F3, then F4 until not found
};

TEST(ShowstrmSearch, HitsThenTheNotFoundBox) {
    const search_case cases[] = {
        {"F4 continues after the text found", "xaaaa", "aa", false, {2, 4}},
        {"any case", "xHeLLo", "hello", true, {2}},
        {"exact", "xHeLLo", "hello", false, {}},
        {"within a partial match", "xaaab", "aab", false, {3}},
        {"not at the page's first byte", "aaxaa", "aa", false, {4}},
        {"ending with the last byte", "abc", "bc", false, {2}},
        {"needing a byte past the end", "abc", "bcd", false, {}},
        {"bytes above 127 match themselves only", "x\xc1\xe1 A", "a", true, {5}},
        {"an empty file", "", "a", false, {}},
    };
    for (const search_case& k : cases) {
        SCOPED_TRACE(k.name);
        memplat::reset();
        viewed f(k.bytes);
        f.v->gotostart();
        const std::string page = memplat::screen_text();
        std::vector<int64_t> hits;
        bool boxed = false;
        const char* want_box = k.any_case ? "\xB3"
                                            "AnYcAsE Text Not Found!"
                                            "\xB3"
                                          : "\xB3 Exact Text Not Found! \xB3";
        memplat::on_idle([&] {
            // Waiting after the last hit: the box is up.
            boxed = true;
            EXPECT_EQ(box_inside(12), "\xDA" + std::string(23, '\xC4') + "\xBF");
            EXPECT_EQ(box_inside(13), want_box);
            EXPECT_EQ(box_inside(14), "\xC0" + std::string(23, '\xC4') + "\xD9");
            EXPECT_EQ(memplat::attr_at(28, 13), 0x3E);
        });
        for (int64_t at = search(f, k.any_case ? f2 : f3, k.text); at != 0; at = search(f, f4))
            hits.push_back(at);
        EXPECT_EQ(hits, k.hits);
        EXPECT_TRUE(boxed);
        // The not-found search redraws the page where it was, without the box.
        if (k.hits.empty()) {
            EXPECT_EQ(memplat::screen_text(), page);
        }
        EXPECT_EQ(f.probe().search_from(), 1);
    }
}

TEST(ShowstrmSearch, TextsSplitAcrossReads) {
    // One text across the window's 8192-byte boundary, one across the
    // scan's first read and the next.
    std::string bytes(600000, '.');
    const int64_t first = 8192 - 3;
    const int64_t second = first + 6 + showstrm::scan_size - 2;
    bytes.replace(first, 6, "needle");
    bytes.replace(second, 6, "needle");
    bytes.replace(bytes.size() - 6, 6, "needle");
    memplat::reset();
    viewed f(bytes);
    f.v->gotostart();
    EXPECT_EQ(search(f, f3, "needle"), first + 1);
    EXPECT_EQ(search(f, f4), second + 1);
    EXPECT_EQ(search(f, f4), static_cast<int64_t>(bytes.size()) - 5);
    EXPECT_EQ(search(f, f4), 0);
}

TEST(ShowstrmSearch, RepeatBeforeAnySearchOnlyRedraws) {
    viewed f("some text\nmore text\n");
    f.v->gotostart();
    const std::string page = memplat::screen_text();
    const int waits = memplat::waits();
    EXPECT_EQ(f.v->repeat_search(), 0);
    EXPECT_EQ(memplat::screen_text(), page);
    EXPECT_EQ(memplat::waits(), waits) << "no prompt, no box";
    // Esc at a prompt is an empty search: F4 then has nothing to repeat.
    EXPECT_EQ(search(f, f3, "text"), 6);
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(f.v->do_search(), 0) << "Esc is not an error";
    EXPECT_EQ(f.probe().search_len(), 0);
    const int after_esc = memplat::waits();
    EXPECT_EQ(f.v->repeat_search(), 0);
    EXPECT_EQ(memplat::waits(), after_esc);
}

// Lines L1 .. L120, "needle" on lines 5 and 100.
std::string two_needles() {
    std::string s;
    for (int i = 1; i <= 120; ++i)
        s += "L" + std::to_string(i) + (i == 5 || i == 100 ? " needle" : "") + "\n";
    return s;
}

TEST(ShowstrmSearch, RepeatAfterThePageMovedAwayBeginsAtThePage) {
    const std::string bytes = two_needles();
    viewed f(bytes);
    f.v->gotostart();
    const int64_t on5 = static_cast<int64_t>(bytes.find("needle")) + 1;
    const int64_t on100 = static_cast<int64_t>(bytes.rfind("needle")) + 1;
    EXPECT_EQ(search(f, f3, "needle"), on5);
    EXPECT_EQ(search(f, f4), on100);
    f.v->gotostart(); // the text found last is off the page now
    EXPECT_EQ(search(f, f4), on5);
    // After a failed search, F4 begins again with the page on the screen,
    // which starts with the line of the text found last.
    EXPECT_EQ(search(f, f4), on100);
    EXPECT_EQ(search(f, f4), 0);
    EXPECT_EQ(search(f, f4), on100);
}

// Attributes of rows 3 .. 25 other than the cells listed (column, row).
void expect_highlight(const std::vector<std::pair<int, int>>& cells) {
    for (int r = 3; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            bool lit = false;
            for (auto& cell : cells) lit |= cell.first == c && cell.second == r;
            ASSERT_EQ(memplat::attr_at(c, r), lit ? 0x87 : 0x07) << c << "," << r;
        }
}

struct highlight_case {
    const char* name;
    std::string bytes;
    const char* text;
    std::string top_row; // the start of the page's first row
    std::vector<std::pair<int, int>> lit;
};

TEST(ShowstrmSearch, TextModeHighlightsTheTextOnThePageOfItsLine) {
    const highlight_case cases[] = {
        {"the page begins with the text's line",
         two_needles(),
         "needle",
         "L5 needle ",
         {{4, 3}, {5, 3}, {6, 3}, {7, 3}, {8, 3}, {9, 3}}},
        {"across the wrap of a display line",
         "start\n" + std::string(77, '-') + "wrapped\n",
         "WRAP",
         "---",
         {{78, 3}, {79, 3}, {80, 3}, {1, 4}}},
        {"ending with the file's last byte",
         "ab\nlast needle",
         "needle",
         "last needle",
         {{6, 3}, {7, 3}, {8, 3}, {9, 3}, {10, 3}, {11, 3}}},
    };
    for (const highlight_case& k : cases) {
        SCOPED_TRACE(k.name);
        memplat::reset();
        viewed f(k.bytes);
        f.v->gotostart();
        const int64_t at = search(f, f2, k.text);
        EXPECT_EQ(memplat::row_text(3).substr(0, k.top_row.size()), k.top_row);
        expect_highlight(k.lit);
        // The status line's byte is the first of the page, the line's start.
        const int64_t top = static_cast<int64_t>(k.bytes.rfind('\n', at - 1) + 1) + 1;
        EXPECT_EQ(f.probe().top_pos(), top);
        // A later redraw drops the highlight.
        f.v->refreshscreen();
        expect_highlight({});
    }
}

TEST(ShowstrmSearch, HexModeBeginsThePageWithTheTextAndHighlightsItsCharacters) {
    const std::string bytes = two_needles();
    viewed f(bytes);
    f.v->gotostart();
    f.v->hexmode();
    const int64_t on5 = static_cast<int64_t>(bytes.find("needle")) + 1;
    EXPECT_EQ(search(f, f3, "needle"), on5);
    char label[8];
    std::snprintf(label, sizeof label, "%06llx", static_cast<unsigned long long>(on5));
    EXPECT_EQ(memplat::row_text(3).substr(1, 6), label);
    EXPECT_EQ(memplat::row_text(3).substr(62, 6), "needle");
    expect_highlight({{63, 3}, {64, 3}, {65, 3}, {66, 3}, {67, 3}, {68, 3}});
    EXPECT_EQ(search(f, f4), static_cast<int64_t>(bytes.rfind("needle")) + 1);
    EXPECT_EQ(memplat::row_text(3).substr(62, 6), "needle");
    EXPECT_TRUE(f.probe().view_flags() & showstrm::hex_mode);
}

TEST(ShowstrmSearch, NotFoundWaitEndsWithALeftClick) {
    viewed f("nothing here");
    dos::mouse_regs r;
    r.ax = 0;
    dos::int33(r);
    f.v->use_mouse();
    f.v->gotostart();
    memplat::push_text("zz");
    memplat::push_key(dos::K_ENTER);
    memplat::push_mouse(0, true, 40, 13);
    EXPECT_EQ(f.v->do_search(), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
    EXPECT_FALSE(dos::_bios_keybrd(0x11)) << "the click leaves no key behind";
}

// Esc while a search runs through a sparse 64 GB file stops it once its
// progress shows: no box, the page, its status row and the search state
// (text, where F4 goes on from) as they were before the command.
TEST(ShowstrmSearch, EscStopsASearchMidScanAndLeavesEverythingAsItWas) {
    temp_file big("");
    ASSERT_EQ(::truncate(big.path().c_str(), int64_t{64} << 30), 0);
    int h = -1;
    ASSERT_EQ(dos::_dos_open(big.path().c_str(), dos::O_READ, &h), 0);
    std::unique_ptr<showstrm> v = make_viewer(3);
    v->index_in_background(true);
    v->open(big.path().c_str(), h);
    showstrm_probe p{*v};
    v->gotostart();
    p.set_search("zz", 1);
    memplat::jobs_take_keys(true);
    for (command cmd : {f3, f4}) {
        SCOPED_TRACE(cmd == f3 ? "F3" : "F4");
        drop_waiting_keys();
        const std::string page = memplat::screen_text();
        if (cmd == f3) {
            memplat::push_text("abc");
            memplat::push_key(dos::K_ENTER);
        }
        memplat::push_pause(viewer::job_meter::show_after_ms);
        bool progress = false;
        memplat::push_check(
            [&] { progress = memplat::row_text(2).find(" searching ") != std::string::npos; });
        memplat::push_key(dos::K_ESC);
        EXPECT_EQ((v.get()->*cmd)(), 0);
        EXPECT_EQ(memplat::script_left(), 0u);
        EXPECT_TRUE(progress) << "the job's progress showed on the status row";
        EXPECT_EQ(memplat::screen_text(), page) << "no box; the page and its status row";
        EXPECT_EQ(std::string(p.search_text()), "zz");
        EXPECT_EQ(p.search_len(), 2);
        EXPECT_EQ(p.search_from(), 1);
        EXPECT_EQ(p.top_pos(), 1);
        EXPECT_EQ(dos::_bios_keybrd(0x11), 0u) << "Esc was taken by the search";
    }
    v.reset();
    dos::close(h);
}

// A search that ran long enough to show its progress, and found nothing:
// its end takes the progress away, so that the not-found box stands over
// the status row as it was before the search.
TEST(ShowstrmSearch, TheStatusRowIsBackWhenTheSearchEnds) {
    temp_file big("");
    ASSERT_EQ(::truncate(big.path().c_str(), int64_t{1} << 30), 0);
    int h = -1;
    ASSERT_EQ(dos::_dos_open(big.path().c_str(), dos::O_READ, &h), 0);
    std::unique_ptr<showstrm> v = make_viewer(3);
    v->open(big.path().c_str(), h);
    v->gotostart();
    const std::string status = memplat::row_text(2);
    memplat::jobs_take_keys(true);
    memplat::push_text("abc");
    memplat::push_key(dos::K_ENTER);
    memplat::push_pause(viewer::job_meter::show_after_ms);
    bool progress = false;
    memplat::push_check(
        [&] { progress = memplat::row_text(2).find(" searching ") != std::string::npos; });
    // Once the box is up: the status row under it, then Esc closes it.
    std::string under_box;
    memplat::on_idle([&] {
        if (memplat::row_text(13).find("Text Not Found!") == std::string::npos) return;
        under_box = memplat::row_text(2);
        memplat::push_key(dos::K_ESC);
    });
    EXPECT_EQ(v->do_search(), 0);
    EXPECT_TRUE(progress) << "the search showed its progress";
    EXPECT_EQ(under_box, status);
    v.reset();
    dos::close(h);
}

// The whole program: the box closes with Esc and the program goes on.
TEST(ShowstrmSearch, EscAfterTheNotFoundBoxGoesOn) {
    temp_file file("alpha\nbeta\n", "words.txt");
    for (uint16_t cmd : {dos::K_F2, dos::K_F3}) {
        memplat::reset();
        std::string page;
        memplat::push_check([&] { page = memplat::screen_text(); });
        memplat::push_key(cmd);
        memplat::push_text("gamma");
        memplat::push_key(dos::K_ENTER);
        memplat::push_check(
            [] { EXPECT_NE(memplat::row_text(13).find("Text Not Found!"), std::string::npos); });
        memplat::push_key(dos::K_ESC);
        bool went_on = false;
        memplat::push_check([&] {
            went_on = true;
            EXPECT_EQ(memplat::screen_text(), page);
        });
        memplat::push_key(dos::K_ESC); // quits
        EXPECT_EQ(qob_run::run({file.path()}), 0);
        EXPECT_TRUE(went_on);
    }
}

// Offsets (from 0) that grep reports for `text` in the file, hits not
// overlapping, in the C locale so that only ASCII letters fold.
std::vector<int64_t> grep_offsets(const std::string& path, const std::string& text, bool any_case) {
    std::string cmd = std::string("LC_ALL=C grep -a -b -o -F ") + (any_case ? "-i " : "") + "-e '" +
                      text + "' '" + path + "'";
    std::vector<int64_t> offsets;
    FILE* out = popen(cmd.c_str(), "r");
    if (!out) return offsets;
    char line[256];
    while (std::fgets(line, sizeof line, out)) offsets.push_back(std::atoll(line));
    pclose(out);
    return offsets;
}

TEST(ShowstrmSearch, SuccessiveHitsAgreeWithGrep) {
    std::mt19937 rng(5);
    // Hay, and now and then a word that holds a text or a part of one.
    const char* hay[] = {"hay ", "stack", "\xe9t\xe9", "\t", " ", "\n", "e", "straw\r\n"};
    const char* rare[] = {"needle", "NEEDLE", "NeEdLe", "need", "le", "ne", "le ne"};
    std::string bytes = "#";
    while (bytes.size() < 3000000)
        bytes += rng() % 300 ? hay[rng() % (sizeof hay / sizeof *hay)]
                             : rare[rng() % (sizeof rare / sizeof *rare)];
    memplat::reset();
    viewed f(bytes);
    f.v->gotostart();
    for (const char* text : {"needle", "le ne", "ee"}) {
        for (bool any_case : {false, true}) {
            SCOPED_TRACE(std::string(text) + (any_case ? " any case" : " exact"));
            std::vector<int64_t> want;
            for (int64_t at : grep_offsets(f.file.path(), text, any_case))
                if (at >= 1) want.push_back(at + 1); // F3 begins with byte 2
            ASSERT_GT(want.size(), 100u);
            f.v->gotostart();
            std::vector<int64_t> hits;
            for (int64_t at = search(f, any_case ? f2 : f3, text); at != 0; at = search(f, f4))
                hits.push_back(at);
            EXPECT_EQ(hits, want);
        }
    }
}

} // namespace

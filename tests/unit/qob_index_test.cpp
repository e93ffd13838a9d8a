// The whole program while the index of a large file is built in the
// background, the pass held after its first part on purpose: every key
// works at once within what is indexed, commands that need more wait and
// give up on Esc, and the program ends at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "qob_run.h"
#include "showstrm_probe.h"
#include "text/index_pass_hook.h"

namespace {

using engine::index_pass_hook;

// 3000 numbered lines, then NUL bytes up to 64 MB (a sparse file: no disk).
class large_file {
  public:
    large_file() : f(text()) {
        if (::truncate(f.path().c_str(), length) != 0) std::abort();
    }
    static std::string text() {
        std::string s;
        for (int i = 1; i <= 3000; ++i) s += "line " + std::to_string(i) + "\n";
        return s;
    }
    static constexpr int64_t length = int64_t{64} << 20;
    // Lines: one per LF, then the NULs wrap every 80 columns.
    static int64_t total() {
        const int64_t nuls = length - static_cast<int64_t>(text().size());
        return 3000 + nuls / 80 + 1;
    }
    temp_file f;
};

// The pass held after its first part (4 MB of the 64), for every test here.
class QobIndex : public ::testing::Test {
  protected:
    void SetUp() override {
        memplat::reset();
        hook = std::make_unique<index_pass_hook>(1);
        // Once the first part is joined, the program knows its lines.
        memplat::push_check([h = hook.get()] {
            while (h->parts_joined() < 1) ::usleep(1000);
        });
    }
    // The program on `path`, its index passes on the hook.
    int run(const std::string& path) { return qob_run::run({path}, hook.get()); }
    std::unique_ptr<index_pass_hook> hook;
    large_file big;
};

std::string top_row() {
    return memplat::row_text(3).substr(0, 10);
}

bool loading() {
    return memplat::row_text(2).find("loading ") != std::string::npos;
}

TEST_F(QobIndex, MovesWithinTheIndexedPartActAtOnce) {
    struct step {
        std::vector<uint16_t> keys;
        const char* top;
        const char* status; // on the status line
    };
    const step steps[] = {
        {{dos::K_DOWN}, "line 2    ", "Line 2 "},
        {{dos::K_UP}, "line 1    ", "Line 1 "},
        {{dos::K_PGDN}, "line 24   ", "Line 24 "},
        {{dos::K_PGDN}, "line 47   ", "Line 47 "},
        {{dos::K_PGUP}, "line 24   ", "Line 24 "},
        {{dos::K_HOME}, "line 1    ", "Line 1 "},
        {{dos::K_F5}, " 000001  6", "Line N/A"},
        {{dos::K_F5}, "line 1    ", "Line 1 "},
        // Go to byte 21000, inside "line 2211", which begins at byte 20994.
        {{dos::K_F6, '2', '1', '0', '0', '0', dos::K_ENTER}, "211       ", "Line 2211 "},
        {{dos::K_F7, '5', '0', '0', dos::K_ENTER}, "line 500  ", "Line 500 "},
    };
    for (const step& s : steps) {
        for (uint16_t k : s.keys) memplat::push_key(k < 0x100 ? dos::key_for_ascii(char(k)) : k);
        memplat::push_check([&s, h = hook.get()] {
            EXPECT_EQ(top_row(), s.top) << s.status;
            EXPECT_NE(memplat::row_text(2).find(s.status), std::string::npos)
                << memplat::row_text(2);
            EXPECT_NE(memplat::row_text(2).find("loading  6%"), std::string::npos)
                << "the pass is still held: " << memplat::row_text(2);
            EXPECT_FALSE(h->finished());
        });
    }
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run(big.f.path()), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
}

// The status line shows the progress in place of the total, "loading"
// standing out as it did on the loading row.
TEST_F(QobIndex, StatusLineShowsTheProgress) {
    memplat::push_key(dos::key_for_ascii('q')); // no command: the loop looks at the pass
    memplat::push_check([] {
        const std::string row = memplat::row_text(2);
        const size_t at = row.find("loading  6%");
        ASSERT_NE(at, std::string::npos) << row;
        EXPECT_NE(row.find("=67108864"), std::string::npos) << "the length stands whole: " << row;
        for (int c = 0; c < 11; ++c)
            EXPECT_EQ(memplat::attr_at(static_cast<int>(at) + 1 + c, 2), c < 7 ? 0xF0 : 0x3F) << c;
    });
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run(big.f.path()), 0);
}

// End and F7 past the indexed lines wait for the pass, showing the
// progress; Esc gives the wait up and the page stays.
TEST_F(QobIndex, EscGivesUpAWaitAndThePageStays) {
    const std::vector<std::vector<uint16_t>> waiting = {
        {dos::K_END}, {dos::K_F7, '9', '0', '0', '0', '0', '0', dos::K_ENTER}};
    auto screen = std::make_shared<std::string>();
    memplat::push_key(dos::K_PGDN);
    memplat::push_check([screen] { *screen = memplat::screen_text(); });
    for (const auto& keys : waiting) {
        for (uint16_t k : keys) memplat::push_key(k < 0x100 ? dos::key_for_ascii(char(k)) : k);
        memplat::push_check([] { // the command waits: the pass is held
            EXPECT_TRUE(loading()) << memplat::row_text(2);
            EXPECT_EQ(top_row(), "line 24   ");
        });
        memplat::push_key(dos::key_for_ascii('x')); // taken by the wait, nothing more
        memplat::push_key(dos::K_ESC);
        memplat::push_check([screen] { EXPECT_EQ(memplat::screen_text(), *screen); });
    }
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run(big.f.path()), 0);
    EXPECT_EQ(memplat::script_left(), 0u) << "each Esc gave a wait up, the last one quit";
}

// A page beyond the indexed bytes (F6 there, a new width, the moves on from
// it) is drawn at once, its line "?"; the moves back wait for the pass to
// reach the page (Esc: the page stays). Once it has, the line is filled in
// with no key, and the moves back go by it.
TEST_F(QobIndex, PagesBeyondTheIndexAreDrawnAtOnce) {
    const int64_t text_bytes = static_cast<int64_t>(large_file::text().size());
    // The NULs wrap at the width: the line that holds byte b.
    auto line_of = [=](int64_t b, int width) { return 3001 + (b - text_bytes - 1) / width; };
    auto says = [](const std::string& text) {
        return memplat::row_text(2).find(text) != std::string::npos;
    };
    struct step {
        std::vector<uint16_t> keys;
        int cols, rows; // a resize first, when cols > 0
        int64_t byte;   // the page's first byte after it
    };
    const step steps[] = {
        {{dos::K_F6, '6', '0', '0', '0', '0', '0', '0', '0', dos::K_ENTER}, 0, 0, 60000000},
        {{dos::K_PGDN}, 0, 0, 60000000 + 23 * 80},
        {{dos::K_DOWN}, 0, 0, 60000000 + 24 * 80},
        {{}, 120, 40, 60000000 + 24 * 80},
        {{dos::K_PGDN}, 0, 0, 60000000 + 24 * 80 + 38 * 120},
    };
    for (const step& s : steps) {
        if (s.cols > 0) memplat::push_resize(s.cols, s.rows);
        for (uint16_t k : s.keys) memplat::push_key(k < 0x100 ? dos::key_for_ascii(char(k)) : k);
        memplat::push_check([&s, &says, h = hook.get()] {
            EXPECT_TRUE(says("Byte " + std::to_string(s.byte) + " ")) << memplat::row_text(2);
            EXPECT_TRUE(says("Line ? ")) << memplat::row_text(2);
            EXPECT_TRUE(loading()) << "the pass is still held: " << memplat::row_text(2);
            EXPECT_FALSE(h->finished());
        });
    }
    const int64_t top = steps[4].byte;
    auto screen = std::make_shared<std::string>();
    memplat::push_check([screen] { *screen = memplat::screen_text(); });
    memplat::push_key(dos::K_PGUP);
    memplat::push_check([] { EXPECT_TRUE(loading()) << "PgUp waits for the line"; });
    memplat::push_key(dos::K_ESC);
    memplat::push_check([screen] { EXPECT_EQ(memplat::screen_text(), *screen); });
    memplat::push_check([h = hook.get()] {
        h->release();
        while (!h->finished()) ::usleep(1000);
    });
    memplat::push_key(dos::key_for_ascii('q')); // no command: the loop waits again
    memplat::push_check([=] {
        EXPECT_TRUE(says("Line " + std::to_string(line_of(top, 120)) + " "))
            << memplat::row_text(2);
    });
    memplat::push_key(dos::K_PGUP);
    memplat::push_check([=] {
        EXPECT_TRUE(says("Line " + std::to_string(line_of(top, 120) - 38) + " "))
            << memplat::row_text(2);
    });
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run(big.f.path()), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
}

// End waits until the pass has ended, then shows the last page and the
// totals.
TEST_F(QobIndex, EndWaitsForThePassToEnd) {
    memplat::push_key(dos::K_END);
    memplat::push_check([h = hook.get()] {
        h->release();
        while (!h->finished()) ::usleep(1000);
    });
    memplat::push_key(dos::key_for_ascii('q')); // wakes the wait, which then finds the pass done
    memplat::push_check([] {
        EXPECT_NE(memplat::row_text(1).find("END OF FILE"), std::string::npos);
        EXPECT_NE(memplat::row_text(2).find("=" + std::to_string(large_file::total()) + " "),
                  std::string::npos)
            << memplat::row_text(2);
        EXPECT_NE(memplat::row_text(2).find("Line " + std::to_string(large_file::total() - 21)),
                  std::string::npos)
            << memplat::row_text(2);
    });
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run(big.f.path()), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
}

// Every key that quits ends the program while the pass is held: nothing
// waits for it, and the terminal is put back.
TEST_F(QobIndex, QuitKeysEndTheProgramDuringThePass) {
    const uint16_t quits[] = {dos::K_ESC, dos::key_for_ascii('e'), dos::alt_key_for_ascii('e')};
    for (uint16_t quit : quits) {
        if (quit != dos::K_ESC) SetUp();
        memplat::push_check([] { EXPECT_TRUE(loading()) << memplat::row_text(2); });
        memplat::push_key(quit);
        EXPECT_EQ(run(big.f.path()), 0) << std::hex << quit;
        EXPECT_EQ(memplat::script_left(), 0u);
        EXPECT_EQ(memplat::row_text(1), std::string(80, ' ')) << "the screen is cleared";
        EXPECT_EQ(memplat::screen().cursor_kind, dos::_NORMALCURSOR);
    }
}

// The pass goes on behind a pop-up: its totals reach the status line while
// the Options menu is still open.
TEST_F(QobIndex, TotalsAppearWhileAMenuIsOpen) {
    memplat::push_key(dos::key_for_ascii('o'));
    memplat::push_check([h = hook.get()] {
        EXPECT_TRUE(loading()) << memplat::row_text(2);
        h->release();
        while (!h->finished()) ::usleep(1000);
    });
    memplat::push_key(dos::K_DOWN); // the menu's bar moves; the menu stays
    memplat::push_check([] {
        EXPECT_NE(memplat::row_text(2).find("=" + std::to_string(large_file::total()) + " "),
                  std::string::npos)
            << memplat::row_text(2);
        EXPECT_NE(memplat::screen_text().find("Help              f1"), std::string::npos)
            << "the menu is still open:\n"
            << memplat::screen_text();
    });
    memplat::push_key(dos::K_ESC); // closes the menu
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run(big.f.path()), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
}

} // namespace

// Blocks, the ERROR box and the screen mode in the whole program: F8 to F12
// through the main loop, and the key that closes an ERROR box taken as the
// next command.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "scratch_dir.h"
#include "platform/critical.h"
#include "qob_run.h"
#include "showstrm_probe.h"

namespace {

using namespace dos;
using testing_files::scratch_dir;

using qob_run::run;

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string numbered_lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\n";
    return s;
}

std::string top_line() {
    const std::string row = memplat::row_text(3);
    return row.substr(0, row.find_last_not_of(' ') + 1);
}

// Output files are named from a scratch folder.
class QobBlock : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
        ASSERT_EQ(::chdir(d.path().c_str()), 0);
    }
    void TearDown() override { EXPECT_EQ(::chdir(cwd), 0); }
    scratch_dir d;
    char cwd[4096];
};

TEST_F(QobBlock, MarkThenWriteAndPrint) {
    temp_file f("first line\r\n\tsecond\r\nthird\r\n");
    memplat::reset();
    memplat::push_keys({K_F8, K_RIGHT, K_RIGHT, K_ENTER, K_DOWN, K_ENTER, K_F11});
    memplat::push_text("out.txt");
    memplat::push_keys({K_ENTER, K_F8, K_DOWN});
    // From the s of "\tsecond" (column 9) to the r of third.
    for (int i = 0; i < 8; ++i) memplat::push_key(K_RIGHT);
    memplat::push_keys({K_ENTER, K_DOWN, K_LEFT, K_LEFT, K_LEFT, K_LEFT, K_LEFT, K_ENTER, K_F10});
    memplat::push_check(
        [] { EXPECT_EQ(memplat::attr_at(9, 4), 0x7F) << "painted until the next redraw"; });
    memplat::push_key(K_ESC);
    EXPECT_EQ(run({f.path()}), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
    // Row 4 column 3 is inside the TAB, byte 13.
    EXPECT_EQ(contents(d / "out.txt"), "rst line\r\n\t");
    EXPECT_EQ(memplat::printed(), "second\r\nthir\n");
}

// The ERROR box's key is the next command even after a command that drops
// the keys typed while it ran; the keys typed behind it are dropped.
TEST_F(QobBlock, TheKeyThatClosesTheErrorBoxIsTheNextCommand) {
    struct fault_case {
        const char* name;
        const char* output; // F11's file name
        unsigned op;        // the device fault armed for it (0: none)
        int err;
        const char* message;
        int disk_error;
    };
    using dos::fault_seam::on_open;
    using dos::fault_seam::on_write;
    const fault_case cases[] = {
        {"drive A has no disk", "A:out.txt", 0, 0, " Drive not ready.", 1},
        {"a write fault", "out.txt", on_write, EIO, " Write fault.", 1},
        {"a write-protected disk", "out.txt", on_open, EROFS, "Disk write protected.", 1},
    };
    temp_file f(numbered_lines(100));
    for (const fault_case& k : cases) {
        SCOPED_TRACE(k.name);
        memplat::reset();
        memplat::push_keys({K_F8, K_ENTER, K_ENTER, K_F11});
        for (int i = 0; i < 30; ++i) memplat::push_key(K_BACKSPACE);
        memplat::push_text(k.output);
        if (k.op)
            memplat::push_check([&] {
                memplat::fail_next(static_cast<fault_seam::op>(k.op), fault_seam::any_handle,
                                   k.err);
            });
        memplat::push_key(K_ENTER);
        std::string box;
        memplat::push_check([&] { box = memplat::row_text(11).substr(9, 25); });
        memplat::push_typeahead({K_END, K_DOWN});
        memplat::push_check([&] {
            EXPECT_EQ(top_line(), "line 80") << "End, and not the Down behind it";
            EXPECT_EQ(memplat::row_text(12).find("block"), std::string::npos)
                << "the ERROR box told it: no second box";
        });
        memplat::push_key(K_ESC);
        const dos::reported<int> ran = dos::reporting([&] { return run({f.path()}); });
        EXPECT_EQ(ran.value, 0);
        EXPECT_EQ(box, "\xB3" + std::string(k.message) +
                           std::string(23 - std::strlen(k.message), ' ') + "\xB3");
        EXPECT_EQ(ran.fault.disk ? 1 : 0, k.disk_error);
        EXPECT_EQ(memplat::script_left(), 0u);
    }
}

// The kept key is kept once: the commands after it drop the keys typed
// while they ran, as ever.
TEST_F(QobBlock, AKeptKeyLastsOneCommand) {
    temp_file f(numbered_lines(100));
    memplat::reset();
    memplat::push_keys({K_F8, K_ENTER, K_ENTER, K_F11});
    memplat::push_text("A:out.txt");
    memplat::push_key(K_ENTER);
    memplat::push_key(K_PGDN);                 // closes the box, then pages down
    memplat::push_typeahead({K_PGDN, K_PGDN}); // one more page; the second is dropped
    memplat::push_check([] { EXPECT_EQ(top_line(), "line 47"); });
    memplat::push_key(K_ESC);
    EXPECT_EQ(run({f.path()}), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
}

// The Drive menu's A: has no disk: the ERROR box, no picker, and the key
// that closed the box is the next command.
TEST_F(QobBlock, DriveWithoutADiskShowsTheErrorBoxOnly) {
    temp_file f(numbered_lines(100));
    memplat::reset();
    memplat::push_keys({key_for_ascii('d'), K_UP, K_UP, K_ENTER});
    std::string box;
    memplat::push_check([&] { box = memplat::row_text(11).substr(9, 25); });
    memplat::push_key(K_END);
    memplat::push_check([] { EXPECT_EQ(top_line(), "line 80"); });
    memplat::push_key(K_ESC);
    EXPECT_EQ(run({f.path()}), 0);
    EXPECT_EQ(box, "\xB3 Drive not ready." + std::string(6, ' ') + "\xB3");
    EXPECT_EQ(memplat::script_left(), 0u);
}

// A disk error shown by another command (a block written to A:) does not
// keep the Drive menu's C: from opening the picker.
TEST_F(QobBlock, AnEarlierDiskErrorIsNotTheDrivesOwn) {
    temp_file f(numbered_lines(100));
    memplat::reset();
    memplat::push_keys({K_F8, K_ENTER, K_ENTER, K_F11});
    memplat::push_text("A:out.txt");
    memplat::push_keys({K_ENTER, K_SPACE});            // Space closes the ERROR box
    memplat::push_keys({key_for_ascii('d'), K_ENTER}); // C:, the bar's first place
    bool picker = false;
    memplat::push_check(
        [&] { picker = memplat::screen_text().find(d.path()) != std::string::npos; });
    memplat::push_keys({K_ESC, K_ESC});
    EXPECT_EQ(run({f.path()}), 0);
    EXPECT_TRUE(picker) << "the picker lists the current folder";
    EXPECT_EQ(memplat::script_left(), 0u);
}

// F12: the PC's 80x25 screen from the whole window, and the whole window
// again, the page keeping its top line both ways.
TEST_F(QobBlock, F12SwitchesRowsAndBack) {
    struct mode_case {
        const char* name;
        bool colours;
        int window_rows;
        int start_mode, short_mode, back_mode;
    };
    const mode_case cases[] = {
        {"50 rows", true, 50, C80, C80X25, C80},
        {"43 rows", true, 43, C80, C80X25, C80},
        {"30 rows", true, 30, C80, C80X25, C80},
        {"a monochrome start goes to the 80x25 colour screen", false, 50, MONO, C80X25, C80},
    };
    temp_file f(numbered_lines(100));
    for (const mode_case& k : cases) {
        SCOPED_TRACE(k.name);
        memplat::config c;
        c.colors = k.colours;
        c.window_rows = k.window_rows;
        memplat::reset(c);
        auto whole_window = [&](int mode) {
            return [&k, mode] {
                EXPECT_EQ(memplat::screen().mode, mode);
                EXPECT_EQ(memplat::screen().rows, k.window_rows);
                EXPECT_EQ(top_line(), "line 2") << "the page keeps its top line";
                const int last = k.window_rows;
                EXPECT_EQ(memplat::row_text(last).substr(0, 8),
                          ("line " + std::to_string(last - 1) + "   ").substr(0, 8));
                EXPECT_EQ(memplat::row_text(1).substr(0, 12), " Files Drive");
                EXPECT_NE(memplat::row_text(2).find("Total Lines=101"), std::string::npos);
                EXPECT_EQ(memplat::screen().cursor_kind, _NOCURSOR);
            };
        };
        memplat::push_key(K_DOWN);
        memplat::push_check(whole_window(k.start_mode));
        memplat::push_key(K_F12);
        memplat::push_check([&] {
            EXPECT_EQ(memplat::screen().mode, k.short_mode);
            EXPECT_EQ(memplat::screen().rows, 25);
            EXPECT_EQ(top_line(), "line 2");
            EXPECT_EQ(memplat::row_text(25).substr(0, 8), "line 24 ");
        });
        memplat::push_key(K_F12);
        memplat::push_check(whole_window(k.back_mode));
        memplat::push_key(K_ESC);
        EXPECT_EQ(run({f.path()}), 0);
        EXPECT_EQ(memplat::script_left(), 0u);
    }
}

} // namespace

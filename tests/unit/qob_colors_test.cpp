// Colors and the configuration file through the whole program: each menu
// line rotates its colour and shows it, the record is read at start-up and
// written back at the end, whatever the file held, and an early end or an
// unusable place writes nothing.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "qob_run.h"
#include "scratch_dir.h"
#include "screen_check.h"
#include "shell/qob.h"
#include "shell/shell_texts.h"
#include "showstrm_probe.h"

namespace {

using namespace testscreen;
using record = std::array<unsigned char, 7>;
using testing_files::file_bytes;

// topbanner, botbanner, text, help, key, border, scrollbar
const record colour_defaults = {0x3E, 0x3F, 0x07, 0x3E, 0x04, 0x34, 0x1E};

using qob_run::run;

std::string config_path() {
    const char* p = std::getenv("QOB_CONFIG");
    return p ? p : "";
}

std::string bytes_of(const record& r) {
    return std::string(reinterpret_cast<const char*>(r.data()), r.size());
}

// Wide lines, so that the text runs under the menu too.
std::string wide_text() {
    std::string t;
    for (int i = 0; i < 40; ++i) t += std::string(79, static_cast<char>('a' + i % 26)) + "\n";
    return t;
}

// Opens the Colors menu and chooses `item` `times` times (the bar stays on
// it), leaving the menu open.
void choose(int item, int times = 1) {
    memplat::push_key(dos::key_for_ascii('c'));
    for (int k = 0; k < 14 - item; ++k) memplat::push_key(dos::K_UP);
    for (int k = 0; k < times; ++k) memplat::push_key(dos::K_ENTER);
}

std::string color_item(int item) {
    return std::string(shell::color_menu + (item - 1) * 28, 28);
}

// Columns 22-51, rows 3-18; the bar on `bar`.
void expect_colors_menu(int bar, int box, int bar_attr, int border) {
    expect_cells(22, 3, std::string(1, TL), border);
    expect_cells(51, 18, std::string(1, BR), border);
    for (int item = 1; item <= 14; ++item)
        expect_cells(23, 3 + item, color_item(item), item == bar ? bar_attr : box);
}

TEST(QobColors, FirstOpeningOnExitAndThePageAsItWas) {
    temp_file f(wide_text());
    memplat::reset();
    std::vector<dos::cell> page;
    memplat::push_check([&] { page = snapshot(); });
    memplat::push_key(dos::key_for_ascii('C'));
    memplat::push_check([] { expect_colors_menu(14, 0x3E, 0x1E, 0x34); });
    memplat::push_key(dos::K_ENTER);
    memplat::push_check([&] { EXPECT_EQ(first_difference(snapshot(), page), ""); });
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run({f.path()}), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
    EXPECT_EQ(file_bytes(config_path()), bytes_of(colour_defaults)) << "written at the end";
}

// Each line rotates its byte, the screen shows the new colour at once, and
// the menu comes back on the same line until it is left.
TEST(QobColors, EachLineRotatesItsColourAndShowsIt) {
    temp_file f(wide_text());
    struct line {
        int item;
        int byte;
        unsigned char now;
        std::function<void()> shown; // checked once the menu is left
    };
    const std::vector<line> lines = {
        {1, 0, 0x3F, [] { EXPECT_EQ(memplat::attr_at(1, 1), 0x3F); }},
        {2, 0, 0x4E,
         [] {
             EXPECT_EQ(memplat::attr_at(1, 1), 0x4E);
             EXPECT_EQ(memplat::attr_at(2, 1), 0x44) << "the hot keys take the new background";
         }},
        {3, 4, 0x05, [] { EXPECT_EQ(memplat::attr_at(2, 1), 0x35); }},
        {4, 1, 0x30, [] { EXPECT_EQ(memplat::attr_at(1, 2), 0x30); }},
        {5, 1, 0x4F, [] { EXPECT_EQ(memplat::attr_at(1, 2), 0x4F); }},
        {6, 2, 0x08,
         [] {
             for (int col : {1, 22, 40, 51, 79}) EXPECT_EQ(memplat::attr_at(col, 10), 0x08) << col;
         }},
        {7, 2, 0x17, [] { EXPECT_EQ(memplat::attr_at(30, 5), 0x17); }},
        {8, 3, 0x3F, nullptr},
        {9, 3, 0x4E, nullptr},
        {10, 5, 0x35, nullptr},
        {11, 5, 0x44, nullptr},
        {12, 6, 0x1F, nullptr},
        {13, 6, 0x2E, nullptr},
    };
    for (const line& l : lines) {
        SCOPED_TRACE(l.item);
        memplat::reset();
        record expected = colour_defaults;
        expected[static_cast<size_t>(l.byte)] = l.now;
        choose(l.item);
        memplat::push_check(
            [&] { expect_colors_menu(l.item, expected[3], expected[6], expected[5]); });
        memplat::push_key(dos::K_ESC);
        if (l.shown) memplat::push_check(l.shown);
        memplat::push_key(dos::K_ESC);
        EXPECT_EQ(run({f.path()}), 0);
        EXPECT_EQ(memplat::script_left(), 0u);
        EXPECT_EQ(file_bytes(config_path()), bytes_of(expected));
    }
}

// Text in the colour of its background vanishes; one more step brings it back.
TEST(QobColors, TextThatVanishesComesBack) {
    temp_file f(wide_text());
    memplat::reset();
    choose(6, 9); // 0x07 -> 0x08 ... 0x0F -> 0x00
    memplat::push_key(dos::K_ESC);
    memplat::push_check([] { EXPECT_EQ(memplat::attr_at(30, 10), 0x00); });
    // The menu opens on the line chosen last.
    memplat::push_keys({dos::key_for_ascii('c'), dos::K_ENTER, dos::K_ESC});
    memplat::push_check([] { EXPECT_EQ(memplat::attr_at(30, 10), 0x01); });
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run({f.path()}), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
}

// Clicks: on "Colors" it opens, on a line it chooses, outside it closes.
TEST(QobColors, ByMouse) {
    temp_file f(wide_text());
    memplat::reset();
    memplat::push_click(23, 1);
    memplat::push_check([] { expect_colors_menu(14, 0x3E, 0x1E, 0x34); });
    memplat::push_click(30, 4); // line 1
    memplat::push_check([] {
        expect_colors_menu(1, 0x3E, 0x1E, 0x34);
        EXPECT_EQ(memplat::attr_at(1, 1), 0x3F);
    });
    memplat::push_click(70, 10);
    memplat::push_check([] { EXPECT_EQ(memplat::char_at(22, 3), 'a'); });
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run({f.path()}), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
}

// What a colour start wrote, a monochrome start reads unchanged, and writes
// back unchanged.
TEST(QobColors, KeptBetweenRunsAndModes) {
    temp_file f("text\n");
    testing_files::scratch_dir dir;
    const std::string path = dir / "kept.cfg";
    memplat::reset();
    ::setenv("QOB_CONFIG", path.c_str(), 1);
    choose(1, 2);
    memplat::push_keys({dos::K_ESC, dos::K_ESC});
    EXPECT_EQ(run({f.path()}), 0);
    record changed = colour_defaults;
    changed[0] = 0x30;
    EXPECT_EQ(file_bytes(path), bytes_of(changed));

    memplat::config mono;
    mono.colors = false;
    memplat::reset(mono);
    ::setenv("QOB_CONFIG", path.c_str(), 1);
    memplat::push_check([] {
        EXPECT_EQ(dos::screen().mode, dos::MONO);
        EXPECT_EQ(memplat::attr_at(1, 1), 0x30);
        EXPECT_EQ(memplat::attr_at(1, 2), 0x3F);
    });
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run({f.path()}), 0);
    EXPECT_EQ(file_bytes(path), bytes_of(changed));
}

// A file of any length: the bytes it has replace the defaults, the others
// keep them; the end of the run writes the whole record, which a monochrome
// start reads back unchanged. A file longer than a record is not one: it is
// read, and left as it is.
TEST(QobColors, ConfigFilesOfAnyLength) {
    temp_file f("text\n");
    const std::string content = "\x1F\x2E\x17\x4A\x0C\x2B\x5D" + std::string(93, '\x71');
    for (size_t size : {0u, 3u, 7u, 100u}) {
        SCOPED_TRACE(size);
        testing_files::scratch_dir dir;
        const std::string path = dir.file("qob.cfg", content.substr(0, size));
        record expected = colour_defaults;
        for (size_t k = 0; k < 7 && k < size; ++k)
            expected[k] = static_cast<unsigned char>(content[k]);
        for (bool colours : {true, false}) {
            memplat::config c;
            c.colors = colours;
            memplat::reset(c);
            ::setenv("QOB_CONFIG", path.c_str(), 1);
            memplat::push_check([&] {
                EXPECT_EQ(memplat::attr_at(1, 1), expected[0]);
                EXPECT_EQ(memplat::attr_at(1, 2), expected[1]);
                EXPECT_EQ(memplat::attr_at(1, 3), expected[2]);
            });
            memplat::push_key(dos::key_for_ascii('o'));
            memplat::push_check([&] {
                EXPECT_EQ(memplat::attr_at(14, 3), expected[5]);
                EXPECT_EQ(memplat::attr_at(15, 4), expected[3]);
                // Without colours the bar is drawn so that it stands out
                // from the items, whatever the record says.
                if (colours)
                    EXPECT_EQ(memplat::attr_at(15, 15), expected[6]);
                else
                    EXPECT_TRUE(looks_apart(memplat::attr_at(15, 15), expected[3], true));
            });
            memplat::push_keys({dos::K_ESC, dos::K_ESC});
            EXPECT_EQ(run({f.path()}), 0);
            EXPECT_EQ(file_bytes(path), size > 7 ? content.substr(0, size) : bytes_of(expected))
                << (colours ? "colour" : "mono");
        }
    }
}

// A 100 KB file at the configuration path keeps every byte when colours
// change, and the user is told, on standard error once the screen is gone,
// why they were not saved.
TEST(QobColors, ALongFileIsNeverReplacedAndTheUserIsTold) {
    temp_file f("text\n");
    testing_files::scratch_dir dir;
    std::string big;
    for (int k = 0; big.size() < 100 * 1024; ++k) big += "line " + std::to_string(k) + "\n";
    const std::string path = dir.file("qob.cfg", big);
    memplat::reset();
    ::setenv("QOB_CONFIG", path.c_str(), 1);
    choose(1);
    memplat::push_keys({dos::K_ESC, dos::K_ESC});
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({f.path()}), 0);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(file_bytes(path), big);
    EXPECT_NE(told.find("The colours were not saved in " + path +
                        ". It is not a colour record: it holds more than 7 bytes.\n"),
              std::string::npos)
        << told;
    // Unchanged colours need no saving, and no word.
    memplat::reset();
    ::setenv("QOB_CONFIG", path.c_str(), 1);
    memplat::push_key(dos::K_ESC);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({f.path()}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(file_bytes(path), big);
}

// The usage text and a file that cannot be opened end before the loop and
// write nothing; a place that cannot take the file leaves the defaults and
// the program runs.
TEST(QobColors, EarlyEndsAndUnusablePlaces) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"-?"}, {"/no/such/file"}}) {
        memplat::reset();
        EXPECT_EQ(run(args), args[0] == "-?" ? 0 : 1);
        EXPECT_EQ(file_bytes(config_path()), "<missing>") << args[0];
    }
    temp_file f("text\n");
    testing_files::scratch_dir dir;
    const std::string folder = dir.dir("qob.cfg");
    for (const std::string& place : {folder, dir.file("plain") + "/qob.cfg"}) {
        SCOPED_TRACE(place);
        memplat::reset();
        ::setenv("QOB_CONFIG", place.c_str(), 1);
        choose(1);
        memplat::push_check([] { EXPECT_EQ(memplat::attr_at(1, 1), 0x3F); });
        memplat::push_keys({dos::K_ESC, dos::K_ESC});
        EXPECT_EQ(run({f.path()}), 0);
        EXPECT_EQ(memplat::script_left(), 0u);
    }
    EXPECT_EQ(file_bytes(dir / "plain"), "");
}

} // namespace

namespace {

// The current folder for one test, then the one before.
class in_folder {
  public:
    explicit in_folder(const std::string& dir) {
        char here[4096];
        if (::getcwd(here, sizeof here)) saved_ = here;
        if (::chdir(dir.c_str()) != 0) ADD_FAILURE() << "cannot enter " << dir;
    }
    ~in_folder() {
        if (::chdir(saved_.c_str()) != 0) std::abort();
    }

  private:
    std::string saved_;
};

// Without colours (NO_COLOR, or a terminal that has none), colours saved in
// a colour mode look alike: the highlight bar of every menu, and the marked
// block, stand out all the same, by reverse video or underline. In the
// monochrome start mode, and in the colour mode F12 gives there.
TEST(QobColors, HighlightsStandOutWithoutColours) {
    testing_files::scratch_dir dir, elsewhere;
    dir.file("a.txt", "first line\nsecond line\nthird\n");
    dir.file("b.txt");
    in_folder here(dir.path());
    struct highlight_case {
        const char* name;
        const char* record;          // the colours, as a colour mode saved them
        std::vector<uint16_t> keys;  // until the highlight shows
        int col, lit_row, plain_row; // a cell of the highlight, one beside it
        int lit_col = 0;             // the highlight's column, when not col
    };
    const highlight_case cases[] = {
        {"the Options menu's bar", "\x3E\x3F\x07\x3E\x04\x34\x1E", {'o'}, 15, 15, 4},
        {"the Colors menu's bar", "\x3E\x3F\x07\x3E\x04\x34\x1E", {'c'}, 23, 17, 4},
        // "..", a.txt, b.txt from row 5; the bar on the last.
        {"the Files menu's bar", "\x3E\x3F\x07\x3E\x04\x34\x1E", {'f'}, 3, 7, 5},
        // Underlined text, as the Colors menu makes it in monochrome, which
        // is how the monochrome mode marks a block.
        {"a marked block",
         "\x3E\x3F\x01\x3E\x04\x34\x1E",
         {dos::K_F8, dos::K_RIGHT, dos::K_RIGHT, dos::K_ENTER, dos::K_DOWN, dos::K_ENTER},
         1,
         3,
         3,
         3},
    };
    for (bool colour_mode : {false, true}) {
        for (const highlight_case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (colour_mode ? ", colour mode" : ", monochrome"));
            const std::string cfg = elsewhere.file("qob.cfg", std::string(k.record, 7));
            memplat::config c;
            c.colors = false;
            memplat::reset(c);
            ::setenv("QOB_CONFIG", cfg.c_str(), 1);
            if (colour_mode) memplat::push_key(dos::K_F12);
            for (uint16_t key : k.keys)
                memplat::push_key(key < 0x100 ? dos::key_for_ascii(static_cast<char>(key)) : key);
            bool seen = false;
            memplat::push_check([&] {
                seen = true;
                const bool mono = memplat::screen().monochrome();
                EXPECT_EQ(mono, !colour_mode);
                const uint8_t lit = memplat::attr_at(k.lit_col ? k.lit_col : k.col, k.lit_row);
                const uint8_t plain = memplat::attr_at(k.col, k.plain_row);
                EXPECT_TRUE(looks_apart(lit, plain, mono))
                    << std::hex << int(lit) << " among " << int(plain);
            });
            memplat::push_keys({dos::K_ESC, dos::K_ESC});
            EXPECT_EQ(run({"a.txt"}), 0);
            EXPECT_TRUE(seen);
        }
    }
}

} // namespace

// The directory menu: entry lines, path line, sort order, and the menu on
// the in-memory console over listings filled here.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/console.h"
#include "platform/directory.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "scratch_dir.h"
#include "screen_check.h"
#include "widgets/dir_listing.h"
#include "widgets/dirmenu.h"

namespace {

using namespace testscreen;

// Three different attributes, so a cell drawn as the wrong part of the menu fails the check even
// when its character is right.
constexpr int ITEM = 0x70, BAR = 0x1F, FRAME = 0x74;

// The cases fill this by position, so the order of the members matters. A record given just a name
// is an empty plain file with the archive bit, shown as "3-05-94   2:07p".
struct record {
    std::string name;
    unsigned char attrib = dos::FA_ARCH;
    int64_t size = 0;
    int year = 1994, month = 3, day = 5, hour = 14, minute = 7;
};

void fill(dos::ffblk& f, const record& r) {
    // Zeroing the field first and copying one byte less than its size keeps a terminator behind
    // the longest name; anything longer is cut.
    std::memset(f.ff_name, 0, sizeof f.ff_name);
    std::memcpy(f.ff_name, r.name.data(), std::min(r.name.size(), sizeof f.ff_name - 1));
    f.ff_attrib = r.attrib;
    f.ff_fsize = r.size;
    f.ff_fdate = dos::pack_dos_date(r.year, r.month, r.day);
    f.ff_ftime = dos::pack_dos_time(r.hour, r.minute, 0);
}

std::string formatted(const record& r) {
    dos::ffblk f;
    fill(f, r);
    // The formatted entry is a fixed-width field, so the string is built with an explicit length
    // and trailing blanks take part in the comparison.
    char out[widgets::entry_width];
    widgets::format_dirlist(f, out);
    return std::string(out, sizeof out);
}

// Adds the records as given and sorts nothing. The sort test calls sortmenu() itself; the menu
// tests leave the ordering to dirmenu.
widgets::dir_listing listing_of(const std::vector<record>& records) {
    widgets::dir_listing l;
    for (const record& r : records) {
        dos::ffblk f;
        fill(f, r);
        l.add(f);
    }
    return l;
}

TEST(DirEntry, Layout) {
    const unsigned char D = dos::FA_DIREC, A = dos::FA_ARCH;
    // File names are shown in lower case, directory names as they are. The name has 12 columns: a
    // longer one keeps 11 characters and ends in \xAF, so "A_Long_File_Name.Text" becomes
    // "a_long_file\xAF". The two UTF-8 bytes of an accented letter become one byte, \x82, and so
    // take one column. The size has 11 columns: 99999999999 just fits, while 200000000000 needs 12
    // and is shown divided by 1024, as 195312500K.
    struct {
        record r;
        const char* line; // 46 characters
    } cases[] = {
        {{"README.TXT", A, 1234}, "readme.txt   1234        3-05-94   2:07p    A "},
        {{"EMPTY.DAT", A, 0}, "empty.dat    0           3-05-94   2:07p    A "},
        {{"SUBDIR", D, 4096}, "SUBDIR       <DIR>       3-05-94   2:07p      "},
        {{"My Dir", D, 0}, "My Dir       <DIR>       3-05-94   2:07p      "},
        {{"one", 0, 1, 2024, 12, 31, 13, 0}, "one          1          12-31-24   1:00p      "},
        {{"two", 0, 1, 1994, 1, 1, 12, 30}, "two          1           1-01-94  12:30a      "},
        {{"three", 0, 1, 2003, 7, 9, 0, 5}, "three        1           7-09-03   0:05a      "},
        {{"rhs", 0x07, 5}, "rhs          5           3-05-94   2:07p RHS  "},
        {{"A_Long_File_Name.Text", A, 7}, "a_long_file\xAF 7           3-05-94   2:07p    A "},
        {{"exactly12.ch", A, 7}, "exactly12.ch 7           3-05-94   2:07p    A "},
        {{"R\xc3\xa9sum\xc3\xa9s.txt", A, 7},
         "r\x82sum\x82s.txt  7           3-05-94   2:07p    A "},
        {{"big", A, 99999999999}, "big          99999999999 3-05-94   2:07p    A "},
        {{"huge", A, 200000000000}, "huge         195312500K  3-05-94   2:07p    A "},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.r.name);
        ASSERT_EQ(std::strlen(k.line), 46u);
        EXPECT_EQ(formatted(k.r), k.line);
    }
}

// A path of up to 42 characters is shown whole behind two blanks. From 43 on, just the last
// component follows "/...../ ", and that is cut as well if it is too long: of 40 letters 33 stay,
// plus \xAF, which makes 10 + 34 = 44 columns, the same right limit as 2 + 42.
TEST(DirEntry, PathLine) {
    std::string p42 = "/" + std::string(30, 'a') + "/0123456789"; // 42 characters
    std::string p43 = "/" + std::string(31, 'a') + "/last.Dir.x";
    std::string long_last = "/usr/" + std::string(40, 'b');
    struct {
        std::string path, line;
    } cases[] = {
        {"/", "  /"},
        {"/home/user", "  /home/user"},
        {p42, "  " + p42},
        {p43, "  /...../ last.Dir.x"},
        {long_last, "  /...../ " + std::string(33, 'b') + "\xAF"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.path);
        char out[widgets::entry_width];
        widgets::format_path_line(k.path, out);
        std::string want = k.line;
        // The expected lines are written without trailing blanks; the real line is filled up to
        // the full entry width.
        want.resize(widgets::entry_width, ' ');
        EXPECT_EQ(std::string(out, sizeof out), want);
    }
}

// A window too narrow for the picker: the path line fits its room, and the
// entries keep the fields that fit whole.
TEST(DirEntry, NarrowWindows) {
    const std::string path = "/home/user/projects/viewer/tests";
    struct {
        int room;
        std::string line;
    } paths[] = {
        {42, "  " + path},
        {32, "  " + path},
        {31, "  /...../ tests"},
        {20, "  /...../ tests"},
    };
    for (auto& k : paths) {
        char out[widgets::entry_width];
        widgets::format_path_line(path, out, k.room);
        std::string want = k.line;
        want.resize(widgets::entry_width, ' ');
        EXPECT_EQ(std::string(out, sizeof out), want) << k.room;
    }
    // Inside widths from 38 (a 40-column window) to the whole entry.
    const int shown[][2] = {{46, 46}, {45, 45}, {44, 40}, {40, 40}, {39, 32}, {38, 32}, {31, 24}};
    for (const auto& k : shown) EXPECT_EQ(widgets::entry_columns_shown(k[0]), k[1]) << k[0];
}

// Every entry but "." is kept; the order is stable by the signed bytes of
// the name field as shown.
TEST(DirEntry, SortOrder) {
    // The shown form decides, not the reported name. An accented first letter is the byte 0x82
    // there, negative when signed, so it comes before '$', '-' and '.'. "SUBDIR" keeps its
    // capitals and so precedes "readme.txt". Both long names are shown as "long_name_x\xAF", which
    // makes them equal, and the one reported first stays first.
    const unsigned char D = dos::FA_DIREC;
    struct {
        const char* what;
        std::vector<record> reported;
        std::vector<std::string> listed;
    } cases[] = {
        {"sub-directory",
         {{"."}, {"..", D}, {"readme.txt"}, {"SUBDIR", D}, {"1st.txt"}},
         {"..", "1st.txt", "SUBDIR", "readme.txt"}},
        {"names below '.' and above 0x7F come before ..",
         {{"."}, {"..", D}, {"-dash"}, {"\xC3\xA9t\xC3\xA9"}, {"$x"}},
         {"\xC3\xA9t\xC3\xA9", "$x", "-dash", ".."}},
        {"root: a hidden file reported first is kept",
         {{".profile"}, {"etc", D}, {"."}},
         {".profile", "etc"}},
        {"equal name fields keep the reported order",
         {{"README.TXT"}, {"readme.txt"}, {"long_name_x_two.txt"}, {"long_name_x_one.txt"}},
         {"long_name_x_two.txt", "long_name_x_one.txt", "README.TXT", "readme.txt"}},
        {"empty", {}, {}},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        widgets::dir_listing l = listing_of(k.reported);
        l.sortmenu();
        std::vector<std::string> names;
        // name() gives back the reported name, which tells apart entries whose shown fields are
        // equal.
        for (int i = 0; i < l.count(); ++i) names.push_back(l.name(i));
        EXPECT_EQ(names, k.listed);
    }
}

// `n` files "file001" ... in reported order.
std::vector<record> files(int n) {
    // The zero-padded numbers mean that sorting leaves this order alone, so index i is file number
    // i + 1. The size equals the number too, which makes the lines differ in two columns.
    std::vector<record> v;
    for (int i = 1; i <= n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "File%03d", i);
        v.push_back({name, dos::FA_ARCH, i});
    }
    return v;
}

std::string entry_text(const dirmenu& m, int i) {
    return std::string(m.listing().entry(i), widgets::entry_width);
}

// The pattern goes onto the freshly reset console, so a snapshot taken next can show any cell that
// a menu overwrites or fails to put back.
void start() {
    memplat::reset();
    fill_pattern();
}

// In a 40-column window the entries show name, size and date, no time cut
// short; the path fits the frame.
TEST(DirMenu, NarrowWindowShowsWholeFields) {
    memplat::reset_window(40);
    fill_pattern();
    dos::textmode(dos::C80); // the screen is the window
    ASSERT_EQ(dos::screen().cols, 40);
    const std::string path = "/home/user/projects/viewer/tests/unit"; // 37
    dirmenu m(listing_of(files(3)), path);
    memplat::push_check([&] {
        expect_cells(1, 4, std::string(1, V), FRAME);
        expect_cells(2, 4, "  /...../ unit" + std::string(24, ' '), FRAME);
        expect_cells(40, 4, std::string(1, V), FRAME);
        for (int r = 0; r < 3; ++r)
            expect_cells(2, 5 + r, entry_text(m, r).substr(0, 32) + std::string(6, ' '),
                         r == 2 ? BAR : ITEM);
    });
    memplat::push_key(dos::K_ESC);
    m.make_menu(19, 1, 3, ITEM, BAR, FRAME);
    m.erase_menu();
}

// 30 entries in a menu of 19 rows (a 25-row screen): the frame, path line,
// entries, bar on the last visible entry and the down-arrow block.
TEST(DirMenu, LayoutWithMoreEntriesThanRows) {
    start();
    std::vector<dos::cell> before = snapshot();
    dirmenu m(listing_of(files(30)), "/data/files");
    std::string path = "  /data/files";
    path.resize(46, ' ');
    // Queued ahead of Enter, so the check runs while make_menu() waits for input and the menu is
    // still on the screen. It must be pushed before the key that closes the menu.
    memplat::push_check([&] {
        // The box spans columns 2 to 49: an edge on either side of the 46 entry columns. The list
        // stands at its top, so where the up arrow would be, in columns 39-41, there is plain
        // frame line.
        expect_cells(2, 3, std::string(1, TL) + std::string(40, H), FRAME);
        expect_cells(42, 3, std::string(1, H), FRAME);
        expect_cells(43, 3, " \x19 ", BAR);
        expect_cells(46, 3, std::string(3, H) + TR, FRAME);
        expect_cells(2, 4, std::string(1, V), FRAME);
        expect_cells(3, 4, path, FRAME);
        expect_cells(49, 4, std::string(1, V), FRAME);
        for (int r = 0; r < 19; ++r) {
            expect_cells(2, 5 + r, std::string(1, V), FRAME);
            expect_cells(3, 5 + r, entry_text(m, r), r == 18 ? BAR : ITEM);
            expect_cells(49, 5 + r, std::string(1, V), FRAME);
        }
        // Row 24 is the top row 3, plus the path line, the 19 entry rows and the bottom edge.
        expect_cells(2, 24, frame_row(BL, std::string(46, H), BR), FRAME);
        expect_outside_unchanged(before, 2, 3, 49, 24);
    });
    memplat::push_key(dos::K_ENTER);
    const char* chosen = m.make_menu(19, 2, 3, ITEM, BAR, FRAME);
    // The bar opens on the last visible entry, index 18, and Enter takes it. The returned text is
    // the shown line in lower case, while chosen_name() keeps the capital of "File019".
    EXPECT_EQ(std::string(chosen, 46), entry_text(m, 18));
    EXPECT_EQ(m.chosen_name(), "File019");
    EXPECT_FALSE(m.chosen_is_directory());
    m.erase_menu();
    EXPECT_EQ(first_difference(snapshot(), before), "");
}

// The 19 passed to make_menu() is a maximum: five entries take rows 5 to 9 and the bottom edge
// moves up to row 10. Esc gives an empty string, index -1 and an empty name.
TEST(DirMenu, FewEntriesShowNoArrowBlock) {
    start();
    std::vector<dos::cell> before = snapshot();
    dirmenu m(listing_of(files(5)), "/");
    memplat::push_check([&] {
        expect_cells(2, 3, frame_row(TL, std::string(46, H), TR), FRAME);
        expect_cells(3, 9, entry_text(m, 4), BAR);
        expect_cells(2, 10, frame_row(BL, std::string(46, H), BR), FRAME);
        expect_outside_unchanged(before, 2, 3, 49, 10);
    });
    memplat::push_key(dos::K_ESC);
    EXPECT_STREQ(m.make_menu(19, 2, 3, ITEM, BAR, FRAME), "");
    EXPECT_EQ(m.chosen(), -1);
    EXPECT_EQ(m.chosen_name(), "");
    m.erase_menu();
    EXPECT_EQ(first_difference(snapshot(), before), "");
}

// 30 entries, 19 rows at (2, 3): path line on row 4, entries on rows 5-23,
// arrow blocks 39-41 and 43-45 on row 3.
TEST(DirMenu, Clicks) {
    // With 30 entries and 19 rows the last page starts at 30 - 19 = 11, so after paging down a
    // click on row 5 takes entry 11. A click on the path line or the frame closes the menu with
    // nothing chosen. The arrow blocks page and leave it open, and so does a click where the up
    // block would be while the list is at its top.
    struct {
        const char* what;
        bool paged_first;
        int col, row;
        int chosen; // -1 none, -2 still open (Esc closes it)
        int first_listed;
    } cases[] = {
        {"path line", false, 20, 4, -1, 0},    {"path line, scrolled", true, 20, 4, -1, 11},
        {"an entry", false, 10, 6, 1, 0},      {"an entry, scrolled", true, 48, 5, 11, 11},
        {"left edge", false, 2, 10, -1, 0},    {"right edge", false, 49, 10, -1, 0},
        {"bottom edge", false, 10, 24, -1, 0}, {"top edge outside the blocks", false, 10, 3, -1, 0},
        {"down block", false, 44, 3, -2, 11},  {"up block not shown", false, 40, 3, -2, 0},
        {"up block", true, 39, 3, -2, 0},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        start();
        dirmenu m(listing_of(files(30)), "/data");
        m.use_mouse();
        // Input is taken in the order pushed, so the list has already scrolled when the click
        // arrives.
        if (k.paged_first) memplat::push_key(dos::K_PGDN);
        memplat::push_click(k.col, k.row);
        // Esc is pushed just for the clicks that leave the menu open; in the other cases the click
        // itself has to end make_menu().
        if (k.chosen == -2) memplat::push_key(dos::K_ESC);
        const char* got = m.make_menu(19, 2, 3, ITEM, BAR, FRAME);
        if (k.chosen >= 0) {
            EXPECT_EQ(std::string(got, 46), entry_text(m, k.chosen));
            EXPECT_EQ(m.chosen(), k.chosen);
        } else {
            EXPECT_STREQ(got, "");
            EXPECT_EQ(m.chosen(), -1);
        }
        // The menu stays on the screen until erase_menu(), so its first row can still be read.
        // Column 9 holds the last digit of the number: '1' for file001 at the top, '2' for file012
        // after paging.
        EXPECT_EQ(memplat::char_at(3, 5), static_cast<uint8_t>(entry_text(m, k.first_listed)[0]));
        EXPECT_EQ(memplat::char_at(9, 5), static_cast<uint8_t>(entry_text(m, k.first_listed)[6]));
        m.erase_menu();
    }
}

// The chosen entry's exact name, whatever the 12-character field shows.
TEST(DirMenu, ChosenNameIsExact) {
    start();
    std::vector<record> r = {{"A Long Name With Blanks.Text"}, {"Sub Directory", dos::FA_DIREC}};
    dirmenu m(listing_of(r), "/");
    // The directory keeps its capital 'S', which sorts before the file's lower-case 'a', so the
    // file is last and holds the bar. One Up therefore reaches the directory.
    memplat::push_keys({dos::K_UP, dos::K_ENTER});
    m.make_menu(19, 2, 3, ITEM, BAR, FRAME);
    EXPECT_EQ(m.chosen_name(), "Sub Directory");
    EXPECT_TRUE(m.chosen_is_directory());
    EXPECT_EQ(std::string(m.listing().entry(m.chosen()), 18), "Sub Directo\xAF <DIR>");
    m.erase_menu();

    dirmenu again(listing_of(r), "/");
    memplat::push_key(dos::K_ENTER);
    again.make_menu(19, 2, 3, ITEM, BAR, FRAME);
    EXPECT_EQ(again.chosen_name(), "A Long Name With Blanks.Text");
    EXPECT_FALSE(again.chosen_is_directory());
    again.erase_menu();
}

// An empty listing: the path line alone, coloured as the bar; no key and
// no click chooses anything.
TEST(DirMenu, EmptyListing) {
    std::vector<uint16_t> keys[] = {{dos::K_ENTER},
                                    {dos::K_HOME, dos::K_ENTER},
                                    {dos::K_DOWN, dos::K_ENTER},
                                    {dos::K_UP, dos::K_PGDN, dos::K_END, dos::K_ENTER},
                                    {dos::K_ESC}};
    for (auto& k : keys) {
        start();
        std::vector<dos::cell> before = snapshot();
        dirmenu m(widgets::dir_listing(), "/empty");
        std::string path = "  /empty";
        path.resize(46, ' ');
        memplat::push_check([&] {
            expect_cells(2, 3, frame_row(TL, std::string(46, H), TR), FRAME);
            expect_cells(3, 4, path, BAR);
            expect_cells(2, 5, frame_row(BL, std::string(46, H), BR), FRAME);
            expect_outside_unchanged(before, 2, 3, 49, 5);
        });
        for (uint16_t key : k) memplat::push_key(key);
        EXPECT_STREQ(m.make_menu(19, 2, 3, ITEM, BAR, FRAME), "");
        EXPECT_EQ(m.chosen(), -1);
        // An empty queue shows that the movement keys were taken without closing the menu and that
        // the last key did close it.
        EXPECT_TRUE(dos::key_queue().empty());
        m.erase_menu();
        EXPECT_EQ(first_difference(snapshot(), before), "");
    }
}

// " Sorting Directory " in the inverse of what stood there while the
// directory is read; gone when the menu opens, or when the object goes.
TEST(DirMenu, SortingNotice) {
    // The second pass never opens the menu, so there the destructor has to take the notice away.
    for (bool opened : {true, false}) {
        start();
        std::vector<dos::cell> before = snapshot();
        uint8_t under = memplat::attr_at(18, 6);
        {
            dirmenu m;
            // The attribute under the first cell decides the expected one for all 19 characters:
            // 0x1F underneath would give 0xE0.
            expect_cells(18, 6, " Sorting Directory ", 255 - under);
            if (opened) {
                // The menu stands on rows 12 and below: row 6 is back as it was.
                memplat::push_check([&] { expect_outside_unchanged(before, 2, 12, 49, 25); });
                memplat::push_key(dos::K_ESC);
                m.make_menu(5, 2, 12, ITEM, BAR, FRAME);
                m.erase_menu();
            }
        }
        EXPECT_EQ(first_difference(snapshot(), before), "");
    }
}

// A real directory, read through the directory services: every entry but
// "." in the sorted order, each carrying its exact name.
TEST(DirMenu, RealDirectory) {
    testing_files::scratch_dir d;
    ASSERT_FALSE(d.path().empty());
    d.dir("SUBDIR");
    d.dir("a dir with blanks");
    d.file("readme.txt", std::string(1234, 'x'));
    d.file("1st.txt");
    d.file("A Rather Long File Name.markdown", "7 bytes");
    d.file(".hidden", "abc");
    char old[4096];
    // The menu's default constructor reads the current directory, so the test has to move into the
    // scratch directory and must remember where it came from.
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(dos::chdir(d.path().c_str()), 0);
    start();
    {
        dirmenu m;
        std::vector<std::string> names;
        for (int i = 0; i < m.listing().count(); ++i) names.push_back(m.listing().name(i));
        // The lower-cased long name sorts as "a rather lo\xAF", after "a dir with \xAF" because
        // 'd' comes before 'r', and both follow "SUBDIR" with its capital.
        std::vector<std::string> want = {
            "..",        ".hidden",           "1st.txt",
            "SUBDIR",    "a dir with blanks", "A Rather Long File Name.markdown",
            "readme.txt"};
        EXPECT_EQ(names, want);
        // The comparison stops after the size column, since the date and time behind it are those
        // of files made just now.
        EXPECT_EQ(std::string(m.listing().entry(1), 24), ".hidden      3          ");
        EXPECT_EQ(std::string(m.listing().entry(4), 18), "a dir with \xAF <DIR>");
        EXPECT_EQ(std::string(m.listing().entry(6), 18), "readme.txt   1234 ");
        std::string path(m.path_line(), widgets::entry_width);
        EXPECT_EQ(path.substr(0, 2), "  ");
        // The length of the scratch path depends on the machine, so both forms are accepted, split
        // at the same 42 characters as in the path line test.
        EXPECT_NE(path.find(d.path().size() <= 42 ? d.path() : "/...../ "), std::string::npos);

        // The bar starts on the last entry; Up once is the long name.
        memplat::push_keys({dos::K_UP, dos::K_ENTER});
        const char* chosen = m.make_menu(19, 2, 3, ITEM, BAR, FRAME);
        EXPECT_EQ(std::string(chosen, 12), "a rather lo\xAF");
        EXPECT_EQ(m.chosen_name(), "A Rather Long File Name.markdown");
        EXPECT_FALSE(m.chosen_is_directory());
        m.erase_menu();
    }
    // Between the change of directory and this line there are just EXPECT checks, which do not
    // leave the test, so a failed one still gets back here. The scratch directory is destroyed
    // after this, no longer the current one.
    ASSERT_EQ(::chdir(old), 0);
}

// A folder of many entries takes a while to read: the reading tells how
// far it has come every so often, and stops when it is told to (the picker
// shows that progress and takes Esc meanwhile).
TEST(DirMenu, ReadingTellsItsProgressAndStops) {
    testing_files::scratch_dir d;
    ASSERT_FALSE(d.path().empty());
    for (int i = 0; i < 300; ++i) d.file("f" + std::to_string(i));
    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(dos::chdir(d.path().c_str()), 0);
    start();
    widgets::dir_listing all;
    std::vector<int> told;
    EXPECT_TRUE(all.read_current([&](int entries) {
        told.push_back(entries);
        return true;
    }));
    EXPECT_EQ(all.count(), 301) << "every file, and ..";
    ASSERT_FALSE(told.empty());
    for (size_t i = 1; i < told.size(); ++i) EXPECT_GT(told[i], told[i - 1]);
    EXPECT_LE(told.back(), all.count());
    widgets::dir_listing part;
    EXPECT_FALSE(part.read_current([](int) { return false; }));
    EXPECT_LT(part.count(), all.count());
    {
        dirmenu stopped([](int) { return false; });
        EXPECT_TRUE(stopped.stopped());
        dirmenu whole;
        EXPECT_FALSE(whole.stopped());
        EXPECT_EQ(whole.listing().count(), 301);
    }
    ASSERT_EQ(::chdir(old), 0);
}

} // namespace

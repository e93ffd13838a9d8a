// The file picker, the drive list and the fatal exit, through the whole
// program: started without a file name, and the Files and Drive commands.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

#include "platform/console.h"
#include "platform/directory.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "pseudo_terminal.h"
#include "qob_run.h"
#include "scratch_dir.h"

namespace {

using testing_files::scratch_dir;

using qob_run::run;
using qob_run::usage;

// A terminal on standard input (the picker is for a user at a terminal) and
// a current directory, both put back afterwards.
class at_terminal_in {
  public:
    explicit at_terminal_in(const std::string& dir) : in_(tty_.open_terminal()) {
        char here[4096];
        if (::getcwd(here, sizeof here)) saved_dir_ = here;
        if (::chdir(dir.c_str()) != 0) ADD_FAILURE() << "cannot enter " << dir;
    }
    ~at_terminal_in() {
        if (::chdir(saved_dir_.c_str()) != 0) std::abort();
    }

  private:
    testing_files::pseudo_terminal tty_;
    testing_files::stdin_from in_;
    std::string saved_dir_;
};

// The picker runs at a terminal: without one to be had, its tests skip.
class Picker : public testing::Test {
  protected:
    void SetUp() override {
        testing_files::pseudo_terminal tty;
        SKIP_WITHOUT_TERMINAL(tty);
    }
};

// The picker stands at column 2, row 3: its path line on row 4 (text from
// column 5), its entries from row 5, the name field in columns 3 to 14.
std::string path_line() {
    std::string row = memplat::row_text(4).substr(4, 44);
    return row.substr(0, row.find_last_not_of(' ') + 1);
}

// When the picker shows, moves its bar to the entry whose name field begins
// with `shown` and chooses it (after `before`, if any, has run).
void pick(const std::string& shown, std::function<void()> before = nullptr) {
    memplat::push_check([shown, before] {
        if (before) before();
        int index = -1;
        for (int row = 5; row <= 24 && index < 0; ++row)
            if (memplat::row_text(row).substr(2, shown.size()) == shown) index = row - 5;
        ASSERT_GE(index, 0) << shown << " is not listed:\n" << memplat::screen_text();
        std::vector<uint16_t> keys{dos::K_HOME};
        keys.insert(keys.end(), static_cast<size_t>(index), dos::K_DOWN);
        keys.push_back(dos::K_ENTER);
        memplat::insert_keys(keys);
    });
}

void expect_path(const std::string& path) {
    memplat::push_check([path] { EXPECT_EQ(path_line(), path) << memplat::screen_text(); });
}

struct tree {
    scratch_dir root;
    tree() {
        root.file("alpha.txt", "alpha content\n");
        root.file("beta.txt", "beta content\n");
        root.dir("SUB");
        root.file("SUB/inner.txt", "inner content\n");
        root.dir("SUB/a dir with blanks");
        root.file("SUB/a dir with blanks/deep.txt", "deep content\n");
        root.dir("a_directory_with_a_long_name");
        root.file("a_directory_with_a_long_name/long.txt", "long content\n");
    }
};

TEST_F(Picker, WalksIntoSubDirectoriesAndBackThenOpensAFile) {
    tree t;
    at_terminal_in here(t.root.path());
    memplat::reset();
    expect_path(t.root.path());
    pick("SUB");
    expect_path(t.root.path() + "/SUB");
    pick("a dir with \xAF"); // a name with blanks, longer than its field
    expect_path(t.root.path() + "/SUB/a dir with blanks");
    pick("..");
    pick("..");
    expect_path(t.root.path());
    pick("a_directory");
    expect_path("/...../ a_directory_with_a_long_name"); // too long to show whole
    pick("..");
    pick("alpha.txt");
    memplat::push_check([] {
        EXPECT_EQ(memplat::row_text(3).substr(0, 14), "alpha content ");
        EXPECT_EQ(memplat::row_text(2).substr(0, 11), " alpha.txt ");
    });
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
    EXPECT_EQ(memplat::exit_text(), "");
}

// A relative configuration file is the one in the folder the run started
// in: the picker's walk into another folder does not move it.
TEST_F(Picker, ARelativeConfigurationFileStaysWhereTheRunStarted) {
    tree t;
    at_terminal_in here(t.root.path());
    memplat::reset();
    ::setenv("QOB_CONFIG", "colours.cfg", 1);
    pick("SUB");
    pick("inner.txt");
    // A colour changed, so that there is a record to write.
    memplat::push_keys({dos::key_for_ascii('c'), dos::K_UP, dos::K_ENTER, dos::K_ESC, dos::K_ESC});
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(testing_files::file_bytes(t.root / "colours.cfg").size(), 7u);
    EXPECT_EQ(testing_files::file_bytes(t.root / "SUB/colours.cfg"), "<missing>");
}

// ".." in a directory just below the root leads to the root itself.
TEST_F(Picker, ParentOfATopLevelDirectoryIsTheRoot) {
    at_terminal_in here("/tmp");
    memplat::reset();
    expect_path("/tmp");
    pick("..");
    expect_path("/");
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
}

// Leaving the picker at start-up ends the program: the screen and the
// directory as they were, the message and the usage text (on standard
// error), status 0: leaving is the user's choice.
TEST_F(Picker, EscAtStartUpEndsWithTheMessage) {
    tree t;
    at_terminal_in here(t.root.path());
    memplat::reset();
    dos::textmode(dos::MONO);
    pick("SUB");
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(memplat::error_text(), "\nCouldn't open file!\n\r" + usage);
    EXPECT_EQ(memplat::exit_text(), "");
    EXPECT_EQ(memplat::screen().mode, dos::MONO);
    EXPECT_EQ(memplat::row_text(1), std::string(80, ' '));
    EXPECT_EQ(memplat::screen().cursor_kind, dos::_NORMALCURSOR);
    char now[4096];
    ASSERT_TRUE(::getcwd(now, sizeof now));
    EXPECT_EQ(std::string(now), t.root.path()) << "the directory the user started in";
}

// A file gone between the listing and the choice cannot be opened: the
// program ends as when nothing is chosen, but says which file and why, and
// fails.
TEST_F(Picker, APickedFileThatCannotBeOpened) {
    tree t;
    at_terminal_in here(t.root.path());
    memplat::reset();
    pick("beta.txt", [&] { ::unlink((t.root / "beta.txt").c_str()); });
    EXPECT_EQ(run({}), 1);
    EXPECT_EQ(memplat::error_text(), "\nCouldn't open file!\n\r" + usage + qob_run::program +
                                         ": beta.txt: No such file or directory\n");
}

// F opens the picker over the file in view: Esc keeps that file, a choice
// replaces it.
TEST_F(Picker, FilesCommand) {
    tree t;
    at_terminal_in here(t.root.path());
    memplat::reset();
    memplat::push_key(dos::key_for_ascii('f'));
    memplat::push_key(dos::K_ESC);
    memplat::push_check([] { EXPECT_EQ(memplat::row_text(3).substr(0, 14), "alpha content "); });
    memplat::push_key(dos::key_for_ascii('F'));
    pick("SUB");
    pick("inner.txt");
    memplat::push_check([] {
        EXPECT_EQ(memplat::row_text(3).substr(0, 14), "inner content ");
        EXPECT_EQ(memplat::row_text(2).substr(0, 11), " inner.txt ");
    });
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run({"alpha.txt"}), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
    EXPECT_EQ(memplat::exit_text(), "");
}

// D lists A:, B: and C:; C: goes on to the picker.
TEST_F(Picker, DriveMenuListsTheDrivesAndCGoesOnToThePicker) {
    tree t;
    at_terminal_in here(t.root.path());
    memplat::reset();
    memplat::push_key(dos::key_for_ascii('d'));
    memplat::push_check([] {
        EXPECT_EQ(memplat::row_text(4).substr(6, 6), "\xB3 A: \xB3");
        EXPECT_EQ(memplat::row_text(5).substr(6, 6), "\xB3 B: \xB3");
        EXPECT_EQ(memplat::row_text(6).substr(6, 6), "\xB3 C: \xB3");
        EXPECT_EQ(memplat::row_text(7).substr(6, 6), "\xC0\xC4\xC4\xC4\xC4\xD9");
    });
    memplat::push_key(dos::K_ENTER); // the bar starts on the last item, C:
    expect_path(t.root.path());
    pick("beta.txt");
    memplat::push_check([] { EXPECT_EQ(memplat::row_text(3).substr(0, 13), "beta content "); });
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run({"alpha.txt"}), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
}

// Drive A has no medium: its ERROR box shows, the picker stays closed, A
// stays the current drive, and the key that closed the box is the next
// command (here one without a command).
TEST_F(Picker, DriveAShowsItsErrorAndKeepsThePickerClosed) {
    tree t;
    at_terminal_in here(t.root.path());
    memplat::reset();
    const std::string page = "alpha content ";
    memplat::push_key(dos::key_for_ascii('d'));
    memplat::push_keys({dos::K_HOME, dos::K_ENTER}); // A:
    memplat::push_check(
        [] { EXPECT_EQ(memplat::row_text(11).substr(9, 25), "\xB3 Drive not ready.      \xB3"); });
    memplat::push_key(dos::key_for_ascii('q'));
    memplat::push_check([&] {
        EXPECT_EQ(memplat::row_text(3).substr(0, 14), page) << "no picker";
        EXPECT_EQ(memplat::row_text(11).substr(0, 14), std::string(14, ' '));
        EXPECT_EQ(dos::getdisk(), 0) << "A stays current";
    });
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run({"alpha.txt"}), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
    EXPECT_EQ(dos::getdisk(), 2) << "the drive the user started on";
}

} // namespace

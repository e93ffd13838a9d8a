// The whole program on the in-memory platform: command line, first page,
// keys of the main loop, exit status and what is left in the terminal.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <cctype>
#include <fstream>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "env_var.h"
#include "pseudo_terminal.h"
#include "qob_run.h"
#include "scratch_dir.h"
#include "showstrm_probe.h"

namespace {

using qob_run::program;
using qob_run::run;
using qob_run::usage;

using testing_files::stdin_from;

TEST(Qob, SwitchesOtherThanSPrintTheUsage) {
    for (const char* arg : {"-?", "-x", "-", "-?extra"}) {
        memplat::reset();
        EXPECT_EQ(run({arg}), 0) << arg;
        EXPECT_EQ(memplat::exit_text(), usage) << arg;
        EXPECT_EQ(memplat::error_text(), "") << arg;
        EXPECT_EQ(memplat::screen().cursor_kind, dos::_NORMALCURSOR);
        EXPECT_EQ(memplat::waits(), 0) << "no key is waited for";
    }
}

// The tags of the manual page's section `name` (the line after each .TP:
// the options, the variables), one a line.
std::string manual_tags(const std::string& name) {
    std::ifstream in(QOB_SOURCE_DIR "/doc/qob.1");
    std::string line, text;
    bool inside = false, tag = false;
    while (std::getline(in, line)) {
        if (line.compare(0, 4, ".SH ") == 0)
            inside = line == ".SH " + name;
        else if (inside && tag)
            text += line + "\n";
        tag = line == ".TP";
    }
    return text;
}

// The words of `text` that are options as the manual page writes them
// ("\\-s", "\\-\\-utf8"), as they are typed ("-s", "--utf8").
std::vector<std::string> manual_options(const std::string& text) {
    std::vector<std::string> found;
    for (size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at)) {
        std::string typed = "-";
        at += 2;
        if (text.compare(at, 2, "\\-") == 0) {
            typed += "-";
            at += 2;
        }
        const size_t end = text.find_first_not_of(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789?", at);
        if (end != at) found.push_back(typed + text.substr(at, end - at));
        at = end;
    }
    return found;
}

// The words of `text` that are names of environment variables: capitals,
// digits and '_', three or more, beginning with a capital.
std::vector<std::string> variable_names(const std::string& text) {
    std::vector<std::string> found;
    const std::string word_chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    size_t at = 0;
    while ((at = text.find_first_of(word_chars, at)) != std::string::npos) {
        size_t end = text.find_first_not_of(word_chars, at);
        if (end == std::string::npos) end = text.size();
        const bool alone =
            (at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]))) &&
            (end == text.size() || !std::isalnum(static_cast<unsigned char>(text[end])));
        if (alone && end - at >= 3 && std::isupper(static_cast<unsigned char>(text[at])))
            found.push_back(text.substr(at, end - at));
        at = end;
    }
    return found;
}

// --help gives the usage text, then every option and every environment
// variable the manual page names, each as it is typed.
TEST(Qob, HelpListsEveryOptionAndVariable) {
    memplat::reset();
    EXPECT_EQ(run({"--help"}), 0);
    const std::string help = memplat::exit_text();
    EXPECT_EQ(help.substr(0, usage.size()), usage);
    EXPECT_EQ(memplat::error_text(), "");
    const std::vector<std::string> options = manual_options(manual_tags("OPTIONS"));
    const std::vector<std::string> variables = variable_names(manual_tags("ENVIRONMENT"));
    ASSERT_FALSE(options.empty() || variables.empty()) << "the manual page's sections";
    for (const std::string& o : options) EXPECT_NE(help.find(" " + o), std::string::npos) << o;
    for (const std::string& v : variables) EXPECT_NE(help.find(" " + v), std::string::npos) << v;
}

// A file that cannot be opened: the message and the usage text, then which
// file and why, on standard error, and status 1; nothing on standard output.
TEST(Qob, FileThatCannotBeOpened) {
    temp_file some("x");
    const std::string dir = some.path().substr(0, some.path().rfind('/'));
    struct open_case {
        std::string name;
        const char* tmpdir; // nullptr: as it is
        std::string why;
    };
    const open_case cases[] = {
        {"/no/such/file", nullptr, "No such file or directory"},
        {dir, nullptr, "Is a directory"},
        // A pseudo file is copied whole into the temporary folder.
        {"/proc/self/status", "/nonexistent/qob",
         "Couldn't make a file for the piped data in /nonexistent/qob: that folder does not "
         "exist!"},
    };
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    for (const open_case& k : cases) {
        SCOPED_TRACE(k.name);
        memplat::reset();
        if (k.tmpdir) ::setenv("TMPDIR", k.tmpdir, 1);
        EXPECT_EQ(run({k.name}), 1);
        if (old)
            ::setenv("TMPDIR", saved.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        EXPECT_EQ(memplat::exit_text(), "") << "standard output holds nothing";
        EXPECT_EQ(memplat::error_text(), "\nCouldn't open file!\n\r" + usage + program + ": " +
                                             k.name + ": " + k.why + "\n");
    }
}

TEST(Qob, FirstPageThenEveryWayToQuit) {
    temp_file f("first line\nsecond\n", "notes.txt");
    const uint16_t quits[] = {dos::K_ESC, dos::key_for_ascii('e'), dos::key_for_ascii('E'),
                              dos::alt_key_for_ascii('e')};
    for (uint16_t quit : quits) {
        memplat::reset();
        bool seen = false;
        memplat::push_check([&] {
            seen = true;
            EXPECT_EQ(memplat::row_text(3).substr(0, 11), "first line ");
            EXPECT_EQ(memplat::row_text(2).substr(0, 20), " notes.txt     Byte ");
            EXPECT_NE(memplat::row_text(2).find("Total Lines=3"), std::string::npos);
        });
        memplat::push_key(quit);
        EXPECT_EQ(run({f.path(), "ignored"}), 0);
        EXPECT_TRUE(seen);
        EXPECT_EQ(memplat::script_left(), 0u) << std::hex << quit;
        EXPECT_EQ(memplat::exit_text(), "");
        EXPECT_EQ(memplat::row_text(1), std::string(80, ' ')) << "the screen is cleared";
        EXPECT_EQ(memplat::screen().cursor_kind, dos::_NORMALCURSOR);
    }
}

TEST(Qob, HomeRedrawsTheFirstPage) {
    temp_file f("alpha\nbeta\n");
    memplat::reset();
    std::string first;
    memplat::push_check([&] {
        first = memplat::screen_text();
        dos::puttext(1, 3, 1, 3, "!\x07"); // spoil a cell: Home must repaint it
    });
    memplat::push_key(dos::K_HOME);
    memplat::push_check([&] { EXPECT_EQ(memplat::screen_text(), first); });
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run({f.path()}), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
}

// A key without a row does nothing, and keys typed meanwhile are dropped.
TEST(Qob, UnboundKeyDoesNothingAndTypeAheadIsDropped) {
    temp_file f("text\n");
    memplat::reset();
    bool still_running = false;
    memplat::push_typeahead({dos::key_for_ascii('q'), dos::K_ESC, dos::K_ESC});
    memplat::push_check([&] { still_running = true; });
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run({f.path()}), 0);
    EXPECT_TRUE(still_running);
}

// Each key that comes once the page it answers has been shown is the next
// command; the keys typed ahead during a command are dropped, and only those.
TEST(Qob, KeysAfterThePageAreCommandsKeysDuringACommandAreDropped) {
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\n";
    temp_file f(text);
    memplat::reset();
    for (int top = 2; top <= 6; ++top) {
        memplat::push_key(dos::K_DOWN);
        memplat::push_check([top] {
            EXPECT_EQ(memplat::row_text(3).substr(0, 8), "line " + std::to_string(top) + "  ");
        });
    }
    // Down with four more typed during it: one line on.
    memplat::push_typeahead({dos::K_DOWN, dos::K_DOWN, dos::K_DOWN, dos::K_DOWN, dos::K_DOWN});
    memplat::push_check([] { EXPECT_EQ(memplat::row_text(3).substr(0, 8), "line 7  "); });
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run({f.path()}), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
    EXPECT_EQ(memplat::timed_waits(), 0) << "nothing waits with a time limit";
}

// Idle, the program sleeps in one wait per key: none ends on a timer.
TEST(Qob, IdleMeansOneWaitPerKey) {
    temp_file f("text\n");
    memplat::reset();
    memplat::push_keys({dos::K_DOWN, dos::K_UP, dos::K_F5, dos::K_F5});
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run({f.path()}), 0);
    EXPECT_EQ(memplat::waits(), 5);
}

TEST(Qob, ColourDefaultsFollowTheStartMode) {
    temp_file f("x\n");
    struct mode_case {
        int mode;
        uint8_t top, key, bottom;
    };
    const mode_case cases[] = {
        {3, 0x3E, 0x34, 0x3F}, {64, 0x3E, 0x34, 0x3F}, {7, 0x07, 0x0F, 0x70},
        {2, 0x07, 0x0F, 0x70}, {1, 0x07, 0x0F, 0x70},
    };
    for (const mode_case& k : cases) {
        memplat::reset();
        dos::textmode(k.mode);
        memplat::push_check([&] {
            EXPECT_EQ(memplat::attr_at(1, 1), k.top) << k.mode;
            EXPECT_EQ(memplat::attr_at(2, 1), k.key) << k.mode;
            EXPECT_EQ(memplat::attr_at(1, 2), k.bottom) << k.mode;
            EXPECT_EQ(memplat::attr_at(1, 3), 0x07) << k.mode;
        });
        EXPECT_EQ(run({f.path()}), 0);
        EXPECT_EQ(memplat::screen().mode, k.mode) << "the start mode is restored";
    }
}

// -s views standard input, a file or a pipe; without a file name, data
// piped in is what the user means to see.
TEST(Qob, PipedInputIsThePipedFile) {
    const std::string text = "from standard input\n";
    temp_file f(text);
    struct {
        std::vector<std::string> args;
        bool pipe; // else the file redirected
    } cases[] = {{{"-s"}, false}, {{"-Sx"}, false}, {{"-s"}, true}, {{}, true}};
    for (const auto& c : cases) {
        const std::string name = c.args.empty() ? "no name" : c.args[0];
        SCOPED_TRACE(name + (c.pipe ? " on a pipe" : " on a file"));
        memplat::reset();
        int source = ::open(f.path().c_str(), O_RDONLY);
        if (c.pipe) {
            ::close(source);
            int p[2];
            ASSERT_EQ(::pipe(p), 0);
            ASSERT_EQ(::write(p[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
            ::close(p[1]);
            source = p[0];
        }
        stdin_from in(source);
        memplat::push_check([&] {
            EXPECT_EQ(memplat::row_text(2).substr(0, 12), " piped file ");
            EXPECT_EQ(memplat::row_text(3).substr(0, 20), "from standard input ");
        });
        EXPECT_EQ(run(c.args), 0);
        EXPECT_EQ(memplat::script_left(), 0u);
    }
}

// Piped data whose copy cannot be kept (the temporary folder's disk is
// full) is told as that, with the folder: the data itself was read. The
// program goes on with what it kept.
TEST(Qob, PipedDataWhoseCopyCannotBeWritten) {
    testing_files::scratch_dir tmp;
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    ASSERT_EQ(::write(p[1], "some data\n", 10), 10);
    ::close(p[1]);
    {
        stdin_from in(p[0]);
        memplat::reset();
        env_var tmpdir("TMPDIR", tmp.path().c_str());
        memplat::fail_next(dos::fault_seam::on_write, dos::fault_seam::any_handle, ENOSPC);
        memplat::push_check([&] {
            const std::string screen = memplat::screen_text();
            EXPECT_NE(screen.find("Not all of the data could be kept."), std::string::npos)
                << screen;
            EXPECT_NE(screen.find("The disk of " + tmp.path() + " is full."), std::string::npos)
                << screen;
        });
        memplat::push_key(dos::K_SPACE); // closes the box
        memplat::push_check([] {
            EXPECT_EQ(memplat::row_text(12).find('\xB3'), std::string::npos) << "the box is gone";
            EXPECT_NE(memplat::row_text(2).find("Lines=1 "), std::string::npos)
                << memplat::row_text(2);
        });
        memplat::push_key(dos::K_ESC);
        EXPECT_EQ(run({"-s"}), 0);
        EXPECT_EQ(memplat::script_left(), 0u);
    }
    EXPECT_EQ(memplat::exit_text(), "");
}

TEST(Qob, PipeSwitchWithATerminalOnStandardInput) {
    testing_files::pseudo_terminal tty;
    SKIP_WITHOUT_TERMINAL(tty);
    {
        stdin_from in(tty.open_terminal());
        memplat::reset();
        EXPECT_EQ(run({"-s"}), 1);
    }
    EXPECT_EQ(memplat::exit_text(), "");
    const std::string text = memplat::error_text();
    EXPECT_EQ(text.find("\nNothing is piped in"), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - usage.size()), usage);
}

// A file that opens but cannot be read: the ERROR box tells the device's
// error, then its error code ends the program after a normal shutdown, and
// the user is told.
TEST(Qob, FileThatCannotBeRead) {
    std::string box;
    memplat::push_check([&] { box = memplat::row_text(11).substr(9, 25); });
    memplat::push_key(dos::K_DOWN);
    int status = run({"/proc/self/mem"}); // reading at offset 0 fails
    EXPECT_EQ(status, dos::e_read_fault);
    EXPECT_EQ(box, "\xB3 Read fault." + std::string(11, ' ') + "\xB3");
    EXPECT_EQ(memplat::waits(), 1) << "the box's key alone; the loop never runs";
    EXPECT_EQ(memplat::row_text(1), std::string(80, ' ')) << "a normal shutdown";
    EXPECT_EQ(memplat::error_text(), "\nCouldn't open file!\n\r" + usage);
}

// Without a terminal, a file cannot be shown; the usage text and the
// version are printed all the same.
TEST(Qob, NoTerminal) {
    temp_file f("x\n");
    memplat::config c;
    c.open_fails = true;
    memplat::reset(c);
    EXPECT_EQ(run({f.path()}), 1);
    for (const char* arg : {"-?", "--help"}) {
        memplat::reset(c);
        EXPECT_EQ(run({arg}), 0) << arg;
        EXPECT_EQ(memplat::exit_text().substr(0, usage.size()), usage) << arg;
    }
    memplat::reset(c);
    EXPECT_EQ(run({"--version"}), 0);
    const std::string v = memplat::exit_text(); // the 32-bit program says qob386
    EXPECT_TRUE(v == "qob " QOB_VERSION "\n\r" || v == "qob386 " QOB_VERSION "\n\r") << v;
}

} // namespace

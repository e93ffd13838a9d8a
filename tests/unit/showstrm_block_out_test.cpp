// The marked block at the printer and appended to a file: exactly its bytes
// (cmp against the viewed file's own), the file-name prompt and its preset,
// the viewed file refused under any name, and every failure told in a box
// with the block left marked.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/critical.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "platform/printer.h"
#include "pseudo_terminal.h"
#include "scratch_dir.h"
#include "showstrm_probe.h"
#include "viewer/job_meter.h"

namespace {

using namespace dos;
using testing_files::scratch_dir;

// Text with every byte the page treats apart (CR, LF, TAB, NUL, 0xFF).
std::string mixed(size_t size) {
    std::string s;
    for (size_t i = 0; s.size() < size; ++i) {
        s += "line " + std::to_string(i) + "\tcol\r\n";
        if (i % 7 == 0) s += std::string("\0\xff\x1a", 3);
    }
    s.resize(size);
    return s;
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void mark(viewed& f, int64_t first, int64_t last) {
    auto p = f.probe();
    p.mark_block(first, last);
    f.v->gotostart();
}

bool still_marked(viewed& f, int64_t first, int64_t last) {
    auto p = f.probe();
    return p.mark_start() == first && p.mark_end() == last && p.block_marked();
}

// cmp's verdict: `out` holds `before`, then bytes first..last of the viewed
// file `times` over, cut from it with tail and head.
bool holds_block(const scratch_dir& d, const std::string& out, const std::string& before,
                 const std::string& viewed_path, int64_t first, int64_t last, int times) {
    const std::string want = d / "want";
    d.file("want", before);
    for (int i = 0; i < times; ++i) {
        const std::string cut = "tail -c +" + std::to_string(first) + " '" + viewed_path +
                                "' 2>/dev/null | head -c " + std::to_string(last - first + 1) +
                                " >>'" + want + "'";
        if (std::system(cut.c_str()) != 0) return false;
    }
    return std::system(("cmp -s '" + want + "' '" + out + "'").c_str()) == 0;
}

// The file-name prompt answered with `name` (at most 30 characters) and
// Enter, the name entered before taken away first.
void answer(const std::string& name) {
    EXPECT_LE(name.size(), 30u) << name;
    for (int i = 0; i < 30; ++i) memplat::push_key(K_BACKSPACE);
    memplat::push_text(name);
    memplat::push_key(K_ENTER);
}
int write_to(viewed& f, const std::string& name) {
    answer(name);
    return f.v->writeblock();
}

// What the message box over the page says, on its two inner rows.
struct box_text {
    std::string headline, reason;
};
box_text box_on_screen() {
    auto inner = [](int row) {
        std::string r = memplat::row_text(row);
        size_t left = r.find('\xB3'), right = r.rfind('\xB3');
        if (left == std::string::npos || right <= left) return std::string();
        std::string t = r.substr(left + 1, right - left - 1);
        t.erase(0, t.find_first_not_of(' '));
        t.erase(t.find_last_not_of(' ') + 1);
        return t;
    };
    return {inner(12), inner(13)};
}

// Runs `command` expecting one box; returns what it said. The key that closes
// the box stays waiting (the main loop drops it) and is dropped here.
box_text boxed(const std::function<int()>& command) {
    box_text seen;
    memplat::push_check([&] { seen = box_on_screen(); });
    memplat::push_key(K_SPACE);
    EXPECT_EQ(command(), 0) << "the program goes on";
    EXPECT_EQ(_bios_keybrd(0x11), K_SPACE) << "the key that closed the box is left";
    while (_bios_keybrd(0x11)) _bios_keybrd(0x10);
    EXPECT_EQ(memplat::row_text(12).find('\xB3'), std::string::npos) << "the box is gone";
    return seen;
}

class ShowstrmBlockOut : public ::testing::Test {
  protected:
    // Output files are named from the scratch folder, short as the prompt wants.
    void SetUp() override {
        memplat::reset();
        ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
        ASSERT_EQ(::chdir(d.path().c_str()), 0);
    }
    void TearDown() override {
        memplat::reset();
        EXPECT_EQ(::chdir(cwd), 0);
    }
    scratch_dir d;
    char cwd[4096];
};

TEST_F(ShowstrmBlockOut, PrintsExactlyTheBlockThenALineFeed) {
    const std::string bytes = mixed(600000);
    struct print_case {
        int64_t first, last;
    };
    // One byte, a few rows, and more than one read of the block.
    for (const print_case& k : {print_case{7, 7}, print_case{5, 300}, print_case{1000, 550000}}) {
        memplat::reset();
        viewed f(bytes);
        mark(f, k.first, k.last);
        EXPECT_EQ(f.v->printblock(), 0);
        const std::string printed = memplat::printed();
        ASSERT_EQ(printed.size(), static_cast<size_t>(k.last - k.first + 2)) << k.first;
        EXPECT_TRUE(printed == bytes.substr(k.first - 1, k.last - k.first + 1) + "\n") << k.first;
        EXPECT_EQ(f.probe().mark_start(), 0);
        EXPECT_EQ(f.probe().mark_end(), 0);
        EXPECT_FALSE(f.probe().block_marked());
        if (k.first == 5) {
            EXPECT_EQ(memplat::attr_at(5, 3), 0x7F) << "painted until the next redraw";
        }
        EXPECT_TRUE(f.probe().window_matches(bytes)) << "the file position is put back";
        f.v->aheadscreen();
        EXPECT_TRUE(f.probe().window_matches(bytes));
    }
}

TEST_F(ShowstrmBlockOut, PrintWithoutABlockSendsTheLineFeedAlone) {
    viewed f("abc\n");
    f.v->gotostart();
    EXPECT_EQ(f.v->printblock(), 0);
    EXPECT_EQ(memplat::printed(), "\n");
    // Esc after the first point leaves nothing to print either.
    memplat::reset();
    viewed g("abc\n");
    g.v->gotostart();
    memplat::push_keys({K_ENTER, K_RIGHT, K_ESC});
    g.v->markblock();
    EXPECT_EQ(g.v->printblock(), 0);
    EXPECT_EQ(memplat::printed(), "\n");
}

// No printer, one that fails, and one that takes nothing until Esc gives it
// up (no time limit decides for the user): each is told in a box, and the
// block stays marked.
TEST_F(ShowstrmBlockOut, APrinterThatFailsIsToldAndTheBlockStays) {
    struct printer_case {
        const char* name;
        const char* destination;
        bool esc; // typed while the printer takes nothing
        const char* headline;
        const char* reason;
    };
    const printer_case cases[] = {
        {"no printer", "", false, "The block was not printed.",
         "There is no printer: set QOB_PRINTER or install lp."},
        {"a command that fails", "|cat >/dev/null; exit 3", false, "The block was not printed.",
         "The print command reported a failure."},
        {"one that never takes the bytes", "|exec sleep 60", true,
         "The block was not printed whole.", "The printer took no more of it."},
    };
    const std::string bytes = mixed(300000);
    for (const printer_case& k : cases) {
        SCOPED_TRACE(k.name);
        memplat::reset();
        printer_destination(k.destination);
        viewed f(bytes);
        mark(f, 1, 250000);
        if (k.esc) {
            memplat::jobs_take_keys(true);
            memplat::push_key(K_ESC);
        }
        const box_text said = boxed([&] { return f.v->printblock(); });
        EXPECT_EQ(said.headline, k.headline);
        EXPECT_EQ(said.reason, k.reason);
        EXPECT_TRUE(still_marked(f, 1, 250000));
        EXPECT_EQ(memplat::attr_at(1, 3), 0x7F);
        EXPECT_TRUE(f.probe().window_matches(bytes));
    }
}

// A print command that has taken every byte is waited for, with a notice
// once it lasts; Esc leaves it at work (it is never killed for being slow)
// and the block counts as printed. The command works on until the test
// opens its gate.
TEST_F(ShowstrmBlockOut, EscLeavesAPrintCommandThatHasEveryByteAtWork) {
    const std::string out = d / "printed";
    const std::string done = d / "done", gate = d / "gate";
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    const std::string command =
        "|cat >'" + out + "'; " + testing_files::gate_command(gate) + "; touch '" + done + "'";
    printer_destination(command.c_str());
    viewed f(mixed(20000));
    mark(f, 1, 10000);
    memplat::jobs_take_keys(true);
    memplat::push_pause(viewer::job_meter::show_after_ms);
    memplat::push_check([] {
        EXPECT_NE(memplat::row_text(2).find("the print command is at work"), std::string::npos)
            << memplat::row_text(2);
    });
    memplat::push_key(K_ESC);
    EXPECT_EQ(f.v->printblock(), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
    EXPECT_FALSE(still_marked(f, 1, 10000)) << "the block was printed";
    EXPECT_EQ(memplat::row_text(12).find('\xB3'), std::string::npos) << "no box";
    EXPECT_NE(::access(done.c_str(), F_OK), 0) << "not waited for: it is still at the gate";
    EXPECT_TRUE(testing_files::open_gate(gate)) << "the command waits at its gate";
    EXPECT_TRUE(testing_files::wait_for_file(done)) << "the command finished its work";
    EXPECT_EQ(contents(out), mixed(20000).substr(0, 10000) + "\n");
}

// Esc typed during a long printout stops it once its progress shows; the
// block stays marked and the status line comes back.
TEST_F(ShowstrmBlockOut, EscStopsALongPrintout) {
    temp_file big("");
    constexpr int64_t size = 64 * 1024 * 1024;
    ASSERT_EQ(::truncate(big.path().c_str(), size), 0);
    int h = -1;
    ASSERT_EQ(_dos_open(big.path().c_str(), O_READ, &h), 0);
    std::unique_ptr<showstrm> v = make_viewer(3);
    v->open(big.path().c_str(), h);
    showstrm_probe p{*v};
    p.mark_block(1, size);
    v->gotostart();
    const std::string status_line = memplat::row_text(2);
    store_key(K_ESC);
    EXPECT_EQ(v->printblock(), 0);
    EXPECT_LT(memplat::printed().size(), static_cast<size_t>(size));
    EXPECT_EQ(p.mark_end(), size) << "the block stays marked";
    EXPECT_TRUE(p.block_marked());
    EXPECT_EQ(memplat::row_text(2), status_line);
    EXPECT_EQ(_bios_keybrd(0x11), 0u) << "Esc was taken";
    v.reset();
    dos::close(h);
}

TEST_F(ShowstrmBlockOut, AppendsToAFileThatExistsAndCreatesANewOne) {
    const std::string bytes = mixed(700000);
    viewed f(bytes);
    const std::string old_one = d.file("old.txt", "before\n");
    for (int times = 1; times <= 2; ++times) {
        mark(f, 100, 400000);
        EXPECT_EQ(write_to(f, "old.txt"), 0);
        EXPECT_TRUE(holds_block(d, old_one, "before\n", f.file.path(), 100, 400000, times));
        EXPECT_EQ(f.probe().mark_start(), 0);
        EXPECT_FALSE(f.probe().block_marked());
        EXPECT_FALSE(memplat::attr_at(1, 3) == 0x7F) << "the page is redrawn unmarked";
        EXPECT_TRUE(f.probe().window_matches(bytes));
    }
    const std::string new_one = d / "new.txt";
    mark(f, 1, 1);
    EXPECT_EQ(write_to(f, "new.txt"), 0);
    EXPECT_TRUE(holds_block(d, new_one, "", f.file.path(), 1, 1, 1));
    EXPECT_EQ(contents(f.file.path()), bytes) << "the viewed file is never written";
}

TEST_F(ShowstrmBlockOut, WithoutABlockTheFileIsCreatedEmptyOrLeftAlone) {
    viewed f("abc\n");
    f.v->gotostart();
    const std::string old_one = d.file("old.txt", "before\n");
    EXPECT_EQ(write_to(f, "old.txt"), 0);
    EXPECT_EQ(contents(old_one), "before\n");
    EXPECT_EQ(write_to(f, "new.txt"), 0);
    EXPECT_EQ(::access((d / "new.txt").c_str(), F_OK), 0);
    EXPECT_EQ(contents(d / "new.txt"), "");
}

TEST_F(ShowstrmBlockOut, ThePromptStartsWithTheLastNameUntilEsc) {
    viewed f("abc\n");
    const std::string out = "out.txt";
    mark(f, 1, 2);
    EXPECT_EQ(write_to(f, out), 0);
    auto field = [] { return memplat::row_text(21).substr(24, 30); };
    std::string shown;
    mark(f, 1, 2);
    memplat::push_check([&] { shown = field(); });
    memplat::push_key(K_ESC);
    EXPECT_EQ(f.v->writeblock(), 0);
    EXPECT_EQ(shown, out + std::string(30 - out.size(), ' '));
    EXPECT_EQ(contents(out), "ab") << "Esc writes nothing";
    EXPECT_TRUE(still_marked(f, 1, 2));
    EXPECT_EQ(f.probe().status(), 0);
    memplat::push_check([&] { shown = field(); });
    memplat::push_key(K_ENTER); // an empty name writes nothing either
    EXPECT_EQ(f.v->writeblock(), 0);
    EXPECT_EQ(shown, std::string(30, ' ')) << "Esc emptied the preset";
    EXPECT_TRUE(still_marked(f, 1, 2));
}

// Whatever leads to the viewed file, it is not written: its name, a path with
// other steps in it, a hard link, a symbolic link.
TEST_F(ShowstrmBlockOut, TheViewedFileIsRefusedUnderAnyName) {
    const std::string bytes = mixed(5000);
    viewed f(bytes);
    const std::string path = f.file.path();
    const std::string dir = path.substr(0, path.rfind('/'));
    const std::string hard = d / "hard", soft = d / "soft";
    ASSERT_EQ(::link(path.c_str(), hard.c_str()), 0);
    ASSERT_EQ(::symlink(path.c_str(), soft.c_str()), 0);
    // Relative names from the viewed file's folder.
    char here[4096];
    ASSERT_TRUE(::getcwd(here, sizeof here));
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    const std::string other_steps = ".." + dir.substr(dir.rfind('/')) + "/./view.txt";
    const std::string proc = "/proc/self/fd/" + std::to_string(f.handle);
    for (const std::string& name : {path, std::string("view.txt"), other_steps, hard, soft, proc}) {
        SCOPED_TRACE(name);
        mark(f, 10, 4000);
        answer(name);
        const box_text said = boxed([&] { return f.v->writeblock(); });
        EXPECT_EQ(said.headline, "The block was not written.");
        EXPECT_EQ(said.reason, "That is the file being viewed.");
        EXPECT_EQ(contents(path), bytes);
        EXPECT_TRUE(still_marked(f, 10, 4000));
    }
    EXPECT_EQ(::chdir(here), 0);
    ::unlink(hard.c_str());
}

TEST_F(ShowstrmBlockOut, FailuresAreToldAndTheBlockStays) {
    const std::string bytes = mixed(300000);
    struct failure_case {
        const char* name;
        std::string target;
        std::function<void(viewed&)> arm;
        const char* headline;
        const char* reason;
        size_t appended; // bytes of the block that reach the file
    };
    const std::string existing = "existing";
    ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0666), 0);
    const failure_case cases[] = {
        {"a folder that does not exist", std::string("no/out"), nullptr,
         "The block was not written.", "Its folder does not exist.", 0},
        {"a folder as the name", std::string("."), nullptr, "The block was not written.",
         "Access to that file is denied.", 0},
        {"a FIFO nobody reads", std::string("fifo"), nullptr, "The block was not written.",
         "Nobody is reading that FIFO.", 0},
        // The block is read in pieces of 256 KB: the disk fills at the second.
        {"a disk that fills up", existing,
         [](viewed&) {
             memplat::fail_next(fault_seam::on_write, fault_seam::any_handle, ENOSPC, 1);
         },
         "The block was not written whole.", "The disk is full.",
         static_cast<size_t>(showstrm::scan_size)},
        {"a write fault with no handler to tell it", existing,
         [](viewed&) { memplat::fail_next(fault_seam::on_write, fault_seam::any_handle, EIO); },
         "The block was not written whole.", "That file cannot be written.", 0},
        {"a viewed file that cannot be read", existing,
         [](viewed& f) { memplat::fail_next(fault_seam::on_read, f.handle, EIO, 1); },
         "The block was not written whole.", "The viewed file cannot be read.",
         static_cast<size_t>(showstrm::scan_size)},
    };
    for (const failure_case& k : cases) {
        SCOPED_TRACE(k.name);
        memplat::reset();
        viewed f(bytes);
        d.file("existing", "kept\n");
        mark(f, 1, 290000);
        if (k.arm) k.arm(f);
        answer(k.target);
        const box_text said = boxed([&] { return f.v->writeblock(); });
        EXPECT_EQ(said.headline, k.headline);
        EXPECT_EQ(said.reason, k.reason);
        EXPECT_TRUE(still_marked(f, 1, 290000));
        EXPECT_TRUE(f.probe().window_matches(bytes));
        if (k.target == existing) {
            EXPECT_TRUE(contents(existing) == "kept\n" + bytes.substr(0, k.appended))
                << "what was appended before the failure is the only change";
        }
    }
}

// A FIFO whose reader takes 10 bytes and goes: the write fails there, is
// told, and the program goes on with the block marked.
TEST_F(ShowstrmBlockOut, AFifoWhoseReaderGoesAway) {
    const std::string bytes = mixed(300000);
    viewed f(bytes);
    const std::string fifo = d / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t reader = ::fork();
    if (reader == 0) {
        // Open before the writer comes (without waiting for it), then take
        // 10 bytes as they arrive.
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0 || ::write(ready[1], "r", 1) != 1) ::_exit(1);
        char got[10];
        size_t n = 0;
        while (n < sizeof got) {
            const ssize_t r = ::read(fd, got + n, sizeof got - n);
            if (r > 0)
                n += static_cast<size_t>(r);
            else
                ::usleep(1000);
        }
        ::_exit(std::string(got, sizeof got) == bytes.substr(0, 10) ? 0 : 2);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    mark(f, 1, 290000);
    answer("fifo");
    const box_text said = boxed([&] { return f.v->writeblock(); });
    EXPECT_EQ(said.headline, "The block was not written whole.");
    EXPECT_EQ(said.reason, "Its reader stopped reading.");
    EXPECT_TRUE(still_marked(f, 1, 290000));
    EXPECT_TRUE(f.probe().window_matches(bytes));
    int status = -1;
    ASSERT_EQ(::waitpid(reader, &status, 0), reader);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader got the first bytes";
    ::close(ready[0]);
    ::close(ready[1]);
}

// The printer's file is checked as the block file is: the viewed file under
// any name is refused with the same reason, and stays as it was.
TEST_F(ShowstrmBlockOut, ThePrinterIsNeverTheViewedFile) {
    const std::string bytes = mixed(5000);
    viewed f(bytes);
    const std::string path = f.file.path();
    const std::string soft = d / "soft";
    ASSERT_EQ(::symlink(path.c_str(), soft.c_str()), 0);
    for (const std::string& name : {path, soft, "/proc/self/fd/" + std::to_string(f.handle)}) {
        SCOPED_TRACE(name);
        printer_destination(name.c_str());
        mark(f, 10, 4000);
        const box_text said = boxed([&] { return f.v->printblock(); });
        EXPECT_EQ(said.headline, "The block was not printed.");
        EXPECT_EQ(said.reason, "That is the file being viewed.");
        EXPECT_EQ(contents(path), bytes);
        EXPECT_TRUE(still_marked(f, 10, 4000));
    }
}

// In a child whose controlling terminal is a terminal of the test's own: the
// block is neither printed nor written there, under any name of it; another
// terminal takes it, as a serial printer would.
TEST_F(ShowstrmBlockOut, NeverOnTheTerminal) {
    const std::string bytes = mixed(5000);
    testing_files::pseudo_terminal our_tty, other_tty;
    SKIP_WITHOUT_TERMINAL(our_tty);
    SKIP_WITHOUT_TERMINAL(other_tty);
    auto r = testing_files::in_child([&] {
        const std::string ours = our_tty.name(), other = other_tty.name();
        if (::setsid() < 0 || our_tty.open_terminal(true) < 0) return 11;
        viewed f(bytes);
        for (const std::string& name : {std::string("/dev/tty"), ours}) {
            mark(f, 1, 100);
            answer(name);
            box_text said = boxed([&] { return f.v->writeblock(); });
            if (said.headline != "The block was not written." ||
                said.reason != "That is the terminal." || !still_marked(f, 1, 100))
                return 20;
            printer_destination(name.c_str());
            said = boxed([&] { return f.v->printblock(); });
            if (said.headline != "The block was not printed." ||
                said.reason != "That is the terminal." || !still_marked(f, 1, 100))
                return 21;
        }
        answer(other);
        if (f.v->writeblock() != 0 || still_marked(f, 1, 100)) return 22;
        char got[100];
        size_t n = 0;
        while (n < sizeof got) {
            const ssize_t k = ::read(other_tty.master(), got + n, sizeof got - n);
            if (k <= 0) return 23;
            n += static_cast<size_t>(k);
        }
        return std::string(got, n).find("line 0") == 0 ? 0 : 24;
    });
    EXPECT_EQ(r.status, 0);
}

// A FIFO whose reader takes nothing: the copy waits in the program's wait
// instead of in write(), and Esc gives the box at once; the block stays
// marked and the program goes on.
TEST_F(ShowstrmBlockOut, EscGivesUpAFifoThatTakesNothing) {
    const std::string bytes = mixed(300000); // more than a pipe holds
    viewed f(bytes);
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    const int reader = ::open("fifo", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    mark(f, 1, 290000);
    answer("fifo");
    memplat::jobs_take_keys(true);
    memplat::push_key(K_ESC); // read while the copy waits for room
    const box_text said = boxed([&] { return f.v->writeblock(); });
    EXPECT_EQ(said.headline, "The block was not written whole.");
    EXPECT_EQ(said.reason, "Its reader is not reading.");
    EXPECT_TRUE(still_marked(f, 1, 290000));
    EXPECT_TRUE(f.probe().window_matches(bytes));
    ::close(reader);
}

} // namespace

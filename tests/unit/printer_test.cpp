// The printer: printouts reach a file, a command or lp whole, one job each;
// no printer, or one that never becomes ready, ends the caller's polling and
// says why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "platform/printer.h"
#include "env_var.h"
#include "scratch_dir.h"

namespace {

using testing_files::in_child;
using testing_files::scratch_dir;

// A printer that took the last byte and can take another. The tests compare the whole status word,
// so a stray error bit beside these two fails them.
constexpr int ready = dos::PRN_NOT_BUSY | dos::PRN_SELECTED;
// The selected bit stays set beside the error bits, which is what lets a caller that polls for
// "not busy or selected" leave its loop.
constexpr int given_up = dos::PRN_SELECTED | dos::PRN_IO_ERROR | dos::PRN_TIMEOUT;

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Prints as the viewer does: initialise, poll until not busy or selected,
// each byte followed by the same polling. Returns the last status.
int print(const std::string& bytes) {
    // Neither polling loop has a limit of its own: on a stalled destination they end only when the
    // status becomes given_up, so such tests set printer_give_up_after first.
    int st = dos::biosprint(1, 0, 0);
    while (!(st & (dos::PRN_NOT_BUSY | dos::PRN_SELECTED))) st = dos::biosprint(2, 0, 0);
    // Read as unsigned, so 0xFF is sent as 255 and not as a negative number.
    for (unsigned char b : bytes) {
        st = dos::biosprint(0, b, 0);
        while (!(st & (dos::PRN_NOT_BUSY | dos::PRN_SELECTED))) st = dos::biosprint(2, 0, 0);
    }
    return st;
}

class Printer : public ::testing::Test {
  protected:
    void SetUp() override { memplat::reset(); }
    void TearDown() override { memplat::reset(); }
    // gtest builds a new fixture for each test, so files left by one printout are not seen by the
    // next test.
    scratch_dir d;
};

TEST_F(Printer, PrintoutsAreAppendedToAFileWhole) {
    std::string out = d.file("printer", "earlier\n");
    dos::printer_destination(out.c_str());
    // The length is given because of the NUL at index 12: without it the string would stop after
    // 12 of its 16 bytes.
    std::string binary("tab\there\r\n\x1a\xff\0end", 16);
    EXPECT_EQ(print(binary), ready);
    // Sent without an initialisation, so it still belongs to the first printout; the expected
    // contents have it right after the binary bytes.
    EXPECT_EQ(dos::biosprint(0, '\n', 0), ready);
    EXPECT_EQ(print("second\n"), ready) << "the next initialisation ends the first printout";
    dos::printer_finish();
    EXPECT_EQ(contents(out), "earlier\n" + binary + "\nsecond\n");
    EXPECT_EQ(dos::printer_problem(), nullptr);
}

TEST_F(Printer, EachPrintoutIsOneRunOfTheCommand) {
    std::string out = d / "log";
    // cat copies until its input closes, so END is written only once the printout has ended. A
    // printout split over two runs, or two joined in one, would change the BEGIN and END pairs.
    std::string cmd = "|{ echo BEGIN; cat; echo END; } >> '" + out + "'";
    dos::printer_destination(cmd.c_str());
    std::string big(100000, 'x'); // more than a pipe holds at once
    EXPECT_EQ(print("one\n"), ready);
    EXPECT_EQ(print(big), ready);
    dos::printer_finish();
    EXPECT_EQ(contents(out), "BEGIN\none\nEND\nBEGIN\n" + big + "END\n");
    EXPECT_EQ(dos::printer_problem(), nullptr);
}

TEST_F(Printer, TheSystemsLpTakesThePrintoutFromItsInput) {
    std::string bin = d.dir("bin");
    std::string out = d / "lp-got";
    // cat is named by its full path because PATH is narrowed to the scratch bin folder, which
    // holds only lp.
    std::string script = "#!/bin/sh\nexec /bin/cat > '" + out + "'\n";
    d.file("bin/lp", script, 0755);
    env_var path("PATH", bin.c_str());
    env_var dest("QOB_PRINTER", nullptr);
    dos::printer_destination(nullptr);
    EXPECT_EQ(print("to lp\n"), ready);
    dos::printer_finish();
    EXPECT_EQ(contents(out), "to lp\n");
}

TEST_F(Printer, NoPrinterEndsThePollingAndSaysSo) {
    struct {
        const char* name;
        const char* qob_printer;
    } cases[] = {{"no lp on PATH", nullptr}, {"QOB_PRINTER set empty", ""}};
    // A folder without an lp. The "|exit 3" below needs nothing from it, since exit is built into
    // the shell.
    env_var path("PATH", d.path().c_str());
    for (const auto& c : cases) {
        // Leaves another problem text behind, so finding "no printer" below shows that the new
        // destination replaced it.
        dos::printer_destination("|exit 3"); // an earlier printout failed otherwise
        print("x");
        dos::printer_finish();
        env_var dest("QOB_PRINTER", c.qob_printer);
        dos::printer_destination(nullptr);
        EXPECT_EQ(dos::biosprint(2, 0, 0), given_up) << c.name;
        EXPECT_EQ(print("lost"), given_up) << c.name;
        dos::printer_finish();
        ASSERT_NE(dos::printer_problem(), nullptr) << c.name;
        EXPECT_NE(std::string(dos::printer_problem()).find("no printer"), std::string::npos)
            << dos::printer_problem();
    }
    EXPECT_EQ(dos::biosprint(2, 0, 1), given_up) << "there is no second port";
}

TEST_F(Printer, ADestinationThatNeverBecomesReadyIsGivenUp) {
    std::string fifo = d / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // With a reader present the FIFO can be opened for writing, and the printout stalls only when
    // it is full. O_NONBLOCK lets this open return before there is a writer.
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK); // holds it open, never reads
    std::string big(300000, 'x');
    struct {
        const char* name;
        std::string destination, bytes;
    } cases[] = {
        {"a command that does not read", "|exec sleep 60", big},
        {"a device that blocks", fifo, big},
        {"a FIFO nobody reads", d / "lonely", "x"},
        {"a command that fails", "|cat >/dev/null; exit 3", "x"},
        {"a file that cannot be opened", d / "no/such/dir", "x"},
    };
    ::mkfifo((d / "lonely").c_str(), 0600);
    dos::printer_give_up_after(300);
    for (const auto& c : cases) {
        dos::printer_destination(c.destination.c_str());
        print(c.bytes);
        // Must come before the checks: the command that exits with 3 has taken its byte by then,
        // and its failure shows only when it ends.
        dos::printer_finish();
        EXPECT_EQ(dos::biosprint(2, 0, 0), given_up) << c.name;
        EXPECT_NE(dos::printer_problem(), nullptr) << c.name;
    }
    ::close(reader);
}

// A command that takes every byte and works on is no failure: the end of a
// printout waits for it a while, then leaves it at work, never killed. The
// command works on until the test opens its gate.
TEST_F(Printer, ACommandThatHasEveryByteIsLeftAtWork) {
    const std::string done = d / "done", gate = d / "gate";
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    const std::string command =
        "|cat >/dev/null; " + testing_files::gate_command(gate) + "; touch '" + done + "'";
    dos::printer_give_up_after(300);
    dos::printer_destination(command.c_str());
    EXPECT_EQ(print("a few bytes"), ready);
    dos::printer_finish();
    EXPECT_EQ(dos::printer_problem(), nullptr);
    EXPECT_EQ(dos::biosprint(2, 0, 0), ready);
    EXPECT_NE(::access(done.c_str(), F_OK), 0) << "not waited for: it is still at the gate";
    EXPECT_TRUE(testing_files::open_gate(gate)) << "the command waits at its gate";
    EXPECT_TRUE(testing_files::wait_for_file(done)) << "the command finished its work";
}

// A printer that takes nothing is busy (the caller waits on its handle);
// with a time limit set, it is given up for the rest of its bytes.
TEST_F(Printer, AStalledPrintoutStopsAtOnceForTheRestOfItsBytes) {
    dos::printer_give_up_after(300);
    dos::printer_destination("|exec sleep 60");
    int st = dos::biosprint(1, 0, 0);
    // Counts the bytes sent, including the one that met the busy status. The bound in the loop
    // ends the test if the printer keeps accepting.
    int bytes = 0;
    while (st == ready && bytes < 10000000) st = dos::biosprint(0, 'x', 0), ++bytes;
    EXPECT_EQ(st, 0) << "busy";
    bool output = false;
    // While busy there is a handle to wait on, and output tells the caller to wait until it can be
    // written to.
    EXPECT_GE(dos::printer_wait_handle(&output), 0);
    EXPECT_TRUE(output);
    while (st == 0) st = dos::biosprint(2, 0, 0);
    EXPECT_EQ(st, given_up);
    EXPECT_LT(bytes, 1000000) << "given up once the pipe was full";
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(dos::biosprint(0, 'x', 0), given_up);
}

TEST_F(Printer, ThePrintoutIsStreamedNotHeld) {
    std::string out = d / "printer";
    // Each run has a child process of its own, so its peak memory is not mixed with the other's.
    // The child also checks the file's size, so lost bytes cannot pass as low memory use.
    auto measure = [&](long bytes) {
        return in_child([&] {
            dos::printer_destination(out.c_str());
            dos::biosprint(1, 0, 0);
            for (long i = 0; i < bytes; ++i) dos::biosprint(0, static_cast<int>(i & 0xFF), 0);
            dos::printer_finish();
            struct stat st;
            return ::stat(out.c_str(), &st) == 0 && st.st_size == bytes ? 0 : 1;
        });
    };
    auto none = measure(0);
    ::unlink(out.c_str());
    auto many = measure(32L << 20);
    ASSERT_EQ(none.status, 0);
    ASSERT_EQ(many.status, 0);
    // The run without bytes is the baseline. Holding the 32 MiB printout would raise the peak by
    // about 32768 KB, far over the 4096 KB allowed.
    EXPECT_LT(many.peak_kb - none.peak_kb, 4 * 1024);
}

TEST_F(Printer, TheInMemoryPlatformRecordsPrintoutsOnceTheyEnd) {
    // No destination is named here, so the printout goes to the in-memory platform's own record.
    EXPECT_EQ(print("recorded"), ready);
    EXPECT_EQ(memplat::printed(), "") << "still the printout in progress";
    dos::printer_finish();
    EXPECT_EQ(memplat::printed(), "recorded");
}

} // namespace

// File services: DOS error codes, exact and padded names, what cannot be
// opened, files that cannot seek, positions before the start, sharing.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/critical.h"
#include "platform/files.h"
#include "platform/mem/mem_platform.h"
#include "pseudo_terminal.h"
#include "scratch_dir.h"

namespace {

using testing_files::in_child;
using testing_files::read_all;
using testing_files::scratch_dir;

constexpr unsigned view_flags = 0x41; // read only, sharing allowed

// A failed open gives a text that no test file holds, so it cannot pass for an empty file.
std::string open_and_read(const std::string& name) {
    int h = -1;
    if (dos::_dos_open(name.c_str(), view_flags, &h) != 0) return "<no open>";
    std::string s = read_all(h);
    dos::close(h);
    return s;
}

TEST(Files, ErrnoMapsToDosCodes) {
    // Several errno values share one DOS code, as ENOSPC, EFBIG and EDQUOT do with 39, so a code
    // does not lead back to one errno.
    struct {
        int err, dos;
    } cases[] = {
        {0, 0},       {ENOENT, 2},     {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {EMFILE, 4},  {ENFILE, 4},
        {EACCES, 5},  {EPERM, 5},      {EISDIR, 5},  {EBADF, 6},        {ENOMEM, 8},  {EINVAL, 12},
        {EROFS, 19},  {ENOMEDIUM, 21}, {EIO, 31},    {EBUSY, 32},       {ENOSPC, 39}, {EFBIG, 39},
        {EDQUOT, 39}, {EEXIST, 80},    {EPROTO, 31},
    };
    for (auto c : cases) EXPECT_EQ(dos::errno_to_dos(c.err), c.dos) << "errno " << c.err;
}

TEST(Files, ExactNamesOpen) {
    scratch_dir d;
    // Mixed.Case and mixed.case have to stay two files, a blank at the end belongs to the name
    // when such a file exists, and a: names no drive.
    const std::string names[] = {
        "plain.txt",
        "Mixed.Case",
        "mixed.case",
        "with blanks in it",
        "trailing blank ",
        "a:looks like a drive",
        std::string(200, 'n') + ".long",
    };
    // The files are all made before the first is opened, so a name folded onto another would show
    // the wrong content.
    for (const auto& n : names) d.file(n, "content of " + n);
    for (const auto& n : names) EXPECT_EQ(open_and_read(d / n), "content of " + n) << n;
}

TEST(Files, TrailingBlanksFallBackToTheNameWithout) {
    scratch_dir d;
    d.file("padded.txt", "padded");
    EXPECT_EQ(open_and_read(d / "padded.txt    "), "padded");

    int h = dos::creatnew((d / "new.txt  ").c_str(), 0);
    ASSERT_GE(h, 3);
    dos::close(h);
    EXPECT_EQ(::access((d / "new.txt").c_str(), F_OK), 0) << "created without the padding";
    // No file has this padded name; the refusal comes from the name without the blank.
    EXPECT_EQ(dos::creatnew((d / "new.txt ").c_str(), 0), -1) << "it exists now";
    EXPECT_EQ(dos::doserrno(), dos::e_file_exists);
}

TEST(Files, WhatCannotBeOpenedFailsWithItsCode) {
    scratch_dir d;
    d.dir("folder");
    d.file("secret", "x", 0000);
    // The kernel answers ENOENT both for a missing file and for a missing directory on the way,
    // yet the codes expected here differ, so errno alone cannot decide them. A name of nothing but
    // blanks counts as an empty one.
    struct {
        std::string name;
        int code;
    } cases[] = {
        {d / "folder", dos::e_access_denied},
        {d / "missing", dos::e_file_not_found},
        {d / "no/such/dir/file", dos::e_path_not_found},
        {"", dos::e_file_not_found},
        {"   ", dos::e_file_not_found},
    };
    for (const auto& c : cases) {
        // A value other than -1, to show that the failed open overwrites it.
        int h = 123;
        EXPECT_EQ(dos::_dos_open(c.name.c_str(), view_flags, &h), c.code) << c.name;
        EXPECT_EQ(h, -1);
        EXPECT_EQ(dos::doserrno(), c.code);
    }
    // A file the user may not read (as an ordinary user: root reads anything).
    std::string secret = d / "secret";
    auto r = in_child(
        [&] {
            int h;
            return dos::_dos_open(secret.c_str(), view_flags, &h);
        },
        true);
    EXPECT_EQ(r.status, dos::e_access_denied);
}

// Writes `data` into the write end of a pipe or FIFO from a child process.
void feed(const std::string& path_or_empty, int fd, const std::string& data) {
    // The writer has to be a process of its own: 300000 bytes are more than a pipe holds by
    // default, so a write by the reading process would block with nobody to empty the pipe. With a
    // path the child opens the FIFO itself, otherwise it uses the inherited descriptor. A write
    // that fails shows in the parent as missing data, and _exit() keeps the child from running the
    // parent's cleanup.
    if (::fork() == 0) {
        int w = path_or_empty.empty() ? fd : ::open(path_or_empty.c_str(), O_WRONLY);
        if (w >= 0 && ::write(w, data.data(), data.size()) < 0) {
        }
        ::_exit(0);
    }
}

// A FIFO opens at once, with or without a writer, as a stream: what its
// writer sends is copied in as it comes and read like a file.
TEST(Files, NamedFilesThatCannotSeekAreStreams) {
    scratch_dir d;
    std::string data;
    for (int i = 0; i < 300000; ++i) data += static_cast<char>('a' + i % 26);

    // A FIFO, opened before any writer comes.
    std::string fifo = d / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int h = -1;
    // The writer starts only further down, so an open that waited for one would never return.
    ASSERT_EQ(dos::_dos_open(fifo.c_str(), view_flags, &h), 0);
    ASSERT_TRUE(dos::is_stream(h));
    // Reading a FIFO that has no writer returns 0 bytes, just like the end of the data, so the
    // stream has to tell the two apart.
    const dos::stream_state before = dos::stream_pump(h, 1 << 20);
    EXPECT_FALSE(before.ended) << "no writer yet is no end";
    EXPECT_FALSE(before.data_seen);
    EXPECT_EQ(dos::filelength(h), 0);
    feed(fifo, -1, data);
    testing_files::pump_to_end(h);
    EXPECT_TRUE(dos::stream_status(h).data_seen);
    EXPECT_EQ(dos::filelength(h), static_cast<dos::offset_t>(data.size()));
    // The seek works on the copy, as the FIFO itself has no positions.
    EXPECT_EQ(dos::lseek(h, 1000, SEEK_SET), 1000);
    EXPECT_EQ(read_all(h), data.substr(1000));
    dos::close(h);

    // A pipe by its /dev/fd name, as a process substitution passes it.
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    // The parent closes its write end once the child has its own. Left open, it would keep the
    // pipe from ever ending and the pump below from finishing.
    feed("", p[1], data);
    ::close(p[1]);
    int piped = -1;
    ASSERT_EQ(dos::_dos_open(("/dev/fd/" + std::to_string(p[0])).c_str(), view_flags, &piped), 0);
    testing_files::pump_to_end(piped);
    EXPECT_EQ(read_all(piped), data);
    dos::close(piped);
    ::close(p[0]);
    while (::wait(nullptr) > 0) {
    }
}

// The kernel's pseudo files report a length that is not their content (0 in
// /proc, a page in /sys): the handle reads their text, and its length agrees.
TEST(Files, PseudoFilesAreReadForTheirContent) {
    // An empty begins fits any text, as the content of the second file depends on the machine.
    struct {
        const char* path;
        const char* begins;
    } cases[] = {{"/proc/self/status", "Name:"}, {"/sys/kernel/address_bits", ""}};
    for (auto& k : cases) {
        SCOPED_TRACE(k.path);
        struct stat st;
        if (::stat(k.path, &st) != 0) continue; // not mounted here
        // Opened by name, and redirected to the program (a second handle).
        int raw = ::open(k.path, O_RDONLY | O_CLOEXEC);
        int handles[2] = {-1, dos::dup(raw)};
        ::close(raw);
        ASSERT_EQ(dos::_dos_open(k.path, view_flags, &handles[0]), 0);
        for (int h : handles) {
            ASSERT_GE(h, 3);
            // Asked before the read, so the length must already be that of the text and not the
            // one stat reports.
            dos::offset_t length = dos::filelength(h);
            std::string text = read_all(h);
            dos::close(h);
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(text.compare(0, std::strlen(k.begins), k.begins), 0);
            EXPECT_EQ(length, static_cast<dos::offset_t>(text.size()));
        }
    }
}

TEST(Files, DevStdinOnAPipeIsCopiedAndATerminalIsRefused) {
    // Descriptor 0 is replaced, so this runs in a child; the numbers 1 to 4 tell which step
    // failed.
    auto r = in_child([&] {
        int p[2];
        if (::pipe(p) != 0) return 1;
        // 13 bytes fit into the pipe, so one process can write first and read afterwards.
        if (::write(p[1], "from the pipe", 13) != 13) return 2;
        ::close(p[1]);
        ::dup2(p[0], 0);
        int h;
        if (dos::_dos_open("/dev/stdin", view_flags, &h) != 0) return 3;
        testing_files::pump_to_end(h);
        return read_all(h) == "from the pipe" ? 0 : 4;
    });
    EXPECT_EQ(r.status, 0);
    testing_files::pseudo_terminal tty;
    SKIP_WITHOUT_TERMINAL(tty);
    r = in_child([&] {
        int h;
        return dos::_dos_open(tty.name().c_str(), view_flags, &h) == dos::e_access_denied ? 0 : 5;
    });
    EXPECT_EQ(r.status, 0) << "a terminal is refused";
}

TEST(Files, APositionBeforeTheStartReadsNothing) {
    scratch_dir d;
    int h;
    ASSERT_EQ(dos::_dos_open(d.file("f", "abcdef").c_str(), view_flags, &h), 0);
    ASSERT_EQ(dos::lseek(h, 3, SEEK_SET), 3);
    dos::offset_t saved = dos::tell(h);
    // Here -1 is the new position and not an error: it is kept, tell() gives it back, and the next
    // relative seek counts from it, -1 + 2 = 1.
    EXPECT_EQ(dos::lseek(h, -1, SEEK_SET), -1);
    EXPECT_EQ(dos::tell(h), -1);
    char c;
    EXPECT_EQ(dos::read(h, &c, 1), 0) << "nothing lies before the file";
    EXPECT_EQ(dos::lseek(h, 2, SEEK_CUR), 1) << "relative to the kept position";
    EXPECT_EQ(dos::read(h, &c, 1), 1);
    EXPECT_EQ(c, 'b');
    EXPECT_EQ(dos::lseek(h, saved, SEEK_SET), 3);
    EXPECT_EQ(read_all(h), "def");
    EXPECT_EQ(dos::lseek(h, -2, SEEK_END), 4);
    dos::close(h);
}

int faults_handled = 0;
void count_fault(unsigned, unsigned, unsigned*) {
    ++faults_handled;
}

// Positioned reads come from worker threads: the handle's position, doserrno
// and the critical-error handler stay as they were; the fault is reported
// afterwards on the screen's thread.
TEST(Files, PositionedReadsLeaveThePositionAndTheHandlerAlone) {
    scratch_dir d;
    int h;
    ASSERT_EQ(dos::_dos_open(d.file("f", "abcdef").c_str(), view_flags, &h), 0);
    ASSERT_EQ(dos::lseek(h, 1, SEEK_SET), 1);
    char buf[8] = {};
    unsigned got = 99;
    EXPECT_EQ(dos::read_at(h, 2, buf, 3, &got), 0);
    EXPECT_EQ(std::string(buf, got), "cde");
    EXPECT_EQ(dos::read_at(h, 4, buf, 8, &got), 0);
    EXPECT_EQ(std::string(buf, got), "ef") << "short at the end of data";
    EXPECT_EQ(dos::read_at(h, -1, buf, 8, &got), 0);
    EXPECT_EQ(got, 0u) << "nothing lies before the file";
    EXPECT_EQ(dos::tell(h), 1);

    dos::harderr(count_fault);
    // Cleared first, so that a code set by the failing read would show.
    dos::set_doserrno(0);
    // The fault lies at byte 3: reading 0 and 1 passes, reading 2 to 5 fails as a whole, and byte
    // 2 before the bad spot is not delivered either.
    dos::fault_seam::arm_at(dos::fault_seam::on_read, h, EIO, 3);
    EXPECT_EQ(dos::read_at(h, 0, buf, 2, &got), 0) << "the bad spot is not reached";
    EXPECT_EQ(dos::read_at(h, 2, buf, 4, &got), dos::e_read_fault);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(faults_handled, 0);
    EXPECT_EQ(dos::doserrno(), 0);
    // The step that read_at() leaves out: it calls the handler for a device fault and gives back
    // the code it was handed. Access denied goes through without a call.
    EXPECT_EQ(dos::report_device_failure(dos::e_read_fault, dos::io_kind::read, h),
              dos::e_read_fault);
    EXPECT_EQ(faults_handled, 1);
    EXPECT_EQ(dos::report_device_failure(dos::e_access_denied, dos::io_kind::read, h),
              dos::e_access_denied);
    EXPECT_EQ(faults_handled, 1) << "not a device fault";
    dos::fault_seam::arm_at(dos::fault_seam::on_read, h, EACCES, 0);
    EXPECT_EQ(dos::read_at(h, 0, buf, 4, &got), dos::e_access_denied);
    dos::harderr(nullptr);
    // Works with no clear() in between: the armed fault was used up by the read before.
    EXPECT_EQ(dos::read_at(h, 0, buf, 6, &got), 0);
    EXPECT_EQ(std::string(buf, got), "abcdef");
    EXPECT_EQ(dos::tell(h), 1);
    dos::close(h);
}

TEST(Files, AccessAndSharingFlags) {
    scratch_dir d;
    std::string f = d.file("f", "abc");
    int rw, ro, w1, w2;
    ASSERT_EQ(dos::_dos_open(f.c_str(), 0x44, &rw), 0);
    EXPECT_EQ(dos::lseek(rw, 0, SEEK_END), 3);
    EXPECT_EQ(dos::write(rw, "d", 1), 1);
    ASSERT_EQ(dos::_dos_open(f.c_str(), view_flags, &ro), 0);
    EXPECT_EQ(dos::write(ro, "x", 1), -1) << "opened read only";
    EXPECT_EQ(read_all(ro), "abcd");

    // This open succeeds though rw is still open; it is the second one of its kind that is
    // refused, until w1 is closed.
    ASSERT_EQ(dos::_dos_open(f.c_str(), 0x22, &w1), 0);
    EXPECT_EQ(dos::_dos_open(f.c_str(), 0x22, &w2), dos::e_sharing_violation)
        << "others are barred from writing";
    dos::close(w1);
    ASSERT_EQ(dos::_dos_open(f.c_str(), 0x22, &w2), 0);
    for (int h : {rw, ro, w2}) EXPECT_EQ(dos::close(h), 0);
    EXPECT_EQ(dos::close(w2), -1);
    EXPECT_EQ(dos::doserrno(), dos::e_invalid_handle);
}

// It fails at once, saying that nobody reads it; a write to one whose reader
// has gone fails, saying so, and the program goes on (no SIGPIPE).
TEST(Files, AFifoNobodyReads) {
    scratch_dir d;
    std::string fifo = d / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int h;
    EXPECT_EQ(dos::_dos_open(fifo.c_str(), 0x22, &h), dos::e_pipe_not_connected);
    // O_NONBLOCK lets this end open without waiting for a writer, which comes only with the next
    // open.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(dos::_dos_open(fifo.c_str(), 0x22, &h), 0);
    ::close(reader);
    // The reader has gone. By default SIGPIPE would end the process here, so that the write
    // returns at all is part of the test.
    EXPECT_EQ(dos::write(h, "x", 1), -1);
    EXPECT_EQ(dos::doserrno(), dos::e_broken_pipe);
    dos::close(h);
}

TEST(Files, HandlesNeverTakeTheStandardOnes) {
    // Runs in a child, because it gives up its own standard handles.
    auto r = in_child([] {
        scratch_dir d;
        std::string f = d.file("f", "x");
        // A new descriptor takes the lowest free number, so if 0 and 2 were really free, the next
        // files opened would become standard input and standard error. The close reports success,
        // yet the number has to stay taken.
        if (dos::close(0) != 0 || dos::close(2) != 0) return 1;
        if (::fcntl(0, F_GETFD) < 0) return 2; // still open, on /dev/null
        int h, h2;
        if (dos::_dos_open(f.c_str(), view_flags, &h) != 0 || h < 3) return 3;
        if (dos::_dos_creat((d / "g").c_str(), 0, &h2) != 0 || h2 < 3) return 4;
        return 0;
    });
    EXPECT_EQ(r.status, 0);
}

TEST(Files, CreateEmptiesAndCreatnewRefusesAnExistingFile) {
    scratch_dir d;
    std::string f = d.file("f", "old content");
    EXPECT_EQ(dos::creatnew(f.c_str(), 0), -1);
    EXPECT_EQ(dos::doserrno(), dos::e_file_exists);
    int h;
    ASSERT_EQ(dos::_dos_creat(f.c_str(), 0, &h), 0);
    EXPECT_EQ(dos::filelength(h), 0);
    EXPECT_EQ(dos::write(h, "new", 3), 3);
    dos::close(h);
    EXPECT_EQ(open_and_read(f), "new");
    EXPECT_EQ(dos::_dos_creat(d.path().c_str(), 0, &h), dos::e_access_denied);
}

TEST(Files, OffsetsAre64BitInBothBuilds) {
    scratch_dir d;
    std::string f = d.file("sparse");
    // Cut to 32 bits, 5 GiB would come out as 1 GiB, so a narrow offset on the way gives a wrong
    // length or place.
    constexpr dos::offset_t size = 5LL << 30; // past 2 and 4 GB
    int fd = ::open(f.c_str(), O_WRONLY);
    // Three bytes short, so that the write at size - 3 brings the file to exactly size while the
    // rest stays a hole.
    ASSERT_EQ(::ftruncate(fd, size - 3), 0);
    ASSERT_EQ(::pwrite(fd, "end", 3, size - 3), 3);
    ::close(fd);
    int h;
    ASSERT_EQ(dos::_dos_open(f.c_str(), view_flags, &h), 0);
    EXPECT_EQ(dos::filelength(h), size);
    EXPECT_EQ(dos::lseek(h, -3, SEEK_END), size - 3);
    EXPECT_EQ(dos::tell(h), size - 3);
    EXPECT_EQ(read_all(h), "end");
    char buf[3];
    unsigned got = 0;
    EXPECT_EQ(dos::read_at(h, size - 3, buf, 3, &got), 0);
    EXPECT_EQ(std::string(buf, got), "end");
    dos::close(h);
}

} // namespace

// The pager's copy to an output that is not a terminal: every kind of input
// copied whole (checked against the bytes written), the failures named, a
// reader that leaves ending the copy as done; and the program taking that
// way without drawing anything.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/copy_out.h"
#include "platform/files.h"
#include "compressed_data.h"
#include "platform/mem/mem_platform.h"
#include "qob_run.h"
#include "scratch_dir.h"

namespace {

using testing_files::scratch_dir;

std::string contents(const std::string& path) {
    std::string s;
    const int fd = ::open(path.c_str(), O_RDONLY);
    char buf[65536];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0;)
        s.append(buf, static_cast<size_t>(n));
    if (fd >= 0) ::close(fd);
    return s;
}

// Copies `path` into a new file of `d`; its bytes, the result and why.
struct copied {
    int rc;
    std::string bytes, why;
};
copied copy_of(const scratch_dir& d, const char* path) {
    const std::string out_path = d / "out";
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    copied c;
    c.rc = dos::copy_out(path, out, false, &c.why);
    ::close(out);
    c.bytes = contents(out_path);
    return c;
}

TEST(CopyOut, FilesAreCopiedWholeAndFailuresNamed) {
    scratch_dir d;
    std::string big;
    for (int i = 0; big.size() < 3 * 256 * 1024 + 7; ++i) big += std::to_string(i) + '\0' + '\n';
    const std::string text = d.file("big", big);
    const std::string empty = d.file("empty");
    ::mkdir((d / "folder").c_str(), 0755);
    const struct {
        std::string path;
        int rc;
        std::string bytes, why;
    } cases[] = {
        {text, 0, big, ""},
        {empty, 0, "", ""},
        {d / "missing", dos::e_file_not_found, "", "No such file or directory"},
        {d / "folder", dos::e_access_denied, "", "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const copied got = copy_of(d, c.path.c_str());
        EXPECT_EQ(got.rc, c.rc);
        EXPECT_EQ(got.why, c.why);
        EXPECT_TRUE(got.bytes == c.bytes) << got.bytes.size() << " bytes, not " << c.bytes.size();
    }
    // A pseudo file, whose length says nothing: its whole text.
    const copied status = copy_of(d, "/proc/self/status");
    EXPECT_EQ(status.rc, 0);
    EXPECT_NE(status.bytes.find("Name:"), std::string::npos);
}

// A compressed file goes out as its data, or as its own bytes when raw; one
// cut short gives what came out and says where it broke.
TEST(CopyOut, CompressedFilesAsTheirData) {
    scratch_dir d;
    const std::string text = testing_compressed::plain_text(20000);
    const std::string packed = testing_compressed::gzip_of(text);
    const std::string whole = d.file("whole.gz", packed);
    const std::string cut = d.file("cut.gz", packed.substr(0, packed.size() / 2));
    std::string why;
    copied got = copy_of(d, whole.c_str());
    EXPECT_EQ(got.rc, 0) << got.why;
    EXPECT_TRUE(got.bytes == text);
    const int out = ::open((d / "raw").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_EQ(dos::copy_out(whole.c_str(), out, true, &why), 0);
    ::close(out);
    EXPECT_TRUE(contents(d / "raw") == packed);
    got = copy_of(d, cut.c_str());
    EXPECT_NE(got.rc, 0);
    EXPECT_EQ(got.why, "The gzip data is cut short: it ends at byte " +
                           std::to_string(packed.size() / 2) + ".");
    EXPECT_FALSE(got.bytes.empty());
    EXPECT_EQ(text.compare(0, got.bytes.size(), got.bytes), 0)
        << "what came out is the text's start";
}

// Copying a file onto itself would never end: refused, the file unchanged.
TEST(CopyOut, TheOutputItselfIsRefused) {
    scratch_dir d;
    const std::string path = d.file("self", "once\n");
    const int out = ::open(path.c_str(), O_WRONLY | O_APPEND);
    std::string why;
    EXPECT_NE(dos::copy_out(path.c_str(), out, false, &why), 0);
    EXPECT_EQ(why, "That is the file being viewed.");
    ::close(out);
    EXPECT_EQ(contents(path), "once\n");
}

// A FIFO is copied from a writer that comes after the copy began, until it
// has gone; the open never waits for it.
TEST(CopyOut, AFifoWaitsForItsWriter) {
    scratch_dir d;
    const std::string fifo = d / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::thread writer([&] {
        const int w = ::open(fifo.c_str(), O_WRONLY); // waits for the copy's open
        for (int i = 0; i < 3; ++i) (void)!::write(w, "part\n", 5);
        ::close(w);
    });
    const copied got = copy_of(d, fifo.c_str());
    writer.join();
    EXPECT_EQ(got.rc, 0);
    EXPECT_EQ(got.bytes, "part\npart\npart\n");
}

// `qob f | head -1`: the reader leaves; the copy ends as done, and the
// process lives on (no SIGPIPE).
TEST(CopyOut, AReaderThatLeavesEndsTheCopy) {
    scratch_dir d;
    const std::string path = d.file("long", std::string(1 << 20, 'x'));
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    ::close(p[0]);
    std::string why;
    EXPECT_EQ(dos::copy_out(path.c_str(), p[1], false, &why), 0) << why;
    ::close(p[1]);
}

// The program with an output that is not a terminal copies and ends; it
// never draws, and a file it cannot open fails as it does on the screen.
TEST(CopyOut, TheProgramCopiesInsteadOfShowing) {
    scratch_dir d;
    const std::string path = d.file("shown.txt", "line 1\nline 2\n");
    const std::string out_path = d / "out";
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing" : "a file");
        memplat::config c;
        c.pager_output = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        memplat::reset(c);
        EXPECT_EQ(qob_run::run({missing ? d / "missing" : path}), missing ? 1 : 0);
        ::close(c.pager_output);
        EXPECT_EQ(memplat::waits(), 0) << "nothing is shown or waited for";
        EXPECT_EQ(contents(out_path), missing ? "" : "line 1\nline 2\n");
    }
    memplat::reset();
}

} // namespace

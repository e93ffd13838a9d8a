// A stream is copied in ahead of the reader only up to its bound: then the
// copy is paused (its writer held back by the full pipe, the status row says
// so), and the commands that need more pull it, only as far as they need,
// until Esc; nothing is lost or taken twice.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "env_var.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "platform/stream.h"
#include "showstrm_probe.h"

namespace {

// Lines of 12 bytes: line n (from 1) holds bytes 12n - 11 .. 12n.
std::string numbered(int first, int last) {
    std::string s;
    char line[16];
    for (int i = first; i <= last; ++i) {
        std::snprintf(line, sizeof line, "line %06d\n", i);
        s += line;
    }
    return s;
}

// A pipe that holds what its writer put in (up to 1 MiB) and whose writer
// stays, viewed as a stream with the bound `bound`.
struct piped {
    env_var bound;
    int fds[2] = {-1, -1};
    int handle = -1;
    std::unique_ptr<showstrm> v;

    piped(const char* bound_text, const std::string& bytes) : bound("QOB_READ_AHEAD", bound_text) {
        memplat::reset();
        if (::pipe(fds) != 0 || ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20) < 0) std::abort();
        write(bytes);
        handle = dos::stream_open(fds[0]);
        v = make_viewer(3);
        v->pipe(handle, "piped file");
        v->gotostart();
    }
    ~piped() {
        v.reset();
        dos::close(handle);
        if (fds[1] >= 0) ::close(fds[1]);
    }
    void write(const std::string& bytes) const {
        if (::write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            std::abort();
    }
    void writer_ends() {
        ::close(fds[1]);
        fds[1] = -1;
    }
    // Rounds of the program's wait and the main loop's turn, enough for
    // anything that would be copied to be.
    void let_it_follow() const {
        for (int i = 0; i < 5; ++i) {
            dos::delay(200);
            dos::wait_input(0);
            v->follow_growth();
        }
    }
    int64_t copied() const { return dos::stream_status(handle).length; }
    // Bytes the writer has put in that the copy has not taken.
    int left_in_pipe() const {
        int n = -1;
        ::ioctl(fds[0], FIONREAD, &n);
        return n;
    }
    std::string copy() const {
        std::string s(static_cast<size_t>(copied()), '\0');
        unsigned got = 0;
        dos::read_at(handle, 0, &s[0], static_cast<unsigned>(s.size()), &got);
        s.resize(got);
        return s;
    }
};

bool status_says(const std::string& text) {
    return memplat::row_text(2).find(text) != std::string::npos;
}

TEST(ShowstrmStream, TheCopyIsPausedAtItsBound) {
    const std::string bytes = numbered(1, 25000);
    piped p("64K", bytes);
    p.let_it_follow();
    EXPECT_EQ(p.copied(), 65536);
    EXPECT_EQ(p.v->length(), 65536);
    EXPECT_EQ(p.left_in_pipe(), static_cast<int>(bytes.size()) - 65536) << "the rest waits";
    EXPECT_TRUE(status_says("paused at 64 KB")) << memplat::row_text(2);
    // More from the writer stays in the pipe too.
    p.write(numbered(25001, 25010));
    p.let_it_follow();
    EXPECT_EQ(p.copied(), 65536);
    EXPECT_EQ(p.copy(), bytes.substr(0, 65536));
}

// New data that comes while a pop-up (or a command's job) waits is taken in
// and ends that wait once; the page follows in the main loop, and until then
// the pop-up's waits sleep without a time limit.
TEST(ShowstrmStream, APopUpOverNewDataSleeps) {
    piped p("64K", numbered(1, 100));
    p.let_it_follow();
    p.write(numbered(101, 200));
    dos::delay(1000); // the screen last followed the data long ago
    memplat::push_keys({dos::K_SPACE, dos::K_SPACE, dos::K_SPACE});
    const int timed_before = memplat::timed_waits();
    for (int key = 0; key < 3; ++key) {
        while (!dos::_bios_keybrd(0x11)) dos::wait_input();
        dos::_bios_keybrd(0x10);
    }
    EXPECT_EQ(p.copied(), 2400);
    EXPECT_EQ(memplat::timed_waits() - timed_before, 1) << "the new data ends one wait";
}

// Past the bound, paging on reads a step at a time: the page that needs
// lines not yet copied pulls one step, and the copy is paused again.
TEST(ShowstrmStream, PagingOnPullsAPageWorth) {
    const std::string bytes = numbered(1, 25000);
    piped p("0", bytes); // the first page's 8192 bytes, then nothing by itself
    p.let_it_follow();
    ASSERT_EQ(p.copied(), 8192);
    for (int page = 1; page <= 29; ++page) {
        SCOPED_TRACE(page);
        p.v->aheadscreen();
        char top[16];
        std::snprintf(top, sizeof top, "line %06d ", 23 * page + 1);
        ASSERT_EQ(memplat::row_text(3).substr(0, 12), top);
        // Only the last page needs more than the first page's bytes.
        ASSERT_EQ(p.copied(), page < 29 ? 8192 : 8192 + 65536);
    }
    p.let_it_follow();
    EXPECT_EQ(p.copied(), 8192 + 65536);
    EXPECT_TRUE(status_says("paused at 72 KB")) << memplat::row_text(2);
    EXPECT_EQ(p.copy(), bytes.substr(0, 8192 + 65536));
}

// End reads on until the stream ends or Esc; either way the page shows the
// end of what has come, and nothing is lost or taken twice.
TEST(ShowstrmStream, EndReadsOnToTheEndOrUntilEsc) {
    const std::string bytes = numbered(1, 25000);
    for (const bool writer_ends : {false, true}) {
        SCOPED_TRACE(writer_ends ? "the writer ends" : "Esc");
        piped p("64K", bytes);
        p.let_it_follow();
        if (writer_ends) {
            p.writer_ends();
        } else {
            // Once the pipe has nothing more, the meter shows, then Esc.
            memplat::push_pause(1000);
            memplat::push_check([] {
                EXPECT_TRUE(status_says("reading the piped data: 292 KB so far; Esc stops"))
                    << memplat::row_text(2);
            });
            memplat::push_key(dos::K_ESC);
        }
        p.v->gotoend();
        EXPECT_EQ(p.copied(), static_cast<int64_t>(bytes.size()));
        EXPECT_EQ(p.copy(), bytes);
        const int rows = showstrm_probe{*p.v}.text_rows();
        // The last line (the empty one after the last LF) on the second-to-last row.
        EXPECT_EQ(memplat::row_text(rows).substr(0, 12), "line 025000 ") << memplat::screen_text();
        p.let_it_follow();
        if (writer_ends) {
            EXPECT_TRUE(status_says("Lines=25001 ")) << memplat::row_text(2);
        } else {
            EXPECT_TRUE(status_says("paused at 292 KB")) << memplat::row_text(2);
            p.write(numbered(25001, 25002)); // stays in the pipe
            p.let_it_follow();
            EXPECT_EQ(p.copied(), static_cast<int64_t>(bytes.size()));
        }
        EXPECT_EQ(memplat::script_left(), 0u);
    }
}

// Going to a byte or a line, or finding a text, past what has been copied
// reads on to it.
TEST(ShowstrmStream, GoingToWhatHasNotComeReadsOnToIt) {
    const std::string bytes = numbered(1, 25000);
    const struct {
        const char* what;
        int (showstrm::*command)();
        const char* typed;
        std::string top; // row 3 then
    } cases[] = {
        {"a byte", &showstrm::jumptobyte, "200000", bytes.substr(199999, 4) + " "},
        {"a line", &showstrm::jumptoline, "20000", "line 020000"},
        {"a text", &showstrm::do_search, "line 020000", "line 020000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        piped p("64K", bytes);
        p.let_it_follow();
        ASSERT_EQ(p.copied(), 65536);
        memplat::push_text(c.typed);
        memplat::push_key(dos::K_ENTER);
        EXPECT_EQ((p.v.get()->*c.command)(), 0);
        EXPECT_EQ(memplat::row_text(3).substr(0, c.top.size()), c.top) << memplat::screen_text();
        EXPECT_EQ(p.copy(), bytes.substr(0, static_cast<size_t>(p.copied())));
        EXPECT_EQ(memplat::script_left(), 0u);
    }
}

// A search for a text that does not come reads on until Esc, which leaves
// the page and the search as they were.
TEST(ShowstrmStream, ASearchThatFindsNothingStopsAtEsc) {
    const std::string bytes = numbered(1, 25000);
    piped p("64K", bytes);
    p.let_it_follow();
    memplat::push_text("absent");
    memplat::push_key(dos::K_ENTER);
    // Once the pipe has nothing more, the meter shows, then Esc.
    memplat::push_pause(1000);
    memplat::push_check([] {
        EXPECT_TRUE(status_says("searching the piped data: 292 KB so far; Esc stops"))
            << memplat::row_text(2);
    });
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(p.v->do_search(), 0);
    EXPECT_EQ(p.copied(), static_cast<int64_t>(bytes.size())) << "read on as far as it went";
    EXPECT_EQ(showstrm_probe{*p.v}.search_len(), 0) << "the search as it was: none";
    p.let_it_follow();
    EXPECT_EQ(memplat::row_text(3), "line 000001" + std::string(69, ' '));
    EXPECT_TRUE(status_says("paused at 292 KB")) << memplat::row_text(2);
    EXPECT_EQ(memplat::script_left(), 0u);
}

} // namespace

// A file that grows while it is viewed: the index follows it (every entry as
// a pass over the whole file would have it), the page shown at the end fills
// in, End keeps to the new end, and a file that shrinks is only told.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "platform/console.h"
#include "platform/mem/mem_platform.h"
#include "scratch_dir.h"
#include "showstrm_probe.h"
#include "utf8_reference.h"

namespace {

// Lines of every kind the rule treats apart: short, TABs, CR LF, a line
// longer than a row and one longer than a block.
std::string chunk(int seed, size_t size) {
    std::string s;
    for (int i = 0; s.size() < size; ++i) {
        switch ((seed + i) % 5) {
        case 0:
            s += "short " + std::to_string(i) + "\n";
            break;
        case 1:
            s += "\tTAB\tin\tline\r\n";
            break;
        case 2:
            s += std::string(200, 'w') + "\n";
            break;
        case 3:
            s += std::string(3000, 'x');
            break; // runs on into the next
        default:
            s += "\r\r\n";
            break;
        }
    }
    s.resize(size);
    return s;
}

// One round of the program's wait (the intake) and the main loop's turn.
void let_it_follow(viewed& f) {
    dos::delay(200); // the screen follows a growing file at most this often
    dos::wait_input(0);
    f.v->follow_growth();
}

// The viewer's index entries equal a reference's (lines and columns).
template <class Entry> void expect_entries(viewed& f, const std::vector<Entry>& want) {
    auto p = f.probe();
    ASSERT_EQ(p.block_count() + 1, static_cast<int64_t>(want.size()));
    for (size_t b = 0; b < want.size(); ++b) {
        ASSERT_EQ(p.index_line(static_cast<int64_t>(b)), want[b].line) << "entry " << b;
        ASSERT_EQ(p.index_column(static_cast<int64_t>(b)), want[b].column) << "entry " << b;
    }
}

void expect_index_of(viewed& f, const std::string& bytes) {
    const std::vector<rule_state> want = reference_index(bytes);
    expect_entries(f, want);
    EXPECT_EQ(f.v->total_lines(), want.back().line);
    EXPECT_EQ(f.v->length(), static_cast<int64_t>(bytes.size()));
    const std::string status = memplat::row_text(2);
    EXPECT_NE(status.find("Lines=" + std::to_string(want.back().line) + " "), std::string::npos)
        << status;
    EXPECT_NE(status.find("length=" + std::to_string(bytes.size())), std::string::npos) << status;
}

TEST(ShowstrmGrow, TheIndexFollowsAFileAsItGrows) {
    // Growths that end inside a block, on a block's end, inside a line, and
    // one of many blocks at once.
    const size_t steps[] = {1, 2046, 1, 2048, 5000, 333, 300000, 7};
    memplat::reset();
    std::string bytes = chunk(0, 3000);
    viewed f(bytes);
    f.v->gotostart();
    int seed = 1;
    for (size_t n : steps) {
        SCOPED_TRACE(n);
        const std::string more = chunk(seed++, n);
        f.file.append(more);
        bytes += more;
        let_it_follow(f);
        expect_index_of(f, bytes);
    }
}

// The same by the UTF-8 text mode's rule: growths that cut characters,
// end a byte or three before a block's end, or bring marks that join what
// came before.
TEST(ShowstrmGrow, TheIndexFollowsByTheUtf8Rule) {
    const size_t steps[] = {1, 1, 2043, 2, 1, 4095, 5000, 3, 70000, 7};
    std::mt19937 rng(3);
    memplat::reset();
    std::string bytes = utf8_reference::random_text(rng, utf8_reference::text_kind::broken, 2047);
    viewed f(bytes);
    f.v->set_utf8(true);
    f.v->gotostart();
    const utf8_reference::text_kind kinds[] = {utf8_reference::text_kind::marks,
                                               utf8_reference::text_kind::wide_lines,
                                               utf8_reference::text_kind::mixed};
    int round = 0;
    for (size_t n : steps) {
        SCOPED_TRACE(n);
        const std::string more = utf8_reference::random_text(rng, kinds[round++ % 3], n);
        f.file.append(more);
        bytes += more;
        let_it_follow(f);
        const std::vector<utf8_reference::entry> want = utf8_reference::index(bytes);
        ASSERT_NO_FATAL_FAILURE(expect_entries(f, want));
        EXPECT_EQ(f.v->total_lines(), want.back().line);
    }
}

TEST(ShowstrmGrow, ThePageAtTheEndFillsInAndEndKeepsToTheEnd) {
    viewed f("one\ntwo\n");
    f.v->gotostart();
    f.file.append("three\n");
    let_it_follow(f);
    EXPECT_EQ(memplat::row_text(5).substr(0, 6), "three ") << "the page fills in";
    EXPECT_EQ(memplat::row_text(3).substr(0, 4), "one ") << "and keeps its top";

    std::string many;
    for (int i = 1; i <= 100; ++i) many += "line " + std::to_string(i) + "\n";
    f.file.append(many);
    let_it_follow(f);
    EXPECT_EQ(memplat::row_text(3).substr(0, 4), "one ") << "no End pressed: the top stays";

    f.v->gotoend();
    f.file.append("the new last line\n");
    let_it_follow(f);
    const int rows = f.probe().text_rows();
    EXPECT_EQ(memplat::row_text(rows + 1).substr(0, 17), "the new last line")
        << memplat::screen_text();
    EXPECT_NE(memplat::row_text(1).find("END OF FILE"), std::string::npos);

    f.v->gotostart(); // another move: the page stays where it is put
    f.file.append("after\n");
    let_it_follow(f);
    EXPECT_EQ(memplat::row_text(3).substr(0, 4), "one ");
}

// The process's address space now, in bytes.
int64_t address_space() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmSize:") {
            int64_t kb = 0;
            status >> kb;
            return kb * 1024;
        }
    return 0;
}

// A file that grows past what the line index can hold (here: past the
// memory the process may have): the length and the page stay as they were
// seen, and the status line says that the growth is not followed.
TEST(ShowstrmGrow, AFileGrownPastTheIndexIsTold) {
    viewed f(chunk(0, 5000));
    f.v->gotostart();
    const std::string page = memplat::row_text(3);
    // 4 TB: 2^31 blocks, whose index takes 10 GB.
    if (::truncate(f.file.path().c_str(), int64_t{4} << 40) != 0)
        GTEST_SKIP() << "this file system has no sparse files of 4 TB";
    const testing_files::child_result r = testing_files::in_child([&] {
        rlimit cap;
        if (::getrlimit(RLIMIT_AS, &cap) != 0) return 9;
        cap.rlim_cur = static_cast<rlim_t>(address_space() + (int64_t{1} << 30));
        if (::setrlimit(RLIMIT_AS, &cap) != 0) return 9;
        let_it_follow(f);
        if (f.v->length() != 5000) return 1;
        if (memplat::row_text(3) != page) return 2;
        if (memplat::row_text(2).find("too big to follow") == std::string::npos) return 3;
        return 0;
    });
    EXPECT_EQ(r.status, 0) << "1: the length changed, 2: the page, 3: the status line is silent";
}

TEST(ShowstrmGrow, AFileThatShrinksIsOnlyTold) {
    const std::string bytes = chunk(0, 5000);
    viewed f(bytes);
    f.v->gotostart();
    const std::string page = memplat::row_text(3);
    ASSERT_EQ(::truncate(f.file.path().c_str(), 100), 0);
    let_it_follow(f);
    EXPECT_EQ(f.v->length(), 5000) << "the length seen stays";
    EXPECT_EQ(memplat::row_text(3), page);
    EXPECT_NE(memplat::row_text(2).find("file shrank"), std::string::npos) << memplat::row_text(2);
}

} // namespace

// A file that grows while it is viewed: the index follows it (every entry as
// a pass over the whole file would have it), the page shown at the end fills
// in, and End keeps to the new end. (Files cut short: showstrm_cut_test.)
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/console.h"
#include "platform/critical.h"
#include "platform/fault_seam.h"
#include "platform/mem/mem_platform.h"
#include "platform/stream.h"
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
void let_it_follow(showstrm& v) {
    dos::delay(200); // the screen follows a growing file at most this often
    dos::wait_input(0);
    v.follow_growth();
}
void let_it_follow(viewed& f) {
    let_it_follow(*f.v);
}

// The viewer's index entries equal a reference's (lines and columns).
template <class Entry> void expect_entries(showstrm& v, const std::vector<Entry>& want) {
    showstrm_probe p{v};
    ASSERT_EQ(p.block_count() + 1, static_cast<int64_t>(want.size()));
    for (size_t b = 0; b < want.size(); ++b) {
        ASSERT_EQ(p.index_line(static_cast<int64_t>(b)), want[b].line) << "entry " << b;
        ASSERT_EQ(p.index_column(static_cast<int64_t>(b)), want[b].column) << "entry " << b;
    }
}
template <class Entry> void expect_entries(viewed& f, const std::vector<Entry>& want) {
    expect_entries(*f.v, want);
}

// The index of `bytes`, and the status row's total (`total`: the total
// lines' text, or empty for the exact total) and length.
void expect_index_of(showstrm& v, const std::string& bytes, const std::string& total = "") {
    const std::vector<rule_state> want = reference_index(bytes);
    ASSERT_NO_FATAL_FAILURE(expect_entries(v, want));
    EXPECT_EQ(v.total_lines(), want.back().line);
    EXPECT_EQ(v.length(), static_cast<int64_t>(bytes.size()));
    const std::string status = memplat::row_text(2);
    const std::string lines = total.empty() ? std::to_string(want.back().line) : total;
    EXPECT_NE(status.find("Lines=" + lines + " "), std::string::npos) << status;
    // The length, under its shorter label when the row is full.
    auto has_field = [&](const std::string& field) {
        const size_t at = status.find(field), end = at + field.size();
        return at != std::string::npos &&
               (end == status.size() || status[end] == ' ' || status[end] == '\0');
    };
    const std::string n = std::to_string(bytes.size());
    EXPECT_TRUE(has_field("length=" + n) || has_field("Size=" + n)) << status;
}
void expect_index_of(viewed& f, const std::string& bytes) {
    expect_index_of(*f.v, bytes);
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

// A read of the new bytes that fails at the device: they count as NULs,
// and the user is told of a read fault, once, on the main loop's turn.
TEST(ShowstrmGrow, AReadFaultInTheNewBytesIsToldAsOne) {
    static std::vector<unsigned> told;
    told.clear();
    dos::harderr([](unsigned, unsigned errcode, unsigned*) { told.push_back(errcode & 0xFF); });
    memplat::reset();
    std::string bytes = chunk(0, 3000);
    viewed f(bytes);
    f.v->gotostart();
    const std::string more = chunk(1, 20000);
    f.file.append(more);
    bytes += more;
    // Past the window that holds the old end: only the count reads there.
    dos::fault_seam::arm_at(dos::fault_seam::on_read, f.handle, EIO, 15000);
    let_it_follow(f);
    EXPECT_TRUE(told.empty()) << "told between commands, not while counting";
    f.v->follow_growth();
    dos::harderr(nullptr);
    dos::fault_seam::clear();
    EXPECT_EQ(told, std::vector<unsigned>{dos::ce_read_fault});
    // The count's read of 256 KB took the fault: everything it read is NULs.
    EXPECT_EQ(f.v->length(), static_cast<int64_t>(bytes.size()));
    expect_index_of(f, bytes.substr(0, 2048) + std::string(bytes.size() - 2048, '\0'));
}

// A pipe whose data comes in pieces: after each, the index is what a pass
// over what has come makes, and the status row counts what has come while
// the pipe is open; once it ends, the totals and the length are exact.
TEST(ShowstrmGrow, TheIndexAndTheStatusFollowAPipeAsItsDataComes) {
    struct step {
        size_t bytes;
        const char* total; // the status row's total after it
    };
    const step steps[] = {
        {1, "reading 3001 bytes"},    {2046, "reading 5047 bytes"}, {1, "reading 5048 bytes"},
        {2048, "reading 7096 bytes"}, {5000, "reading 11 KB"},      {333, "reading 12 KB"},
        {60000, "reading 70 KB"},     {7, "reading 70 KB"},
    };
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    std::string bytes = chunk(0, 3000);
    test_files::write_fd(p[1], bytes);
    const int h = dos::stream_open(p[0]);
    ASSERT_GE(h, 3);
    std::unique_ptr<showstrm> v = make_viewer(3);
    v->open("piped file", h);
    v->gotostart();
    int seed = 1;
    for (const step& s : steps) {
        SCOPED_TRACE(s.bytes);
        const std::string more = chunk(seed++, s.bytes);
        test_files::write_fd(p[1], more); // less than a pipe holds
        bytes += more;
        let_it_follow(*v);
        expect_index_of(*v, bytes, s.total);
    }
    ::close(p[1]);
    let_it_follow(*v);
    expect_index_of(*v, bytes);
    v.reset();
    dos::close(h);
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

} // namespace

// The line index: every block's line and column against a plain reading of
// the display-line rule, over generated files that cross many blocks and
// windows; and its size.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <random>
#include <unistd.h>

#include "platform/files.h"
#include "platform/mem/mem_platform.h"
#include "showstrm_probe.h"
#include "text/line_table.h"

namespace {

// Characters repeated in the alphabet come up more often: 500 x's and one LF give a line end about
// once in 501 bytes. mt19937 yields the same sequence for a seed everywhere, so a failure can be
// repeated.
std::string generated(const std::string& alphabet, size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(size, ' ');
    for (char& c : s) c = alphabet[rng() % alphabet.size()];
    return s;
}

std::string random_bytes(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(size, ' ');
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

// Lines of random length (0 to 300) with tabs and CR LF ends.
std::string text_lines(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < size) {
        int len = static_cast<int>(rng() % 301);
        // About one character in nine is a TAB, which makes a line's width differ from its byte
        // count.
        for (int i = 0; i < len; ++i) s += rng() % 9 == 0 ? '\t' : static_cast<char>('a' + i % 26);
        s += rng() % 2 ? "\r\n" : "\n";
    }
    // Cuts the last line at the exact size, so the text may end inside a line or between CR and
    // LF.
    s.resize(size);
    return s;
}

TEST(ShowstrmIndex, EveryBlockAgreesWithTheRule) {
    struct file_case {
        const char* name;
        std::string bytes;
    };
    const file_case cases[] = {
        {"random bytes", random_bytes(3 * 1024 * 1024 + 777, 1)},
        {"long lines", generated(std::string(500, 'x') + "\n", 2 * 1024 * 1024, 2)},
        {"tabs", generated("\t\tab\t", 1024 * 1024 + 2048, 3)},
        {"CR LF text", text_lines(4 * 1024 * 1024 + 5, 4)},
        {"LF only", std::string(300000, '\n')},
        {"one byte short of a scan", std::string(256 * 1024 - 1, 'w')},
    };
    for (const file_case& k : cases) {
        SCOPED_TRACE(k.name);
        memplat::reset();
        viewed f(k.bytes);
        auto p = f.probe();
        f.v->gotostart();
        auto want = reference_index(k.bytes);
        // The index has one entry more than there are blocks; the last one holds the state at the
        // end of the file, hence its line is the total.
        ASSERT_EQ(p.block_count() + 1, static_cast<int64_t>(want.size()));
        for (size_t b = 0; b < want.size(); ++b) {
            ASSERT_EQ(p.index_line(b), want[b].line) << "block " << b;
            // A block can begin in the middle of a row, and without the column the TAB stops and
            // the wrap after it would be misplaced.
            ASSERT_EQ(p.index_column(b), want[b].column) << "block " << b;
        }
        EXPECT_EQ(p.index_line(want.size()), want.back().line) << "the entry after the last";
        EXPECT_EQ(f.v->total_lines(), want.back().line);
        EXPECT_EQ(p.line(), 24) << "the line after the first page";
        // A second reference, the list of lines itself, must give the same total as the index
        // reference.
        EXPECT_EQ(f.v->total_lines(), static_cast<int64_t>(reference_lines(k.bytes).size()));
        EXPECT_NE(memplat::row_text(2).find("Total Lines=" + std::to_string(want.back().line)),
                  std::string::npos);
    }
}

TEST(ShowstrmIndex, TableKeepsLinesPastThirtyTwoBits) {
    engine::line_table t;
    ASSERT_TRUE(t.reset(5000));
    int64_t line = (int64_t{1} << 33) + 5;
    for (int64_t e = 0; e < 5000; ++e) {
        t.set(e, line, static_cast<int>(e % 80));
        // Steps run from 0, a block inside one long line, to 2048, a block made up of LFs alone.
        line += e % 2049;
    }
    // Reads back only after all entries are set, so a later set that spoiled an earlier entry
    // would show.
    line = (int64_t{1} << 33) + 5;
    for (int64_t e = 0; e < 5000; ++e) {
        ASSERT_EQ(t.line(e), line) << e;
        ASSERT_EQ(t.column(e), e % 80) << e;
        line += e % 2049;
    }
    // Five bytes an entry plus 40 spare: at most 25040 for the 5000 entries.
    EXPECT_LE(t.bytes(), 5000u * 5 + 8 * 5);
    EXPECT_FALSE(t.reset(INT64_MAX / 2)) << "an index that cannot be had is refused";
    EXPECT_EQ(t.size(), 0);
    EXPECT_EQ(t.line(3), 1);
}

// The index is the one thing that grows with the file: a few bytes a block.
TEST(ShowstrmIndex, IndexOfAFiveGigabyteFileTakesAFewBytesPerBlock) {
    temp_file sparse("");
    int fd = ::open(sparse.path().c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const int64_t size = int64_t{5} << 30;
    // Extends the file without writing data, so it has the full length but needs hardly any disk
    // space.
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    memplat::reset();
    auto v = make_viewer(3);
    int h = -1;
    ASSERT_EQ(dos::_dos_open(sparse.path().c_str(), dos::O_READ, &h), 0);
    EXPECT_EQ(v->open(sparse.path().c_str(), h), 0);
    EXPECT_EQ(v->length(), size);
    const double blocks = static_cast<double>(size / showstrm::block_size);
    // With blocks of 2048 bytes there are 2621440 of them, so the index may take about 13 MB; the
    // 0.01 leaves room for a small fixed part.
    EXPECT_LE(v->index_bytes() / blocks, 5.01);
    dos::close(h);
}

} // namespace

// The styled rule (colour sequences and overstrike in the UTF-8 text mode)
// against a plain reference: the text as it shows, counted by the UTF-8
// rule's own reference. Runs cut at every byte (a block's or a read's edge)
// count as the whole; the index pass's parts join to a sequential count; the
// parameters of the sequences give the attributes a user expects.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "showstrm_probe.h"
#include "tests/unit/utf8_reference.h"
#include "text/file_search.h"
#include "text/index_pass.h"
#include "text/line_table.h"
#include "text/tail_count.h"
#include "text/sgr_style.h"
#include "text/styled_rule.h"

namespace {

const uint8_t* bytes_of(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// The character at s[i]: a well-formed sequence, or the byte.
std::string char_at(const std::string& s, size_t i) {
    const size_t len = static_cast<uint8_t>(s[i]) < 0x80 ? 0 : utf8_reference::sequence_at(s, i);
    return s.substr(i, len ? len : 1);
}

// One that shows in a cell of its own.
bool strikable(const std::string& c) {
    const uint8_t b = static_cast<uint8_t>(c[0]);
    if (c.size() == 1) return b >= 0x20 && b != 0x7F;
    const dos::char_class k = utf8_reference::class_at(c, 0, c.size());
    return k != dos::char_class::invisible && k != dos::char_class::mark;
}

// The text as a terminal shows it: sequences gone, each overstruck
// character once.
std::string shown(const std::string& s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
            size_t j = i + 2;
            while (j < s.size() &&
                   (isdigit(static_cast<unsigned char>(s[j])) || s[j] == ';' || s[j] == ':'))
                ++j;
            if (j < s.size() && s[j] == 'm' && j + 1 - i <= engine::sgr_most) {
                i = j + 1;
                continue;
            }
        }
        std::string show = char_at(s, i), last = show;
        i += show.size();
        while (strikable(last) && i + 1 < s.size() && s[i] == '\b') {
            const std::string d = char_at(s, i + 1);
            if (!strikable(d)) break;
            if (d == last || d == "_") {
                // bold, or underlined: the character stays
            } else if (last == "_") {
                show = d;
            } else {
                break;
            }
            last = d;
            i += 1 + d.size();
        }
        out += show;
    }
    return out;
}

const std::string esc = "\x1b";

// Rows with sequences, overstrike, wide characters, marks and TABs.
std::vector<std::string> styled_cases() {
    const std::string han = "\xe4\xb8\xad", acute = "\xcc\x81", e_acute = "\xc3\xa9";
    std::vector<std::string> cases = {
        esc + "[01;34mdir" + esc + "[0m\n",
        esc + "[38;5;196mred" + esc + "[m and " + esc + "[38;2;1;2;3mrgb" + esc + "[0m\n",
        esc + "[38:2::255:0:0mcolons" + esc + "[0m\n",
        "N\bNA\bAM\bME\bE\n",
        "_\bu_\bn_\bd\n",
        "_\bb\bb bold and underlined\n",
        e_acute + "\b" + e_acute + " " + han + "\b" + han + " _\b" + han + "\n",
        "a\bb not overstrike, a\b\bb, \b at the start\n",
        esc + "[1mTAB\t" + esc + "[0mafter\tx\n",
        esc + "[31m" + std::string(79, 'x') + esc + "[0m" + acute + "y\n",
        std::string(79, 'x') + han + "\b" + han + "wide at the row's end\n",
        std::string(80, 'x') + esc + "[0m" + acute + "joins the full row\n",
        esc + "[2J not colour, " + esc + "[1;2H, " + esc + "]0;title\a, " + esc + "[" + "\n",
        esc + "[" + std::string(70, '1') + "m too long\n",
        esc + "[31", // cut by the end of the text
        "x\b",
        std::string(78, 'x') + esc + "[41m" + han + esc + "[0m\n",
    };
    std::mt19937 rng(35);
    const char* const pieces[] = {"word",
                                  " ",
                                  "\t",
                                  "\n",
                                  "\r\n",
                                  "\x1b[0m",
                                  "\x1b[1;31m",
                                  "\x1b[38;5;82m",
                                  "\x1b[",
                                  "\x1b",
                                  "\b",
                                  "N\bN",
                                  "_\bx",
                                  "\xe4\xb8\xad",
                                  "\xe4\xb8\xad\b\xe4\xb8\xad",
                                  "_\b\xc3\xa9",
                                  "\xcc\x81",
                                  "\xe2\x80\x8b",
                                  "m",
                                  "1;",
                                  "\xe4\xb8",
                                  "\xff"};
    for (int n = 0; n < 6; ++n) {
        std::string s;
        while (s.size() < 3000) s += pieces[rng() % (sizeof pieces / sizeof *pieces)];
        cases.push_back(s);
    }
    cases.push_back(utf8_reference::random_text(rng, utf8_reference::text_kind::any, 3000));
    return cases;
}

TEST(StyledRule, CountsTheTextAsShownWholeOrCutAnywhere) {
    for (const std::string& s : styled_cases()) {
        for (int width : {80, 20, 3}) {
            SCOPED_TRACE(testing::PrintToString(s.substr(0, 120)) + " width " +
                         std::to_string(width));
            const utf8_reference::count_result want = utf8_reference::count(shown(s), width);
            const uint8_t* p = bytes_of(s);
            engine::utf8_state whole;
            EXPECT_EQ(engine::count_breaks_styled(p, s.size(), s.size(), width, &whole),
                      want.breaks);
            EXPECT_EQ(whole.column, want.column);
            // Cut at every byte: the first run reads at most styled_reach past
            // the cut, and the carry there is what the bytes alone say.
            for (size_t cut = 1; cut < s.size(); ++cut) {
                engine::utf8_state st;
                const size_t avail = std::min(s.size(), cut + engine::styled_reach);
                int64_t breaks = engine::count_breaks_styled(p, cut, avail, width, &st);
                ASSERT_EQ(engine::styled_carry_at(p + cut, cut, s.size() - cut), st.carry)
                    << "at " << cut;
                breaks += engine::count_breaks_styled(p + cut, s.size() - cut, s.size() - cut,
                                                      width, &st);
                ASSERT_EQ(breaks, want.breaks) << "cut at " << cut;
                ASSERT_EQ(st.column, want.column) << "cut at " << cut;
            }
        }
    }
}

// A skip to each line stops where that many breaks have been counted, and
// every unit's start is found from any of its bytes.
TEST(StyledRule, SkipsToTheLinesTheCountBreaks) {
    for (const std::string& s : styled_cases()) {
        SCOPED_TRACE(testing::PrintToString(s.substr(0, 120)));
        const uint8_t* p = bytes_of(s);
        const int width = 20;
        engine::utf8_state all;
        const int64_t total = engine::count_breaks_styled(p, s.size(), s.size(), width, &all);
        size_t last = 0;
        for (int64_t t = 1; t <= total; ++t) {
            engine::utf8_state st;
            int64_t left = t;
            const size_t at = engine::skip_breaks_styled(p, s.size(), s.size(), width, &st, &left);
            ASSERT_EQ(left, 0);
            ASSERT_GE(at, last);
            last = at;
            engine::utf8_state before;
            const int64_t counted = engine::count_breaks_styled(p, at, s.size(), width, &before);
            // A wide character that broke the line ahead of itself begins it.
            EXPECT_TRUE(counted == t || (counted == t - 1 && before.column == width - 1))
                << "line " << t << " at " << at;
        }
        for (size_t i = 0; i < s.size(); ++i) {
            const size_t start = engine::styled_unit_start(p, i, s.size());
            ASSERT_LE(start, i);
            const engine::styled_unit u = engine::styled_unit_at(p + start, s.size() - start);
            ASSERT_GT(start + static_cast<size_t>(u.bytes), i) << "byte " << i;
        }
    }
}

TEST(StyledRule, OverstrikeAndSequencesAsUnits) {
    const struct {
        std::string text;
        int bytes;
        bool sgr, bold, underline;
        std::string shows;
    } cases[] = {
        {esc + "[1;31mx", 7, true, false, false, ""},
        {"N\bNA", 3, false, true, false, "N"},
        {"_\bx", 3, false, false, true, "x"},
        {"x\b_", 3, false, false, true, "x"},
        {"_\bx\bx", 5, false, true, true, "x"},
        {"\xe4\xb8\xad\b\xe4\xb8\xad", 7, false, true, false, "\xe4\xb8\xad"},
        {"a\bb", 1, false, false, false, "a"},
        {"\b", 1, false, false, false, "\b"},
        {esc + "[2J", 1, false, false, false, esc},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        const engine::styled_unit u = engine::styled_unit_at(bytes_of(c.text), c.text.size());
        EXPECT_EQ(u.bytes, c.bytes);
        EXPECT_EQ(u.sgr, c.sgr);
        EXPECT_EQ(u.bold, c.bold);
        EXPECT_EQ(u.underline, c.underline);
        if (!u.sgr) {
            EXPECT_EQ(c.text.substr(static_cast<size_t>(u.shown_at), u.ch.bytes), c.shows);
        }
    }
}

// Sequences' parameters to attributes on grey text on black (0x07).
TEST(SgrStyle, ParametersGiveTheAttributes) {
    const struct {
        std::string params;
        int attr;
    } cases[] = {
        {"", 0x07},
        {"0", 0x07},
        {"31", 0x04},
        {"1;34", 0x09},
        {"01;32", 0x0A},
        {"32;1", 0x0A},
        {"91", 0x0C},
        {"42", 0x27},
        {"101", 0x47},
        {"7", 0x70},
        {"4", 0x01},
        {"3", 0x01},
        {"4;31", 0x04},
        {"1;4", 0x09},
        {"38;5;196", 0x04},
        {"38;5;4", 0x01},
        {"38;5;232", 0x00},
        {"38;5;255", 0x0F},
        {"38;2;0;0;170", 0x01},
        {"38:2::255:255:85", 0x0E},
        {"38:5:10", 0x0A},
        {"48;2;170;0;0", 0x47},
        {"31;39", 0x07},
        {"1;22", 0x07},
        {"4;24", 0x07},
        {"7;27", 0x07},
        {"31;0", 0x07},
        {"1;31;7", 0x48},
    };
    for (const auto& c : cases) {
        const std::string seq = esc + "[" + c.params + "m";
        engine::sgr_style st;
        st.apply(bytes_of(seq), seq.size());
        EXPECT_EQ(st.attr(0x07), c.attr) << c.params;
    }
    // Underlined text on a blue background does not vanish in blue.
    engine::sgr_style u;
    const std::string four = esc + "[4m";
    u.apply(bytes_of(four), four.size());
    EXPECT_EQ(u.attr(0x1E) & 0x0F, 0x0B);
    // Overstrike adds to the line's style.
    EXPECT_EQ(engine::sgr_style{}.attr(0x07, true, false), 0x0F);
    EXPECT_EQ(engine::sgr_style{}.attr(0x07, false, true), 0x01);
}

// The line and column at the end of every block by one sequential count
// (each unit in the block of its first byte); entry 0 is line 1, column 0.
std::vector<std::pair<int64_t, int>> styled_index(const std::string& bytes) {
    constexpr int64_t block = engine::index_pass::block_size;
    const size_t size = bytes.size();
    const uint8_t* p = bytes_of(bytes);
    const int64_t blocks = static_cast<int64_t>((size + block - 1) / block);
    std::vector<std::pair<int64_t, int>> want{{1, 0}};
    engine::utf8_state st;
    int64_t line = 1;
    for (int64_t b = 0; b < blocks; ++b) {
        const size_t from = static_cast<size_t>(b * block);
        const size_t n = std::min<size_t>(block, size - from);
        line += engine::count_breaks_styled(p + from, n, size - from, 80, &st);
        want.push_back({line, st.column});
    }
    return want;
}

// The index pass by the styled rule, split into parts of every size, against
// one sequential count block by block (each unit in the block of its first
// byte) and the reference's total.
TEST(StyledRule, IndexPassPartsJoinToTheSequentialCount) {
    constexpr int64_t block = engine::index_pass::block_size;
    std::string bytes;
    std::mt19937 rng(7);
    const std::string pieces[] = {
        esc + "[01;34m",    esc + "[0m", "name", "\n", "N\bN", "_\bx", "\xe4\xb8\xad", " ",
        esc + "[38;5;208m", "\t"};
    while (bytes.size() < 60 * block) bytes += pieces[rng() % 10];
    // A long sequence across every seam of the first blocks.
    for (int64_t b = 1; b < 8; ++b)
        bytes.replace(static_cast<size_t>(b * block - b * 3), 17, esc + "[38;2;10;20;30m ");
    const size_t size = bytes.size();
    const std::vector<std::pair<int64_t, int>> want = styled_index(bytes);
    const int64_t blocks = static_cast<int64_t>(want.size()) - 1;
    EXPECT_EQ(want.back().first - 1, utf8_reference::count(shown(bytes), 80).breaks);
    for (int64_t part : {block, 3 * block, 16 * block}) {
        SCOPED_TRACE(part);
        temp_file f(bytes);
        const int fd = ::open(f.path().c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        engine::line_table table;
        ASSERT_TRUE(table.reset(blocks + 2));
        engine::index_pass pass;
        engine::index_pass_options how;
        how.threads = 3;
        how.part_bytes = part;
        how.rule = engine::display_rule::styled_utf8();
        pass.start(fd, static_cast<int64_t>(size), 80, &table, how);
        pass.finish();
        ::close(fd);
        for (int64_t b = 0; b <= blocks; ++b) {
            ASSERT_EQ(table.line(b), want[static_cast<size_t>(b)].first) << "entry " << b;
            ASSERT_EQ(table.column(b), want[static_cast<size_t>(b)].second) << "entry " << b;
        }
    }
}

// A growing file counted on by the styled rule: sequences and overstrike cut
// at growths' ends (a sequence across a block's end, cut a few bytes past
// it), entries as one count over the whole file.
TEST(StyledRule, TailCountOfAGrowingFile) {
    constexpr int64_t block = engine::tail_count::block_size;
    const std::vector<std::string> pieces = {std::string(2046, 'a') + esc + "[38;5;1",
                                             "96mred" + esc + "[0m\n" + std::string(2030, 'b') +
                                                 "N",
                                             "\bN",
                                             "A\b",
                                             "A " + std::string(4000, 'c') + esc,
                                             "[1mx" + esc + "[0m\n",
                                             std::string(100000, 'd') + "_",
                                             "\b\xe4\xb8\xad\n"};
    temp_file f("");
    const int fd = ::open(f.path().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    engine::line_table table;
    ASSERT_TRUE(table.reset(2));
    table.set(0, 1, 0);
    engine::tail_count tail;
    tail.start(fd, 0, 80, engine::display_rule::styled_utf8(), &table);
    std::string bytes;
    for (const std::string& more : pieces) {
        SCOPED_TRACE(bytes.size());
        const int64_t old_length = static_cast<int64_t>(bytes.size());
        bytes += more;
        f.append(more);
        const int64_t length = static_cast<int64_t>(bytes.size());
        ASSERT_TRUE(table.grow(length / block + 3));
        tail.grown(old_length);
        int calls = 0;
        while (!tail.count(length, engine::tail_count::read_size)) ASSERT_LT(++calls, 1000);
        const std::vector<std::pair<int64_t, int>> want = styled_index(bytes);
        for (size_t b = 0; b < want.size(); ++b) {
            ASSERT_EQ(table.line(static_cast<int64_t>(b)), want[b].first) << "entry " << b;
            ASSERT_EQ(table.column(static_cast<int64_t>(b)), want[b].second) << "entry " << b;
        }
    }
    ::close(fd);
}

} // namespace

namespace {

// The styled search finds the text as shown, wherever the reads and parts
// cut it, and says how many bytes of the file it spans.
TEST(StyledSearch, FindsTheTextAsShown) {
    const struct {
        std::string styled, text;
        bool any_case;
        int64_t skip; // the bytes before the text's first unit
    } cases[] = {
        {"N\bNA\bAM\bME\bE", "NAME", false, 0},
        {"r" + esc + "[31me" + esc + "[0;1md", "red", false, 0},
        {"_\bu_\bn_\bd_\be_\br", "under", false, 0},
        {esc + "[1mCase", "cASE", true, 4},
        {"\xe4\xb8\xad\b\xe4\xb8\xad\xe6\x96\x87", "\xe4\xb8\xad\xe6\x96\x87", false, 0},
    };
    for (const auto& c : cases) {
        for (size_t lead : {size_t{0}, size_t{5}, size_t{3000}, size_t{70000}}) {
            SCOPED_TRACE(testing::PrintToString(c.styled) + " after " + std::to_string(lead));
            // Filler that shows nothing of the text: colours, overstrike.
            std::string filler;
            while (filler.size() < lead) filler += esc + "[32mz\bz" + esc + "[0m \n";
            filler.resize(lead, ' ');
            const std::string bytes = filler + c.styled + "\n" + filler;
            temp_file f(bytes);
            const int fd = ::open(f.path().c_str(), O_RDONLY);
            ASSERT_GE(fd, 0);
            for (unsigned read_bytes : {7u, 4096u}) {
                engine::file_search_options how;
                how.styled = true;
                how.read_bytes = read_bytes;
                how.part_bytes = 1000;
                how.first_bytes = 500;
                how.threads = 3;
                engine::file_search job;
                job.start(fd, 0, static_cast<int64_t>(bytes.size()), bytes_of(c.text),
                          c.text.size(), c.any_case, how);
                job.finish();
                EXPECT_EQ(job.result(), static_cast<int64_t>(lead) + c.skip) << read_bytes;
                EXPECT_EQ(job.result_length(), static_cast<int64_t>(c.styled.size()) - c.skip);
                // Not found from just after its start.
                job.start(fd, static_cast<int64_t>(lead) + c.skip + 1,
                          static_cast<int64_t>(bytes.size()), bytes_of(c.text), c.text.size(),
                          c.any_case, how);
                job.finish();
                EXPECT_EQ(job.result(), -1);
            }
            ::close(fd);
        }
    }
}

} // namespace

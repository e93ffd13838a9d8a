// Long random walks of moves in both views over files of several MB: after
// every move the page drawn must equal the page a model of the moves computes
// from the file's bytes alone, and hex rows must equal od's rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>

#include "platform/console.h"
#include "platform/mem/mem_platform.h"
#include "page_model.h"
#include "showstrm_probe.h"

namespace {

// The pairs of od's rows of 16 bytes from byte offset `skip` on, as
// "xx xx ...", one string per row.
std::vector<std::string> od_rows(const std::string& path, int64_t skip, int64_t count) {
    // The -v flag makes od print repeated rows in full instead of folding them into a '*', so the
    // row at index i begins i * 16 bytes after the skip.
    std::string cmd = "od -A n -t x1 -v -j " + std::to_string(skip);
    // A negative count leaves -N out, and od then reads to the end of the file.
    if (count >= 0) cmd += " -N " + std::to_string(count);
    cmd += " '" + path + "'";
    std::vector<std::string> rows;
    FILE* p = popen(cmd.c_str(), "r");
    // With no pipe the result is empty, so row() yields "" and the comparison for a row that holds
    // bytes fails instead of passing unnoticed.
    if (!p) return rows;
    char line[256];
    while (std::fgets(line, sizeof line, p)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
        rows.push_back(s.substr(s.find_first_not_of(' ')));
    }
    pclose(p);
    return rows;
}

// od's rows of a file at the two alignments that moves produce (rows that
// begin at byte 1 or at a multiple of 16); others are asked for as needed.
class od_oracle {
  public:
    explicit od_oracle(const std::string& path) : path_(path) {
        // Keys are the skip modulo 16. Byte numbers start at 1, so rows from byte 1 have key 0,
        // and rows from bytes 16, 32 and so on have key 15.
        at_[0] = od_rows(path, 0, -1);
        at_[15] = od_rows(path, 15, -1);
    }
    std::string row(int64_t first) {
        // For example, byte 48 gives skip 47, key 15 and index 47 / 16 = 2, the third row of the
        // listing that starts at skip 15.
        const int64_t skip = first - 1;
        auto it = at_.find(skip % 16);
        if (it != at_.end()) {
            size_t i = static_cast<size_t>(skip / 16);
            return i < it->second.size() ? it->second[i] : "";
        }
        // Another alignment (a page that begins at any byte): its page at once.
        if (skip < page_skip_ || (skip - page_skip_) % 16 != 0 ||
            (skip - page_skip_) / 16 >= static_cast<int64_t>(page_.size())) {
            // One od call fetches 64 rows, more than the 48 of the tallest page walked here, so
            // the later rows of the same page come from page_ without starting another process.
            page_skip_ = skip;
            page_ = od_rows(path_, skip, 16 * 64);
        }
        size_t i = static_cast<size_t>((skip - page_skip_) / 16);
        return i < page_.size() ? page_[i] : "";
    }

  private:
    std::string path_;
    std::map<int64_t, std::vector<std::string>> at_;
    int64_t page_skip_ = -1;
    std::vector<std::string> page_;
};

// The 16 pairs of a hex row on the screen, as od writes them.
std::string screen_pairs(int screen_row) {
    const std::string text = memplat::row_text(screen_row);
    std::string pairs;
    for (int i = 0; i < 16; ++i) {
        // Pairs start at offset 9 and take three characters, with two more before the ninth: pair
        // 7 is at 30, pair 8 at 35.
        std::string pair = text.substr(9 + 3 * i + (i >= 8 ? 2 : 0), 2);
        // A blank pair marks the end of the file's bytes in a short last row; od prints nothing
        // there either.
        if (pair == "  ") break;
        if (!pairs.empty()) pairs += ' ';
        pairs += pair;
    }
    return pairs;
}

// The order matters: walk() indexes the string "pPduEHFJ" with these values to record its trail.
enum move { pgdn, pgup, down, up, end, home, f5, jump };

// What the moves do, on display line and byte numbers alone.
struct walk_model {
    // Held by reference, so the string passed to walk() must outlive the model.
    const std::string& bytes;
    std::vector<display_line> lines;
    int rows;
    bool hex = false;
    int64_t top = 1;   // text: the top display line
    int64_t first = 1; // hex: the first row's byte number

    int64_t total() const { return static_cast<int64_t>(lines.size()); }
    int64_t length() const { return static_cast<int64_t>(bytes.size()); }

    void text_move(move m, int64_t at) {
        const int64_t after = top + rows; // the line after the page
        switch (m) {
        case pgdn:
            // A page down needs line `after` to exist; otherwise the page stays where it is, even
            // if its last rows are blank.
            if (total() >= after) top = after;
            break;
        case pgup:
            top = top <= rows ? 1 : top - rows;
            break;
        case down:
            if (top < total()) ++top;
            break;
        case up:
            top = std::max<int64_t>(top - 1, 1);
            break;
        case end:
            if (total() >= after) top = total() - rows + 2;
            break;
        case home:
            top = 1;
            break;
        case f5: {
            int64_t b = page_model::text_top_byte(bytes, lines, top);
            // Rounds down to a multiple of 16, so byte 100 gives 96; bytes 1 to 15 would give 0
            // and are raised to 1, the lowest byte number.
            first = std::max<int64_t>(b - b % 16, 1);
            hex = true;
            break;
        }
        case jump:
            top = page_model::line_of_byte(lines, at);
            break;
        }
    }

    void hex_move(move m, int64_t at) {
        const int64_t rem = first % 16;
        switch (m) {
        case pgdn:
            // Subtracting rem brings the page onto a multiple of 16. From byte 1 with 23 rows the
            // target is 1 + 368 - 1 = 368, so byte 368 is shown on both pages. The move is made
            // only if the target byte exists.
            if (first + 16 * rows - rem <= length()) first = first + 16 * rows - rem;
            break;
        case pgup:
            first = std::max<int64_t>(first - 16 * rows - rem, 1);
            break;
        case down:
            // The condition tests the first byte below the page, not the new top: scrolling stops
            // once the page shows the last byte. From byte 1 the step goes to 16, then 32.
            if (first + 16 * rows <= length()) first = first + 16 - rem;
            break;
        case up:
            // An unaligned top moves back by its remainder as well as a full row: 37 goes to 37 -
            // 16 - 5 = 16, not 32.
            first = std::max<int64_t>(first - 16 - rem, 1);
            break;
        case end: {
            // The end position depends on the bytes in the last 2048-byte block, a full block when
            // the length divides evenly. Length 10000 leaves 1808, so first is 10000 - 0 - 320 =
            // 9680; length 2100 leaves 52, so first is the block's own start, 2049.
            int64_t last_block = length() % 2048 ? length() % 2048 : 2048;
            first = last_block > 320 ? length() - length() % 16 - 320 : length() - last_block + 1;
            break;
        }
        case home:
            first = 1;
            break;
        case f5:
            // The way back uses the rounded first byte, which can lie before the line that F5
            // left, so two presses need not restore the same top.
            top = page_model::line_of_byte(lines, first);
            hex = false;
            break;
        case jump:
            // A jump keeps the byte unrounded, so hex rows can begin at any alignment; this is
            // what od_oracle's page_ serves.
            first = at;
            break;
        }
    }

    void apply(move m, int64_t at) { hex ? hex_move(m, at) : text_move(m, at); }
};

// The viewer's move for a model move; a jump places the window at a byte and
// redraws, as go-to-byte and the search do.
void play(showstrm& v, showstrm_probe p, move m, int64_t at) {
    switch (m) {
    case pgdn:
        v.aheadscreen();
        break;
    case pgup:
        v.backscreen();
        break;
    case down:
        v.aheadaline();
        break;
    case up:
        v.backaline();
        break;
    case end:
        v.gotoend();
        break;
    case home:
        v.gotostart();
        break;
    case f5:
        v.hexmode();
        break;
    case jump:
        p.go_to_byte(at);
        // Only the text view gets showpage() before the refresh; in hex mode refreshscreen()
        // follows the new position directly.
        if (!(p.view_flags() & showstrm::hex_mode)) p.showpage();
        v.refreshscreen();
        break;
    }
}

// The ASSERT macros return from this function only, so a caller must check for a fatal failure
// itself before going on.
void expect_model_page(walk_model& m, od_oracle& od) {
    if (m.hex) {
        for (int r = 0; r < m.rows; ++r) {
            const int64_t row_first = m.first + 16 * r;
            ASSERT_EQ(memplat::row_text(r + 3), page_model::hex_row(m.bytes, row_first))
                << "row " << r + 3 << " of the page at byte " << m.first;
            // Rows wholly past the end have no od output and are checked against the model alone.
            if (row_first <= m.length()) {
                ASSERT_EQ(screen_pairs(r + 3), od.row(row_first)) << "od at byte " << row_first;
            }
        }
        ASSERT_EQ(page_model::shown_byte(), std::to_string(m.first));
        ASSERT_EQ(page_model::shown_line(), "N/A");
        // The mark is due when the byte after the page does not exist: 23 rows from byte 1 cover
        // 368 bytes, so a 368-byte file already shows it.
        ASSERT_EQ(page_model::shows_end_of_file(), m.first + 16 * m.rows > m.length());
    } else {
        auto page = page_model::text_page(m.bytes, m.lines, m.top, m.rows);
        for (int r = 0; r < m.rows; ++r)
            ASSERT_EQ(memplat::row_text(r + 3), page[r])
                << "row " << r + 3 << " of the page at line " << m.top;
        ASSERT_EQ(page_model::shown_line(), std::to_string(m.top));
        ASSERT_EQ(page_model::shown_byte(),
                  std::to_string(page_model::text_top_byte(m.bytes, m.lines, m.top)));
        // top counts from 1 and lines from 0, so this is the index of the first line below the
        // page: top 1 with 23 rows gives 23, the 24th line.
        const size_t next = static_cast<size_t>(m.top - 1 + m.rows);
        // A following line that starts at or past the size of the file also counts as the end.
        const bool past_end = next >= m.lines.size() || m.lines[next].first >= m.bytes.size();
        ASSERT_EQ(page_model::shows_end_of_file(), past_end) << "at line " << m.top;
    }
}

void walk(const std::string& bytes, int screen_rows, unsigned seed, int moves) {
    if (screen_rows == 25) {
        memplat::reset();
    } else {
        memplat::reset(memplat::config{true, 50, true, false});
        dos::textmode(dos::C4350);
    }
    viewed f(bytes, "walk.bin", screen_rows == 25 ? dos::C80 : dos::C4350);
    auto p = f.probe();
    f.v->gotostart();
    // Two screen rows are not part of the page, which starts at screen row 3, so the model has 23
    // or 48 rows.
    walk_model m{bytes, reference_lines(bytes), screen_rows - 2};
    if (screen_rows != 25) f.v->text_mode(static_cast<unsigned char>(screen_rows));
    od_oracle od(f.file.path());
    expect_model_page(m, od);

    // The standard fixes mt19937's sequence, so a seed repeats the same moves on any platform;
    // plain modulo keeps that, where library distributions may differ.
    std::mt19937 rng(seed);
    // Mostly paging and scrolling; the ends, the switch and jumps now and then.
    const move weighted[] = {pgdn, pgdn, pgdn, pgdn, pgup, pgup, pgup, down, down, down,
                             up,   up,   up,   end,  home, f5,   f5,   jump, jump};
    std::string trail;
    for (int i = 0; i < moves; ++i) {
        const move mv = weighted[rng() % (sizeof weighted / sizeof weighted[0])];
        // Drawn for every move, used only by jumps. It ranges from 1 to the file size, so the file
        // must not be empty.
        const int64_t at = 1 + static_cast<int64_t>(rng() % bytes.size());
        trail += "pPduEHFJ"[mv];
        play(*f.v, p, mv, at);
        m.apply(mv, at);
        // Keeps the last 40 moves for the failure message, since a whole trail can run to
        // thousands of letters.
        SCOPED_TRACE("moves: " + trail.substr(trail.size() > 40 ? trail.size() - 40 : 0));
        expect_model_page(m, od);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

std::string text_file(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < size) {
        // Lengths run from 0 to 129, giving empty lines as well as ones wider than an 80-column
        // row.
        int len = static_cast<int>(rng() % 130);
        for (int i = 0; i < len; ++i) s += rng() % 11 == 0 ? '\t' : static_cast<char>('a' + i % 26);
        s += rng() % 3 ? "\n" : "\r\n";
    }
    // The cut to the exact size can fall inside a line, so the file need not end with a newline.
    s.resize(size);
    return s;
}

std::string long_lines(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < size) {
        s += std::string(rng() % 5000, static_cast<char>('A' + rng() % 26));
        if (rng() % 4 == 0) s += std::string(rng() % 3000, '\r'); // lines of many bytes
        s += '\n';
    }
    s.resize(size);
    return s;
}

std::string binary_file(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(size, ' ');
    // Takes the low eight bits, so zero bytes, control characters and values above 127 all can
    // occur.
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

TEST(ShowstrmWalk, TextFile) {
    // The 123 odd bytes leave a short last block, so End in hex goes to the block's start.
    walk(text_file(3 * 1024 * 1024 + 123, 1), 25, 11, 3000);
}

TEST(ShowstrmWalk, LongLinesOnFiftyRows) {
    // The size is a multiple of 2048, the case where the remainder is 0 and the last block counts
    // as full.
    walk(long_lines(2 * 1024 * 1024 + 2048, 2), 50, 12, 2000);
}

TEST(ShowstrmWalk, BinaryFile) {
    // The last block holds 4000 - 2048 = 1952 bytes, more than 320, so End in hex counts back from
    // the file's end.
    walk(binary_file(4 * 1024 * 1024 + 4000, 3), 25, 13, 3000);
}

TEST(ShowstrmWalk, SmallFiles) {
    // The sizes sit on and around the limits: 16 for a row, 368 for 23 hex rows, 2048 and 8192 for
    // whole blocks.
    const size_t sizes[] = {1, 15, 16, 17, 300, 368, 2048, 2100, 8192, 8193, 10000};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        walk(text_file(size, static_cast<unsigned>(size)), 25, 14, 300);
        walk(binary_file(size, static_cast<unsigned>(size)), 25, 15, 300);
    }
}

} // namespace

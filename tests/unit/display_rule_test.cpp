// The display rule, both of its rules, against the plain references: the
// breaks a count finds, where a window's scan stops, where a character
// begins, and which rows draw one cell a byte.
#include <gtest/gtest.h>

#include <random>

#include "tests/unit/showstrm_probe.h"
#include "tests/unit/utf8_reference.h"
#include "text/display_rule.h"

namespace {

using engine::display_rule;

const uint8_t* bytes_of(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// Where each display line begins, by the plain reference of the rule.
std::vector<size_t> reference_starts(const display_rule& rule, const std::string& s) {
    std::vector<size_t> starts;
    if (rule.utf8()) {
        for (const auto& l : utf8_reference::lines(s)) starts.push_back(l.first);
    } else {
        for (const display_line& l : reference_lines(s)) starts.push_back(l.first);
    }
    return starts;
}

std::vector<std::string> texts() {
    std::vector<std::string> out = {
        "",
        "abc\r\ndef\n",
        std::string(80, 'x') + "\n\n" + std::string(200, 'y'),
        "\t\tx\t" + std::string(75, 'z') + "\tend",
        std::string(79, 'a') + "\xe4\xb8\xad" + "b",     // a wide character in the last cell
        std::string(80, 'a') + "\xcc\x81\xcc\x81" + "c", // marks after a full row
        "\xe2\x80\x8b\xc3\xa9\xff\xc0\x80\n\xf0\x9f\x98\x80",
    };
    std::mt19937 rng(33);
    for (auto kind : {utf8_reference::text_kind::mixed, utf8_reference::text_kind::wide_lines,
                      utf8_reference::text_kind::marks, utf8_reference::text_kind::broken})
        out.push_back(utf8_reference::random_text(rng, kind, 3000));
    return out;
}

TEST(DisplayRule, ScansMatchTheReferences) {
    for (bool utf8 : {false, true}) {
        const display_rule rule = display_rule::of(utf8);
        for (const std::string& s : texts()) {
            const std::vector<size_t> starts = reference_starts(rule, s);
            const int64_t breaks = static_cast<int64_t>(starts.size()) - 1;
            engine::scan_state whole;
            EXPECT_EQ(rule.count(bytes_of(s), s.size(), s.size(), 80, &whole), breaks)
                << "utf8 " << utf8 << ", " << s.size() << " bytes";
            // Every line's start, as a window's scan finds it; one past the
            // last line leaves a break wanted.
            for (int64_t k = 1; k <= breaks + 1; ++k) {
                engine::scan_state st;
                int64_t left = k;
                const size_t at = rule.skip(
                    bytes_of(s), s.size(), [&] { return s.size(); }, 80, &st, &left);
                if (k <= breaks) {
                    EXPECT_EQ(left, 0);
                    EXPECT_EQ(at, starts[static_cast<size_t>(k)])
                        << "utf8 " << utf8 << ", line " << k + 1 << " of " << s.size() << " bytes";
                } else {
                    EXPECT_EQ(left, 1);
                }
            }
        }
    }
}

TEST(DisplayRule, CharactersAndRows) {
    const display_rule cp437 = display_rule::of(false), utf8 = display_rule::of(true);
    for (const std::string& s : texts())
        for (size_t i = 0; i < s.size(); ++i) {
            EXPECT_EQ(cp437.char_start_in(bytes_of(s), i, s.size()), i);
            EXPECT_EQ(utf8.char_start_in(bytes_of(s), i, s.size()),
                      utf8_reference::char_start(s, i))
                << "byte " << i;
        }
    // Rows of 80 cells: 81 bytes decide, or the text's end.
    struct row {
        std::string text;
        bool at_end, plain;
    };
    const row rows[] = {
        {std::string(81, 'a'), false, true},
        {std::string(80, 'a'), false, false},
        {std::string(80, 'a'), true, true},
        {"short\n", true, true},
        {"caf\xc3\xa9" + std::string(80, 'a'), false, false},
        {"a\r\n" + std::string(80, 'a'), false, false},
        {std::string(80, 'a') + "\xcc\x81", false, false}, // the mark would join the row
    };
    for (const row& r : rows) {
        const auto* p = bytes_of(r.text);
        const auto n = static_cast<int64_t>(r.text.size());
        EXPECT_TRUE(cp437.plain_row(p, 0, n, r.at_end, 80));
        EXPECT_EQ(utf8.plain_row(p, 0, n, r.at_end, 80), r.plain) << r.text;
    }
    // The line of a character a scan stops just before.
    struct shift {
        const char* ch;
        int column, lines;
    };
    const shift shifts[] = {
        {"\xe4\xb8\xad", 79, 1},
        {"\xe4\xb8\xad", 78, 0},
        {"\xcc\x81", 80, -1},
        {"\xcc\x81", 3, 0},
        {"a", 79, 0},
        {"\xff", 80, 0},
    };
    for (const shift& c : shifts) {
        const std::string s = c.ch;
        EXPECT_EQ(utf8.line_shift_at(bytes_of(s), s.size(), c.column, 80), c.lines) << c.column;
        EXPECT_EQ(cp437.line_shift_at(bytes_of(s), s.size(), c.column, 80), 0);
    }
}

// A scan that ends well inside the window never asks for the margin (a read
// of its own); one that reaches the data's end does.
TEST(DisplayRule, MarginAskedOnlyNearTheEnd) {
    const std::string s = std::string(10, 'a') + "\n" + std::string(500, 'b');
    for (int64_t wanted : {1, 100}) {
        int asked = 0;
        engine::scan_state st;
        int64_t left = wanted;
        display_rule::of(true).skip(
            bytes_of(s), s.size(),
            [&] {
                ++asked;
                return s.size();
            },
            80, &st, &left);
        EXPECT_EQ(asked, wanted == 1 ? 0 : 1);
    }
}

} // namespace

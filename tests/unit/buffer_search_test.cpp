// Text search against a plain position-by-position reference, on every
// instruction set this processor runs.
#include <gtest/gtest.h>

#include "tests/unit/naive_search.h"
#include "tests/unit/scan_test_data.h"
#include "text/buffer_search.h"

namespace {

using engine::scan_isa;

int64_t find(scan_isa isa, const uint8_t* p, size_t n, const std::string& needle, bool any_case) {
    return engine::find_text_isa(isa, p, n, reinterpret_cast<const uint8_t*>(needle.data()),
                                 needle.size(), any_case);
}

// Only letters fold: these pairs differ by the same bit 0x20 and must not
// match each other in any case.
TEST(TextSearch, AnyCaseFoldsLettersOnly) {
    struct row {
        std::string text, needle;
        int64_t exact, any_case;
    };
    const row rows[] = {
        {"say HeLLo", "hello", -1, 4}, {"x@y", "x`y", -1, -1},   {"[{]}", "{", 1, 1},
        {"\xC1\xE1", "\xE1", 1, 1},    {"\xC1", "\xE1", -1, -1}, {"Zz", "z", 1, 0},
        {"xaaab", "aab", 2, 2},
    };
    for (scan_isa isa : scan_test::usable_isas())
        for (const row& r : rows) {
            // Padding puts the text into whole chunks too, not only the tail.
            std::string text = std::string(200, '.') + r.text;
            auto at = [](int64_t i) { return i < 0 ? i : i + 200; };
            const uint8_t* p = reinterpret_cast<const uint8_t*>(text.data());
            EXPECT_EQ(find(isa, p, text.size(), r.needle, false), at(r.exact))
                << engine::scan_isa_name(isa) << " " << r.text;
            EXPECT_EQ(find(isa, p, text.size(), r.needle, true), at(r.any_case))
                << engine::scan_isa_name(isa) << " " << r.text;
        }
}

// Texts of few distinct bytes, so that partial matches abound; needles of 1
// to 30 bytes taken from the text (often at its very start or end, in changed
// case) or made up; the text ends at an unreadable page and is followed by
// junk the search must not look at.
TEST(TextSearch, FindMatchesReference) {
    std::mt19937 rng(3);
    scan_test::guarded_bytes mem(8192);
    const std::string alphabets[] = {"ab", "aAbB", "aA@`", "xyz \n",
                                     std::string("\0\x80\xC1\xE1", 4)};
    for (scan_isa isa : scan_test::usable_isas()) {
        SCOPED_TRACE(engine::scan_isa_name(isa));
        for (int round = 0; round < 3000; ++round) {
            size_t n = round < 200 ? round % 100 : rng() % 3000;
            std::string text;
            if (round % 6 == 5) {
                text = scan_test::random_bytes(rng, scan_test::bytes_kind::any, n);
            } else {
                const std::string& a = alphabets[round % 5];
                for (size_t i = 0; i < n; ++i) text += a[rng() % a.size()];
            }
            size_t len = 1 + rng() % 30;
            std::string needle;
            if (n >= len && rng() % 4 != 0) {
                size_t from = rng() % 3 == 0 ? 0 : rng() % 3 == 0 ? n - len : rng() % (n - len + 1);
                needle = text.substr(from, len);
                for (char& c : needle)
                    if (rng() % 2 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) c ^= 0x20;
            } else {
                const std::string& a = alphabets[rng() % 5];
                for (size_t i = 0; i < len; ++i) needle += a[rng() % a.size()];
            }
            std::string junk = text.substr(0, std::min<size_t>(text.size(), rng() % 40));
            const uint8_t* p = mem.place(text + junk);
            for (bool any_case : {false, true})
                ASSERT_EQ(find(isa, p, n, needle, any_case),
                          naive_search::find(text, needle, any_case))
                    << n << " bytes, needle of " << len << (any_case ? " any case" : " exact");
        }
    }
}

TEST(TextSearch, BestKernelIsTheOneUsed) {
    std::string text = std::string(5000, 'a') + "needle" + std::string(100, 'a');
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text.data());
    EXPECT_EQ(
        engine::find_text(p, text.size(), reinterpret_cast<const uint8_t*>("NEEDLE"), 6, true),
        5000);
    EXPECT_EQ(
        engine::find_text(p, text.size(), reinterpret_cast<const uint8_t*>("NEEDLE"), 6, false),
        -1);
}

} // namespace

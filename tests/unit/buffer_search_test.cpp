// Text search against a plain position-by-position reference, on every
// instruction set this processor runs.
#include <gtest/gtest.h>

#include <cpuid.h>

#include <algorithm>
#include <vector>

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

// The instruction sets this processor runs, read from the processor itself
// (CPUID, and XGETBV for the registers the system saves), apart from the
// feature tests the program makes.
std::vector<scan_isa> isas_by_cpuid() {
    unsigned a, b, c, d;
    std::vector<scan_isa> out{scan_isa::portable};
    if (!__get_cpuid(1, &a, &b, &c, &d)) return out;
    const bool sse2 = d >> 26 & 1, popcnt = c >> 23 & 1, osxsave = c >> 27 & 1, avx = c >> 28 & 1;
    unsigned b7 = 0, c7 = 0; // none of leaf 7's features without it
    __get_cpuid_count(7, 0, &a, &b7, &c7, &d);
    const bool bmi1 = b7 >> 3 & 1, avx2 = b7 >> 5 & 1, bmi2 = b7 >> 8 & 1;
    const bool avx512f = b7 >> 16 & 1, avx512bw = b7 >> 30 & 1, avx512vbmi = c7 >> 1 & 1;
    unsigned xcr0 = 0;
    if (osxsave) {
        unsigned high;
        __asm__("xgetbv" : "=a"(xcr0), "=d"(high) : "c"(0));
    }
    const bool ymm_saved = (xcr0 & 0x6) == 0x6, zmm_saved = (xcr0 & 0xE6) == 0xE6;
    const bool bits = popcnt && bmi1 && bmi2;
    const bool wide = sizeof(void*) == 8; // the AVX-512 kernels are 64-bit only
    if (sse2) out.push_back(scan_isa::sse2);
    if (bits && avx && avx2 && ymm_saved) out.push_back(scan_isa::avx2);
    if (wide && bits && avx512f && avx512bw && zmm_saved) out.push_back(scan_isa::avx512);
    if (wide && bits && avx512f && avx512bw && avx512vbmi && zmm_saved)
        out.push_back(scan_isa::avx512_vbmi);
    return out;
}

// The kernels the viewer's scans use are those of the best instruction set
// the processor runs (as it reports itself), each set's own table; and
// find_text, which goes through them, finds what they find.
TEST(TextSearch, TheBestKernelsAreTheProcessorsBest) {
    const std::vector<scan_isa> runs = isas_by_cpuid();
    for (scan_isa isa : engine::all_scan_isas)
        EXPECT_EQ(engine::scan_isa_usable(isa),
                  std::find(runs.begin(), runs.end(), isa) != runs.end())
            << engine::scan_isa_name(isa);
    EXPECT_EQ(engine::best_scan_isa(), runs.back()) << engine::scan_isa_name(runs.back());
    const engine::scan_kernels* tables[] = {&engine::portable_kernels, &engine::sse2_kernels,
                                            &engine::avx2_kernels, &engine::avx512_kernels,
                                            &engine::avx512_vbmi_kernels};
    EXPECT_EQ(&engine::best_scan_kernels(), tables[static_cast<int>(runs.back())]);
    for (scan_isa isa : runs)
        EXPECT_EQ(&engine::scan_kernels_for(isa), tables[static_cast<int>(isa)])
            << engine::scan_isa_name(isa);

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

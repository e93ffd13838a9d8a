// The UTF-8 text mode in the whole program: --utf8 and QOB_UTF8 turn it on,
// U switches it; on a file indexed in the background the page keeps its
// first byte and the totals become the new rule's.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "env_var.h"
#include "page_model.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "qob_run.h"
#include "showstrm_probe.h"
#include "utf8_reference.h"

namespace {

const std::string sample = "Voc\xc3\xaa ser\xc3\xa1\n";
const std::string as_utf8 = "Voc\xc3\xaa ser\xc3\xa1";
// Each byte its code page 437 character, as a UTF-8 terminal shows it.
const std::string as_cp437 = "Voc\xe2\x94\x9c\xc2\xac ser\xe2\x94\x9c\xc3\xad";

std::string row3() {
    std::string s = memplat::row_utf8(3);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TEST(QobUtf8, OnByTheOptionOrTheEnvironmentAndSwitchedByU) {
    struct start_case {
        const char* name;
        bool option_first, option_last;
        const char* env; // QOB_UTF8, null: unset
        bool on;
    };
    const start_case cases[] = {
        {"default", false, false, nullptr, false},
        {"--utf8 before the file", true, false, nullptr, true},
        {"--utf8 after the file", false, true, nullptr, true},
        {"QOB_UTF8=1", false, false, "1", true},
        {"QOB_UTF8=0", false, false, "0", false},
        {"QOB_UTF8 empty", false, false, "", false},
        {"--utf8 wins over QOB_UTF8=0", true, false, "0", true},
    };
    temp_file f(sample);
    for (const start_case& k : cases) {
        SCOPED_TRACE(k.name);
        env_var env("QOB_UTF8", k.env);
        memplat::reset();
        memplat::push_check([&] { EXPECT_EQ(row3(), k.on ? as_utf8 : as_cp437); });
        memplat::push_key(dos::key_for_ascii('u'));
        memplat::push_check([&] { EXPECT_EQ(row3(), k.on ? as_cp437 : as_utf8); });
        memplat::push_key(dos::key_for_ascii('U'));
        memplat::push_check([&] {
            EXPECT_EQ(row3(), k.on ? as_utf8 : as_cp437);
            EXPECT_EQ(page_model::shown_byte(), "1");
        });
        memplat::push_key(dos::K_ESC);
        std::vector<std::string> args{f.path()};
        if (k.option_first) args.insert(args.begin(), "--utf8");
        if (k.option_last) args.push_back("--utf8");
        EXPECT_EQ(qob_run::run(args), 0);
        EXPECT_EQ(memplat::script_left(), 0u);
    }
}

// U on a page far into a file of many blocks: the page keeps its first
// byte, its line is that byte's by the new rule, and End gives the new
// rule's totals.
TEST(QobUtf8, SwitchingOnALargeFileKeepsThePage) {
    std::mt19937 rng(17);
    const std::string bytes =
        utf8_reference::random_text(rng, utf8_reference::text_kind::mixed, 3 << 20);
    std::vector<int64_t> firsts;
    for (const auto& l : utf8_reference::lines(bytes))
        firsts.push_back(static_cast<int64_t>(l.first) + 1);
    const int64_t cp437_total = static_cast<int64_t>(reference_lines(bytes).size());
    temp_file f(bytes);
    memplat::reset();
    for (int i = 0; i < 40; ++i) memplat::push_key(dos::K_PGDN);
    std::string byte_before;
    memplat::push_check([&] { byte_before = page_model::shown_byte(); });
    memplat::push_key(dos::key_for_ascii('u'));
    memplat::push_check([&] {
        // The first byte of the character that held the page's first byte.
        const int64_t top = static_cast<int64_t>(utf8_reference::char_start(
                                bytes, static_cast<size_t>(std::stoll(byte_before) - 1))) +
                            1;
        EXPECT_EQ(page_model::shown_byte(), std::to_string(top));
        const int64_t line = std::upper_bound(firsts.begin(), firsts.end(), top) - firsts.begin();
        EXPECT_EQ(page_model::shown_line(), std::to_string(line));
    });
    memplat::push_key(dos::K_END);
    memplat::push_check([&] {
        EXPECT_NE(memplat::row_text(2).find("Lines=" + std::to_string(firsts.size()) + " "),
                  std::string::npos)
            << memplat::row_text(2);
    });
    memplat::push_key(dos::key_for_ascii('u'));
    memplat::push_key(dos::K_END);
    memplat::push_check([&] {
        EXPECT_NE(memplat::row_text(2).find("Lines=" + std::to_string(cp437_total) + " "),
                  std::string::npos)
            << memplat::row_text(2);
    });
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(qob_run::run({f.path()}), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
}

} // namespace

// Any text in any file: the search finds what a naive position-by-position
// search finds, in memory on every instruction set this processor runs, in a
// file split into parts of any size searched side by side by any number of
// threads, each streamed through reads of any size, from any start to any
// end, and in the viewer, where F2 or F3 and then F4 again and again show
// each hit in turn (its page, its highlighted cells) until the not-found box.
#include <fuzzer/FuzzedDataProvider.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "tests/fuzz/scratch_file.h"
#include "tests/unit/naive_search.h"
#include "tests/unit/page_model.h"
#include "tests/unit/showstrm_probe.h"
#include "text/file_search.h"
#include "viewer/showstrm.h"
#include "text/buffer_search.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "search: %s\n%s", what.c_str(), memplat::screen_text().c_str());
    std::abort();
}

const std::string& file_path() {
    return fuzz_scratch::file("hay.txt").file;
}

void in_memory(const std::string& hay, const std::string& needle, bool any_case) {
    // An allocation of exactly the text's size: a read past it is reported.
    std::vector<uint8_t> text(hay.begin(), hay.end());
    const int64_t want = naive_search::find(hay, 0, hay.size(), needle, any_case);
    for (engine::scan_isa isa : engine::all_scan_isas) {
        if (!engine::scan_isa_usable(isa)) continue;
        const int64_t got = engine::find_text_isa(isa, text.data(), text.size(),
                                                  reinterpret_cast<const uint8_t*>(needle.data()),
                                                  needle.size(), any_case);
        if (got != want)
            fail(std::string(engine::scan_isa_name(isa)) + " finds " + std::to_string(got) +
                 ", naive " + std::to_string(want));
    }
}

// The file search job with the given split: parts as small as one start
// position, so that occurrences straddle part boundaries and reads at every
// offset, and the first in file order must win whichever worker finds it.
void in_file(const std::string& hay, const std::string& needle, bool any_case, size_t from,
             size_t end, const engine::file_search_options& how) {
    int handle = -1;
    if (dos::_dos_open(file_path().c_str(), dos::O_READ, &handle) != 0) std::abort();
    int read_error = -1;
    const int64_t got = engine::find_in_file(
        handle, static_cast<int64_t>(from), static_cast<int64_t>(end),
        reinterpret_cast<const uint8_t*>(needle.data()), needle.size(), any_case, &read_error, how);
    dos::close(handle);
    const int64_t want = naive_search::find(hay, from, std::min(end, hay.size()), needle, any_case);
    if (got != want || read_error != 0)
        fail("the file search (" + std::to_string(how.first_bytes) + " first, then " +
             std::to_string(how.threads) + " threads, parts of " + std::to_string(how.part_bytes) +
             ", reads of " + std::to_string(how.read_bytes) + ") finds " + std::to_string(got) +
             ", naive " + std::to_string(want));
}

// The cells with bit 7 set, row after row: the text the page highlights.
std::string highlighted(int rows) {
    std::string s;
    for (int r = 3; r < 3 + rows; ++r)
        for (int c = 1; c <= dos::screen_width; ++c)
            if (memplat::attr_at(c, r) & 0x80) s += static_cast<char>(memplat::char_at(c, r));
    return s;
}

void in_viewer(const std::string& hay, const std::string& needle, bool any_case, bool hex) {
    memplat::reset();
    int handle = -1;
    if (dos::_dos_open(file_path().c_str(), dos::O_READ, &handle) != 0) std::abort();
    const std::vector<display_line> lines = reference_lines(hay);
    {
        std::unique_ptr<showstrm> v = make_viewer(3);
        v->open(file_path().c_str(), handle);
        v->gotostart();
        if (hex) v->hexmode();
        memplat::push_text(needle);
        memplat::push_key(dos::K_ENTER);
        // The not-found box is on the screen while it waits for a key.
        bool box = false;
        memplat::on_idle([&] {
            box = box || memplat::row_text(13).find("Text Not Found!") != std::string::npos;
        });
        // A new search begins with the page's second byte.
        size_t from = 1;
        for (int n = 0; n < 64; ++n) {
            const int rc =
                n == 0 ? (any_case ? v->anycase_search() : v->do_search()) : v->repeat_search();
            if (rc != 0) fail("the search failed: " + std::to_string(rc));
            const int64_t hit = naive_search::find(hay, from, hay.size(), needle, any_case);
            // The box waits for a key, which stays for the main loop to drop.
            while (dos::_bios_keybrd(0x11)) dos::_bios_keybrd(0x10);
            if (hit < 0) {
                if (!box) fail("no not-found box where naive finds nothing");
                break;
            }
            if (box) fail("the not-found box where naive finds byte " + std::to_string(hit + 1));
            if (hex) {
                if (page_model::shown_byte() != std::to_string(hit + 1))
                    fail("the hex page does not begin with byte " + std::to_string(hit + 1));
            } else {
                const int64_t line = page_model::line_of_byte(lines, hit + 1);
                if (page_model::shown_line() != std::to_string(line))
                    fail("the page is not line " + std::to_string(line) + "'s");
                if (highlighted(23) != hay.substr(static_cast<size_t>(hit), needle.size()))
                    fail("the highlight is not the text found at " + std::to_string(hit + 1));
            }
            from = static_cast<size_t>(hit) + needle.size();
            box = false;
        }
        memplat::on_idle(nullptr);
    }
    dos::close(handle);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const bool any_case = in.ConsumeBool();
    const bool hex = in.ConsumeBool();
    const size_t from_pick = in.ConsumeIntegral<uint16_t>();
    const size_t end_pick = in.ConsumeIntegral<uint16_t>();
    engine::file_search_options how;
    how.threads = in.ConsumeIntegralInRange<int>(1, 4);
    how.part_bytes = in.ConsumeIntegralInRange<int64_t>(1, 300);
    how.read_bytes = in.ConsumeIntegralInRange<unsigned>(1, 300);
    how.first_bytes = in.ConsumeIntegralInRange<int64_t>(0, 300);
    std::string needle = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(1, 40));
    if (needle.empty()) return 0;
    const std::string hay = in.ConsumeRemainingBytesAsString();

    in_memory(hay, needle, any_case);

    test_files::write_all(file_path(), hay, O_TRUNC);
    const size_t from = from_pick % (hay.size() + 2);
    const size_t end = end_pick % (hay.size() + 64);
    in_file(hay, needle, any_case, from, end, how);
    // As the viewer runs it: its split, one part for a file this small.
    in_file(hay, needle, any_case, from, end, engine::file_search_options{});

    // What can be typed at the prompt: 1 to 30 printable characters.
    std::string typed;
    for (char c : needle)
        if (typed.size() < 30) typed += static_cast<char>(0x20 + static_cast<uint8_t>(c) % 95);
    in_viewer(hay, typed, any_case, hex);
    return 0;
}

// Any file content and length, viewed through any series of moves: the
// totals on the status line equal a plain count of the display lines, and
// after each move every text row is the 80 cells that the file's own bytes
// give for the line (or, in hex, the byte number) that the status line names.
// The file may grow or shrink under the viewer; it is then only required not
// to fault (the sanitizers watch every read of the window). And the index
// pass by the UTF-8 text mode's rule, split into parts of a few blocks,
// gives every entry a plain reading of that rule gives.
#include <fuzzer/FuzzedDataProvider.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "tests/fuzz/scratch_file.h"
#include "tests/unit/page_model.h"
#include "tests/unit/showstrm_probe.h"
#include "tests/unit/utf8_reference.h"
#include "text/index_pass.h"
#include "text/line_table.h"
#include "viewer/showstrm.h"

namespace {

// The moves so far, for the report of a failure.
std::string trail;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "page: %s after%s\n%s", what.c_str(), trail.c_str(),
                 memplat::screen_text().c_str());
    std::abort();
}

// One file for the whole run, rewritten for every input.
const std::string& file_path() {
    return fuzz_scratch::file("view.txt").file;
}

// The file: the input's bytes, with a long run of one byte or character
// before or after them now and then, so that lengths reach past the window,
// the blocks and the index pass's reads without long inputs (and, in UTF-8,
// sequences lie across every block's end).
std::string make_file(FuzzedDataProvider& in) {
    const int pad_kind = in.ConsumeIntegralInRange(0, 31);
    const char* fill = in.PickValueInArray<const char*>(
        {"a", "\n", "\t", "\r", "\0", "\xFF", "\xe4\xb8\xad", "\xf0\x9f\x98\x80", "e\xcc\x81"});
    const bool pad_first = in.ConsumeBool();
    size_t pad = 0;
    if (pad_kind == 29) pad = in.ConsumeIntegralInRange<size_t>(0, 5 * showstrm::window_size);
    if (pad_kind >= 30) pad = showstrm::scan_size - 4096 + in.ConsumeIntegralInRange(0, 8192);
    std::string data = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 12000));
    const size_t fill_len = *fill ? std::strlen(fill) : 1; // "\0" is one NUL
    std::string run;
    while (run.size() < pad) run.append(fill, fill_len);
    run.resize(pad);
    return pad_first ? run + data : data + run;
}

// The UTF-8 rule's index pass over the file, in parts of a few blocks on
// one to three workers, against the plain reading of the rule.
void check_utf8_index(const std::string& bytes, FuzzedDataProvider& in) {
    const int64_t part_blocks = in.ConsumeIntegralInRange<int64_t>(1, 6);
    const int threads = in.ConsumeIntegralInRange(1, 3);
    const std::vector<utf8_reference::entry> want = utf8_reference::index(bytes);
    const int64_t blocks = static_cast<int64_t>(want.size()) - 1;
    const int fd = ::open(file_path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    engine::line_table table;
    if (!table.reset(blocks + 2)) std::abort();
    engine::index_pass pass;
    pass.start(
        fd, static_cast<int64_t>(bytes.size()), 80, &table,
        {threads, part_blocks * engine::index_pass::block_size, engine::display_rule::of(true)});
    pass.finish();
    ::close(fd);
    for (int64_t b = 0; b <= blocks + 1; ++b) {
        const utf8_reference::entry& e = want[static_cast<size_t>(std::min(b, blocks))];
        if (table.line(b) != e.line || table.column(b) != e.column)
            fail("UTF-8 index entry " + std::to_string(b) + " is line " +
                 std::to_string(table.line(b)) + " column " + std::to_string(table.column(b)) +
                 ", not " + std::to_string(e.line) + " " + std::to_string(e.column) +
                 " (parts of " + std::to_string(part_blocks) + " blocks)");
    }
}

// The number after a label of the status line (the labels stay whole for
// files of this size).
int64_t number_after(const std::string& label) {
    const std::string row = memplat::row_text(2);
    const size_t at = row.find(label);
    if (at == std::string::npos) fail("no " + label + " on the status line");
    const size_t first = row.find_first_not_of(' ', at + label.size());
    const size_t end = row.find(' ', first);
    const std::string s = row.substr(first, end - first);
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos)
        fail("no number after " + label + ": " + s);
    return std::stoll(s);
}

// The page on the screen against the file's bytes.
void check_page(const std::string& bytes, const std::vector<display_line>& lines, int rows,
                bool hex) {
    const int64_t total = static_cast<int64_t>(lines.size());
    if (number_after("Total Lines=") != total) fail("Total Lines is not " + std::to_string(total));
    if (number_after("Filelength=") != static_cast<int64_t>(bytes.size()))
        fail("Filelength is wrong");
    if (hex) {
        if (page_model::shown_line() != "N/A") fail("a line number in hex");
        const int64_t first = number_after("Byte");
        if (first < 1 || first > std::max<int64_t>(1, static_cast<int64_t>(bytes.size())))
            fail("a hex page from byte " + std::to_string(first));
        for (int r = 0; r < rows; ++r)
            if (memplat::row_text(r + 3) != page_model::hex_row(bytes, first + 16 * r))
                fail("hex row " + std::to_string(r + 3) + " is not the file's");
        return;
    }
    const int64_t top = number_after("Line");
    if (top < 1 || top > total) fail("a page from line " + std::to_string(top));
    const std::vector<std::string> page = page_model::text_page(bytes, lines, top, rows);
    for (int r = 0; r < rows; ++r) {
        if (memplat::row_text(r + 3) != page[static_cast<size_t>(r)])
            fail("row " + std::to_string(r + 3) + " is not line " + std::to_string(top + r));
        for (int c = 1; c <= dos::screen_width; ++c)
            if (memplat::attr_at(c, r + 3) != 0x07) fail("a text cell not in the text colour");
    }
}

enum move { pgdn, pgup, down, up, end, home, f5, go_line, go_byte, rows50, shrink, grow, moves };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    trail.clear();
    const std::string bytes = make_file(in);
    test_files::write_all(file_path(), bytes, O_TRUNC);
    const std::vector<display_line> lines = reference_lines(bytes);
    check_utf8_index(bytes, in);

    memplat::config c;
    c.rows_available = 50;
    memplat::reset(c);
    int handle = -1;
    if (dos::_dos_open(file_path().c_str(), dos::O_READ, &handle) != 0) std::abort();
    {
        std::unique_ptr<showstrm> v = make_viewer(3);
        v->open(file_path().c_str(), handle);
        if (v->gotostart() != 0) fail("the first page failed");
        if (v->total_lines() != static_cast<int64_t>(lines.size()))
            fail("total_lines is " + std::to_string(v->total_lines()) + ", the file has " +
                 std::to_string(lines.size()));
        if (v->length() != static_cast<int64_t>(bytes.size())) fail("the length is wrong");

        int rows = 23;
        bool hex = false;
        bool aligned = true; // the page begins a display line (text) or the model holds
        bool same_file = true;
        check_page(bytes, lines, rows, hex);
        for (int step = 0; step < 48 && in.remaining_bytes() > 0; ++step) {
            const move m = static_cast<move>(in.ConsumeIntegralInRange<int>(0, moves - 1));
            static const char* const names[] = {"PgDn", "PgUp", "Down", "Up",  "End",    "Home",
                                                "F5",   "F7",   "F6",   "F12", "shrink", "grow"};
            trail += std::string(" ") + names[m];
            int rc = 0;
            const std::string byte_before = page_model::shown_byte();
            switch (m) {
            case pgdn:
                rc = v->aheadscreen();
                break;
            case pgup:
                rc = v->backscreen();
                break;
            case down:
                rc = v->aheadaline();
                break;
            case up:
                rc = v->backaline();
                break;
            case end:
                rc = v->gotoend();
                break;
            case home:
                rc = v->gotostart();
                aligned = true;
                break;
            case f5:
                rc = v->hexmode();
                hex = !hex;
                aligned = true;
                break;
            case go_line:
            case go_byte: {
                // Whatever can be typed: digits mostly, signs, blanks, letters.
                std::string typed;
                for (int n = in.ConsumeIntegralInRange(0, 22); n > 0; --n)
                    typed += in.PickValueInArray({'0', '1', '2', '5', '9', '9', '-', ' ', 'x'});
                trail += " '" + typed + "'";
                memplat::push_text(typed);
                memplat::push_key(dos::K_ENTER);
                if (m == go_line) {
                    rc = v->jumptoline();
                    // An empty entry leaves the page, and its view, as it was.
                    if (!typed.empty()) {
                        hex = false;
                        aligned = true;
                    }
                } else {
                    rc = v->jumptobyte();
                    // In text, a page from that very byte: mid-line, so
                    // the line model does not describe it.
                    aligned = hex || typed.find_first_of("0123456789") == std::string::npos;
                }
                break;
            }
            case rows50: {
                rows = rows == 23 ? 48 : 23;
                dos::textmode(rows == 48 ? dos::C4350 : dos::C80);
                rc = v->text_mode(static_cast<unsigned char>(rows + 2));
                break;
            }
            case shrink:
                if (::truncate(file_path().c_str(),
                               static_cast<off_t>(
                                   in.ConsumeIntegralInRange<size_t>(0, bytes.size()))) != 0)
                    std::abort();
                same_file = false;
                break;
            case grow:
                test_files::write_all(file_path(), in.ConsumeBytesAsString(4096), O_APPEND);
                break;
            case moves:
                break;
            }
            // A text page that moves by a line, back a page or to the end
            // begins a display line; PgDn goes on from where the page ended.
            if ((m == down || m == up || m == pgup || m == end) &&
                page_model::shown_byte() != byte_before)
                aligned = true;
            if (!same_file) continue;
            if (rc != 0) fail("a move on a regular file failed: " + std::to_string(rc));
            if (aligned || hex) check_page(bytes, lines, rows, hex);
        }
    }
    dos::close(handle);
    return 0;
}

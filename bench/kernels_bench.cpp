// The scanning kernels streaming a file as the viewer would, for timing
// side by side with wc and grep (bench/run.sh):
//   index FILE [ISA]             count_breaks per 2048-byte block; prints the
//                                display lines
//   index-utf8 FILE [ISA]        the same by the UTF-8 text mode's rule
//   pass FILE [utf8|styled] [ISA] the index pass as the viewer starts it,
//                                on every core (default, UTF-8 or styled
//                                rule), from opening the file to the totals
//   search FILE TEXT [-i]        the file search job as the viewer runs it
//                                (parts searched side by side on every
//                                core); prints the byte offset found, or -1
//   search-job FILE TEXT [-i] [ISA]
//                                the same job, with ISA's kernels
//   search FILE TEXT [-i] ISA    find_text with ISA's kernels on this thread
//                                alone, over the reads, each keeping the
//                                last TEXT length - 1 bytes of the one before
// Reads are 256 KiB. ISA picks one instruction set (default: the best); for
// the pass and the job, the viewer's own choice is capped at it.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "text/file_search.h"
#include "text/index_pass.h"
#include "text/line_scan.h"
#include "text/line_table.h"
#include "text/utf8_rule.h"
#include "text/buffer_search.h"

namespace {

constexpr size_t read_size = 256 * 1024;
constexpr size_t block_size = 2048;
constexpr size_t keep_room = 64; // room before the read for the kept bytes

bool isa_named(const char* name, engine::scan_isa* isa) {
    for (engine::scan_isa i : engine::all_scan_isas)
        if (std::strcmp(name, engine::scan_isa_name(i)) == 0) {
            if (!engine::scan_isa_usable(i)) return false;
            *isa = i;
            return true;
        }
    return false;
}

// Reads until the buffer is full or the file ends (read may return less).
ssize_t fill(int fd, uint8_t* p, size_t n) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::read(fd, p + got, n - got);
        if (r < 0) return -1;
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

// isa: null for the kernels the viewer calls (the best ones).
int index_file(int fd, const engine::scan_isa* isa) {
    std::vector<uint8_t> buf(read_size);
    // The line index the viewer keeps: line and column at each block's end.
    std::vector<int64_t> lines;
    std::vector<int> columns;
    int64_t line = 1;
    int column = 0;
    for (;;) {
        ssize_t got = fill(fd, buf.data(), read_size);
        if (got < 0) return std::perror("read"), 1;
        for (size_t at = 0; at < static_cast<size_t>(got); at += block_size) {
            size_t n = std::min(block_size, static_cast<size_t>(got) - at);
            line += isa ? engine::count_breaks_isa(*isa, buf.data() + at, n, 80, &column)
                        : engine::count_breaks(buf.data() + at, n, 80, &column);
            lines.push_back(line);
            columns.push_back(column);
        }
        if (static_cast<size_t>(got) < read_size) break;
    }
    std::printf("%lld\n", static_cast<long long>(line));
    return 0;
}

// The UTF-8 text mode's rule, as index_file: each read keeps 3 bytes of
// lookahead beyond its blocks for a character that crosses the read's end.
int index_utf8_file(int fd, const engine::scan_isa* isa) {
    std::vector<uint8_t> buf(read_size + 3);
    std::vector<int64_t> lines;
    std::vector<int> columns;
    int64_t line = 1;
    engine::utf8_state state;
    size_t held = 0; // lookahead bytes kept at the buffer's start
    for (;;) {
        ssize_t got = fill(fd, buf.data() + held, read_size + 3 - held);
        if (got < 0) return std::perror("read"), 1;
        const size_t have = held + static_cast<size_t>(got);
        const size_t blocks_end = have == read_size + 3 ? read_size : have;
        for (size_t at = 0; at < blocks_end; at += block_size) {
            size_t n = std::min(block_size, blocks_end - at);
            line +=
                isa ? engine::count_breaks_utf8_isa(*isa, buf.data() + at, n, have - at, 80, &state)
                    : engine::count_breaks_utf8(buf.data() + at, n, have - at, 80, &state);
            lines.push_back(line);
            columns.push_back(state.column);
        }
        if (blocks_end < read_size) break;
        held = have - blocks_end;
        std::memmove(buf.data(), buf.data() + blocks_end, held);
    }
    std::printf("%lld\n", static_cast<long long>(line));
    return 0;
}

int pass_file(int fd, bool utf8, bool styled) {
    const off_t length = ::lseek(fd, 0, SEEK_END);
    if (length < 0) return std::perror("lseek"), 1;
    const int64_t blocks = (length + 2047) / 2048;
    engine::line_table table;
    if (!table.reset(blocks + 2)) return std::fputs("no memory for the index\n", stderr), 1;
    engine::index_pass pass;
    engine::index_pass_options how;
    how.rule = styled ? engine::display_rule::styled_utf8() : engine::display_rule::of(utf8);
    pass.start(fd, length, 80, &table, how);
    pass.finish();
    if (pass.read_error()) return std::fputs("a read failed\n", stderr), 1;
    std::printf("%lld\n", static_cast<long long>(table.line(blocks)));
    return 0;
}

// The job the viewer's search runs, with its own split, waited for here.
int search_job(int fd, const std::string& text, bool any_case) {
    const int64_t length = ::lseek(fd, 0, SEEK_END);
    engine::file_search job;
    job.start(fd, 0, length, reinterpret_cast<const uint8_t*>(text.data()), text.size(), any_case);
    job.finish();
    if (job.read_error() != 0) return std::fputs("read error\n", stderr), 1;
    std::printf("%lld\n", static_cast<long long>(job.result()));
    return 0;
}

int search_file(int fd, const std::string& text, bool any_case, const engine::scan_isa* isa) {
    if (!isa) return search_job(fd, text, any_case);
    if (text.empty() || text.size() > keep_room) return std::fputs("bad text\n", stderr), 2;
    std::vector<uint8_t> buf(keep_room + read_size);
    uint8_t* const read_at = buf.data() + keep_room;
    size_t kept = 0;
    long long base = 0; // file offset of read_at[0]
    for (;;) {
        ssize_t got = fill(fd, read_at, read_size);
        if (got < 0) return std::perror("read"), 1;
        const uint8_t* from = read_at - kept;
        size_t n = kept + static_cast<size_t>(got);
        const uint8_t* needle = reinterpret_cast<const uint8_t*>(text.data());
        int64_t hit = engine::find_text_isa(*isa, from, n, needle, text.size(), any_case);
        if (hit >= 0) return std::printf("%lld\n", base - static_cast<long long>(kept) + hit), 0;
        if (static_cast<size_t>(got) < read_size) break;
        kept = std::min(text.size() - 1, n);
        std::memmove(read_at - kept, from + n - kept, kept);
        base += got;
    }
    std::puts("-1");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Not best_scan_isa() yet: the first call fixes the choice, which a set
    // named on the command line caps.
    engine::scan_isa isa = engine::scan_isa::portable;
    bool chosen = false; // an instruction set named on the command line
    bool any_case = false;
    std::vector<std::string> rest;
    for (const std::string& a : args) {
        if (a == "-i")
            any_case = true;
        else if (isa_named(a.c_str(), &isa))
            chosen = true;
        else
            rest.push_back(a);
    }
    if (chosen)
        engine::cap_scan_isa(isa); // before any scan: the pass and the job use it
    else
        isa = engine::best_scan_isa();
    if (rest.size() == 1 && rest[0] == "isa")
        return std::puts(engine::scan_isa_name(engine::best_scan_isa())), 0;
    if (rest.size() < 2) {
        std::fprintf(stderr,
                     "usage: %s index|index-utf8 FILE [ISA] | pass FILE [utf8|styled] [ISA] | "
                     "search FILE TEXT [-i] [ISA] | search-job FILE TEXT [-i] [ISA] | isa\n",
                     argv[0]);
        return 2;
    }
    int fd = ::open(rest[1].c_str(), O_RDONLY);
    if (fd < 0) return std::perror(rest[1].c_str()), 1;
    const engine::scan_isa* pick = chosen ? &isa : nullptr;
    if (rest[0] == "index" && rest.size() == 2) return index_file(fd, pick);
    if (rest[0] == "index-utf8" && rest.size() == 2) return index_utf8_file(fd, pick);
    if (rest[0] == "pass" && rest.size() <= 3)
        return pass_file(fd, rest.size() == 3 && rest[2] == "utf8",
                         rest.size() == 3 && rest[2] == "styled");
    if (rest[0] == "search" && rest.size() == 3) return search_file(fd, rest[2], any_case, pick);
    if (rest[0] == "search-job" && rest.size() == 3) return search_job(fd, rest[2], any_case);
    std::fputs("unknown command\n", stderr);
    return 2;
}

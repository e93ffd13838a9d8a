// Every move of the viewer (PgDn, PgUp, Down, Up, End, Home, F5 both ways, in
// the text and the hex view) many times on a 10 GB sparse file and on a 10 KB
// file in one run: a move must cost the same on both, so the ratio of the
// per-move costs stays near 1 (below 2).
// Usage: scroll_bench [size of the big file in GB, default 10]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/mem/mem_platform.h"
#include "viewer/showstrm.h"

namespace {

constexpr int pairs = 2000; // moves there and back per measurement

// Text lines of every length up to 150 characters, tabs among them.
std::string text(size_t size) {
    std::string s;
    for (unsigned i = 0; s.size() < size; ++i) {
        s += std::string(i * 37 % 151, static_cast<char>('a' + i % 26));
        if (i % 5 == 0) s += "\tand a tab";
        s += "\r\n";
    }
    s.resize(size);
    return s;
}

// A file of `size` bytes: text at its start and its end, a hole between.
std::string make_file(const char* dir, const char* name, int64_t size) {
    std::string path = std::string(dir) + "/" + name;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::ftruncate(fd, size) != 0) std::exit(1);
    const std::string t = text(static_cast<size_t>(std::min<int64_t>(size, 1 << 20)));
    if (::pwrite(fd, t.data(), t.size(), 0) < 0) std::exit(1);
    if (size > 2 * static_cast<int64_t>(t.size()) &&
        ::pwrite(fd, t.data(), t.size(), size - static_cast<int64_t>(t.size())) < 0)
        std::exit(1);
    ::close(fd);
    return path;
}

struct viewer_on {
    int handle = -1;
    std::unique_ptr<showstrm> v;
    explicit viewer_on(const std::string& path) {
        if (dos::_dos_open(path.c_str(), dos::O_READ, &handle) != 0) std::exit(1);
        v = std::make_unique<showstrm>(0x3E, 0x3F, 0x07, 0x3E, 0x04, 3, 25, 25, 80);
        v->open(path.c_str(), handle);
        v->gotostart(); // builds the line index (not measured)
    }
    ~viewer_on() { dos::close(handle); }
    bool hex = false;
    // The case's view, on its first page or after End.
    void start(bool want_hex, bool at_end) {
        if (hex != want_hex) v->hexmode();
        hex = want_hex;
        v->gotostart();
        if (at_end) v->gotoend();
    }
};

// Microseconds per move: the best of three runs of `pairs` move pairs.
struct pair_case {
    const char* name;
    bool hex;
    bool at_end; // measured on the last pages, after End
    int (showstrm::*there)();
    int (showstrm::*back)();
};

double per_move_us(viewer_on& on, const pair_case& k) {
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        on.start(k.hex, k.at_end);
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < pairs; ++i) {
            (on.v.get()->*k.there)();
            (on.v.get()->*k.back)();
        }
        std::chrono::duration<double, std::micro> d = std::chrono::steady_clock::now() - t0;
        best = std::min(best, d.count() / (2 * pairs));
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    const int64_t gb = argc > 1 ? std::atoll(argv[1]) : 10;
    char tmpl[] = "/tmp/qob_scrollbench_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    memplat::reset();
    const std::string small_path = make_file(tmpl, "small", 10 * 1024);
    const std::string big_path = make_file(tmpl, "big", gb << 30);

    auto t0 = std::chrono::steady_clock::now();
    viewer_on small(small_path), big(big_path);
    std::chrono::duration<double> opened = std::chrono::steady_clock::now() - t0;
    std::printf("opened both (index pass of %lld GB) in %.1f s; index of the big file: %zu bytes\n",
                static_cast<long long>(gb), opened.count(), big.v->index_bytes());

    const pair_case cases[] = {
        {"PgDn + PgUp", false, false, &showstrm::aheadscreen, &showstrm::backscreen},
        {"Down + Up", false, false, &showstrm::aheadaline, &showstrm::backaline},
        {"PgUp + PgDn at the end", false, true, &showstrm::backscreen, &showstrm::aheadscreen},
        {"Up + Down at the end", false, true, &showstrm::backaline, &showstrm::aheadaline},
        {"End + Home", false, false, &showstrm::gotoend, &showstrm::gotostart},
        {"F5 + F5 (text, hex)", false, true, &showstrm::hexmode, &showstrm::hexmode},
        {"hex PgDn + PgUp", true, false, &showstrm::aheadscreen, &showstrm::backscreen},
        {"hex Down + Up", true, false, &showstrm::aheadaline, &showstrm::backaline},
        {"hex PgUp + PgDn at the end", true, true, &showstrm::backscreen, &showstrm::aheadscreen},
        {"hex End + Home", true, false, &showstrm::gotoend, &showstrm::gotostart},
    };
    std::printf("%-28s %12s %12s %8s\n", "moves (per move)", "10 KB us", "big us", "ratio");
    double worst = 0;
    for (const pair_case& k : cases) {
        const double s = per_move_us(small, k), b = per_move_us(big, k);
        worst = std::max(worst, b / s);
        std::printf("%-28s %12.2f %12.2f %8.2f\n", k.name, s, b, b / s);
    }
    std::printf("worst ratio %.2f (a move costs the same at any size: below 2)\n", worst);

    ::unlink(small_path.c_str());
    ::unlink(big_path.c_str());
    ::rmdir(tmpl);
    return 0;
}

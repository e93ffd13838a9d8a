// Test data for the scanning kernels: random bytes of several kinds, and a
// buffer whose last byte is followed by an unreadable page, so that a kernel
// reading past its end crashes the test instead of passing by luck.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "text/scan_isa.h"

namespace scan_test {

// The instruction sets this processor runs (the portable one at least).
inline std::vector<engine::scan_isa> usable_isas() {
    std::vector<engine::scan_isa> out;
    for (engine::scan_isa isa : engine::all_scan_isas)
        if (engine::scan_isa_usable(isa)) out.push_back(isa);
    return out;
}

enum class bytes_kind {
    any,       // all 256 values alike
    text,      // words, LF, CR LF, CR alone, TABs, lines of 0 to 250 columns
    specials,  // mostly TAB, LF and CR between short runs of letters
    long_runs, // lines far longer than the width, few line ends
};

struct kind_case {
    bytes_kind kind;
    const char* name;
};
const kind_case all_kinds[] = {{bytes_kind::any, "any"},
                               {bytes_kind::text, "text"},
                               {bytes_kind::specials, "specials"},
                               {bytes_kind::long_runs, "long_runs"}};

inline std::string random_bytes(std::mt19937& rng, bytes_kind kind, size_t n) {
    std::string s;
    auto pick = [&](int k) { return static_cast<int>(rng() % static_cast<unsigned>(k)); };
    while (s.size() < n) {
        switch (kind) {
        case bytes_kind::any:
            s += static_cast<char>(rng());
            break;
        case bytes_kind::text: {
            // A run of plain columns, then one line end or TAB; runs end
            // near the 80th column often.
            int run = pick(4) == 0 ? 60 + pick(25) : pick(pick(3) == 0 ? 250 : 40);
            for (int i = 0; i < run; ++i) s += static_cast<char>('a' + pick(26));
            const char* ends[] = {"\n", "\r\n", "\r", "\t", "\t\t", " "};
            s += ends[pick(6)];
            break;
        }
        case bytes_kind::specials:
            s += "\t\n\ra"[pick(4)];
            if (pick(3) == 0) s += std::string(pick(12), 'x');
            break;
        case bytes_kind::long_runs:
            s += std::string(pick(400), static_cast<char>(0x80 + pick(128)));
            s += "\n\t\r"[pick(3)];
            break;
        }
    }
    s.resize(n);
    return s;
}

// Calls round(isa, kind, r) for r below rounds, for every instruction set
// this processor runs and every kind of bytes, traced with their names.
template <class Round> void for_each_isa_and_kind(int rounds, Round round) {
    for (engine::scan_isa isa : usable_isas()) {
        SCOPED_TRACE(engine::scan_isa_name(isa));
        for (const kind_case& kind : all_kinds) {
            SCOPED_TRACE(kind.name);
            for (int r = 0; r < rounds; ++r) {
                round(isa, kind.kind, r);
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
}

// Holds bytes that end exactly where an unreadable page begins.
class guarded_bytes {
  public:
    explicit guarded_bytes(size_t capacity) {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        usable_ = (capacity + page_ - 1) / page_ * page_;
        base_ = static_cast<uint8_t*>(mmap(nullptr, usable_ + page_, PROT_READ | PROT_WRITE,
                                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(base_ + usable_, page_, PROT_NONE);
    }
    ~guarded_bytes() { munmap(base_, usable_ + page_); }
    guarded_bytes(const guarded_bytes&) = delete;
    guarded_bytes& operator=(const guarded_bytes&) = delete;

    // A copy of s whose last byte is the last readable one.
    const uint8_t* place(const std::string& s) {
        uint8_t* p = base_ + usable_ - s.size();
        std::memcpy(p, s.data(), s.size());
        return p;
    }

  private:
    size_t page_ = 0, usable_ = 0;
    uint8_t* base_ = nullptr;
};

} // namespace scan_test

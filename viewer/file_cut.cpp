// A viewed file cut short: what was kept of the bytes counted, compared with
// the file as it is now.
#include "viewer/file_cut.h"

#include <algorithm>
#include <cstring>

namespace viewer {

void file_cut::counted(const file_reader& file, int64_t length) {
    length_ = length;
    head_count_ = tail_count_ = 0;
    if (!file.attached() || length <= 0) return;
    const auto n = static_cast<unsigned>(std::min<int64_t>(kept, length));
    unsigned got = 0;
    file.read_quiet(0, head_, n, &got);
    head_count_ = got;
    got = 0;
    file.read_quiet(length - n, tail_, n, &got);
    tail_count_ = got;
}

bool file_cut::same(const file_reader& file, int64_t at, const uint8_t* bytes, unsigned n) {
    if (n == 0) return true;
    uint8_t now[kept];
    unsigned got = 0;
    // A read that fails tells nothing: the window's loads report the fault.
    if (file.read_quiet(at, now, n, &got) != 0) return true;
    return got == n && std::memcmp(now, bytes, n) == 0;
}

bool file_cut::cut(const file_reader& file, int64_t length) const {
    if (length < length_) return true;
    return !same(file, 0, head_, head_count_) ||
           !same(file, length_ - tail_count_, tail_, tail_count_);
}

int file_cut::notice_left_ms(int64_t now_ms) const {
    if (now_ms >= notice_until_) return -1;
    return static_cast<int>(std::min<int64_t>(notice_until_ - now_ms, notice_ms));
}

} // namespace viewer

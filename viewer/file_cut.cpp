// A viewed file cut short: what was kept of the bytes counted, compared with
// the file as it is now.
#include "viewer/file_cut.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"

namespace viewer {

void file_cut::counted(int handle, int64_t length) {
    length_ = length;
    head_count_ = tail_count_ = 0;
    if (handle < 0 || length <= 0) return;
    const auto n = static_cast<unsigned>(std::min<int64_t>(kept, length));
    unsigned got = 0;
    dos::read_at(handle, 0, head_, n, &got);
    head_count_ = got;
    got = 0;
    dos::read_at(handle, length - n, tail_, n, &got);
    tail_count_ = got;
}

bool file_cut::same(int handle, int64_t at, const uint8_t* bytes, unsigned n) {
    if (n == 0) return true;
    uint8_t now[kept];
    unsigned got = 0;
    // A read that fails tells nothing: the window's loads report the fault.
    if (dos::read_at(handle, at, now, n, &got) != 0) return true;
    return got == n && std::memcmp(now, bytes, n) == 0;
}

bool file_cut::cut(int handle, int64_t length) const {
    if (length < length_) return true;
    return !same(handle, 0, head_, head_count_) ||
           !same(handle, length_ - tail_count_, tail_, tail_count_);
}

int file_cut::notice_left_ms(int64_t now_ms) const {
    if (now_ms >= notice_until_) return -1;
    return static_cast<int>(std::min<int64_t>(notice_until_ - now_ms, notice_ms));
}

} // namespace viewer

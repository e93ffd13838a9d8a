// The row style found on from the last place known: the sequences between,
// or from the last LF between when there is one.
#include "viewer/style_carry.h"

#include <cstring>

namespace viewer {

engine::sgr_style style_carry::at(const uint8_t* d, int64_t at, unsigned load) {
    int64_t from = 0;
    engine::sgr_style s;
    if (load == load_ && at_ >= 0 && at_ <= at) {
        from = at_;
        s = style_;
    }
    const void* lf = memrchr(d + from, '\n', static_cast<size_t>(at - from));
    if (lf) {
        from = static_cast<const uint8_t*>(lf) - d + 1;
        s = {};
    }
    s.apply_all(d + from, static_cast<size_t>(at - from));
    keep(load, at, s);
    return s;
}

} // namespace viewer

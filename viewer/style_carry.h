// The style a text row of the UTF-8 mode begins with, carried from the place
// it was last known at (a row's end, the row before's start) rather than
// found again from its line's start for every row.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/sgr_style.h"

namespace viewer {

class style_carry {
  public:
    // The style at d[at], the data d[0, at] holding the file's bytes from
    // byte number `data_byte` on, its first `skip` bytes the end of a unit
    // begun before it: that of the sequences of its line before it (a line's
    // style starts plain). Found on from the place kept when that lies within
    // the data and not past `at`, else from the line's last LF in the data;
    // where the line began before the data, before() gives the style at
    // d[skip]. Kept for `at`.
    template <class Before>
    engine::sgr_style at(const uint8_t* d, int64_t at, int64_t data_byte, int64_t skip,
                         Before before) {
        const int64_t byte = data_byte + at;
        int64_t from = -1;
        engine::sgr_style s;
        if (byte_ >= data_byte + skip && byte_ <= byte) {
            from = byte_ - data_byte;
            s = style_;
        }
        const int64_t look = from >= 0 ? from : std::min(skip, at);
        if (look < at) {
            if (const void* lf = memrchr(d + look, '\n', static_cast<size_t>(at - look))) {
                from = static_cast<const uint8_t*>(lf) - d + 1;
                s = {};
            }
        }
        if (from < 0) {
            from = look;
            s = before();
        }
        s.apply_all(d + from, static_cast<size_t>(at - from));
        keep(byte, s);
        return s;
    }
    // The style at byte number `byte` is `s` (a row that ended there applied
    // every sequence from its start on).
    void keep(int64_t byte, const engine::sgr_style& s) {
        byte_ = byte;
        style_ = s;
    }

  private:
    int64_t byte_ = -1; // -1: nothing kept
    engine::sgr_style style_;
};

} // namespace viewer

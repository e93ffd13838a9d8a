// The style a text row of the UTF-8 mode begins with, carried from the place
// it was last known at in the window's data (a row's end, the row before's
// start) rather than found again from its line's start for every row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/sgr_style.h"

namespace viewer {

class style_carry {
  public:
    // The style at byte `at` of the data d[0, at] that the window's load
    // number `load` holds: that of the sequences of its line before it (a
    // line's style starts plain, and so does the data: sequences before it
    // are not seen). Found on from the place kept when that is of the same
    // load and not past `at`, and kept for `at`.
    engine::sgr_style at(const uint8_t* d, int64_t at, unsigned load);
    // The style at byte `at` of load `load`'s data is `s` (a row that ended
    // there applied every sequence from its start on).
    void keep(unsigned load, int64_t at, const engine::sgr_style& s) {
        load_ = load;
        at_ = at;
        style_ = s;
    }

  private:
    unsigned load_ = 0;
    int64_t at_ = -1; // -1: nothing kept
    engine::sgr_style style_;
};

} // namespace viewer

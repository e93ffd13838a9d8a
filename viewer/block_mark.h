// The marked block: its first and last byte, the point it was anchored at,
// and whether a block is marked. Byte numbers are 1-based; 0 is no byte.
#pragma once

#include <algorithm>
#include <cstdint>

namespace viewer {

class block_mark {
  public:
    bool marked() const { return is_marked; }
    int64_t first() const { return first_byte; }
    int64_t last() const { return last_byte; }
    // Whether the page paints `byte` as marked.
    bool contains(int64_t byte) const {
        return is_marked && first_byte <= byte && byte <= last_byte;
    }

    // The first point: the block is the character at `byte`, whose last byte
    // is `last`.
    void anchor(int64_t byte, int64_t last) {
        first_byte = anchor_byte = byte;
        last_byte = last;
        is_marked = true;
    }
    // The cursor at `byte`: the block runs between the anchor and it, in
    // whichever order they come, to the last byte of the later one's
    // character, as last_of(byte) gives it.
    template <class last_of_char> void extend_to(int64_t byte, last_of_char last_of) {
        first_byte = std::min(anchor_byte, byte);
        last_byte = last_of(std::max(anchor_byte, byte));
    }
    // Bytes first .. last marked as they are (whole characters kept by the
    // caller).
    void set(int64_t first, int64_t last) {
        first_byte = first;
        last_byte = last;
        is_marked = true;
    }
    // No block; the anchor is set again by the next marking.
    void clear() {
        first_byte = last_byte = 0;
        is_marked = false;
    }

  private:
    int64_t first_byte = 0;
    int64_t last_byte = 0;
    int64_t anchor_byte = 0;
    bool is_marked = false;
};

} // namespace viewer

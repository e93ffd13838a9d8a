// How a text is searched for: the two needle bytes the fast filter looks for
// and the check of a candidate position.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// The filter keeps a start s when text byte s + at1 matches want1 and byte
// s + at2 matches want2, a byte x matching w when (x | fold) == w. fold is
// 0x20 for a letter searched in any case (so A and a both match a) and 0
// otherwise; the two positions hold the rarest bytes of the needle.
struct search_plan {
    const uint8_t* needle;
    size_t len; // >= 1
    bool any_case;
    size_t at1, at2;
    uint8_t want1, want2;
    uint8_t fold1, fold2;
};

search_plan plan_search(const uint8_t* needle, size_t len, bool any_case);

// The whole needle matches the len bytes at p.
bool matches_at(const uint8_t* p, const search_plan& plan);

} // namespace engine

// The marked block's rules: anchoring, following the cursor forward and back
// of the anchor, clearing, and which bytes it holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "viewer/block_mark.h"

namespace {

// Characters of three bytes begin at every multiple of 10; all others are
// one byte.
int64_t last_of(int64_t byte) {
    return byte % 10 == 0 ? byte + 2 : byte;
}

TEST(BlockMark, StepsOfAMarking) {
    enum op { anchor, extend, clear };
    struct step {
        op what;
        int64_t byte;
        int64_t first, last;
        bool marked;
    };
    const step steps[] = {
        {anchor, 5, 5, 5, true},    // one byte
        {extend, 8, 5, 8, true},    // forward
        {extend, 2, 2, 5, true},    // back: the anchor ends it
        {extend, 5, 5, 5, true},    // onto the anchor again
        {extend, 20, 5, 22, true},  // forward onto a wide character: its last byte
        {clear, 0, 0, 0, false},    //
        {anchor, 30, 30, 32, true}, // a wide anchor
        {extend, 12, 12, 32, true}, // back: the anchor's character whole
        {extend, 40, 30, 42, true}, // forward past it
        {anchor, 7, 7, 7, true},    // a new first point forgets the old
        {extend, 6, 6, 7, true},    //
        {clear, 0, 0, 0, false},    //
        {extend, 9, 7, 9, false},   // no block: the points move, nothing is marked
    };
    viewer::block_mark m;
    EXPECT_FALSE(m.marked());
    for (const step& s : steps) {
        SCOPED_TRACE("step to byte " + std::to_string(s.byte));
        if (s.what == anchor) m.anchor(s.byte, last_of(s.byte));
        if (s.what == extend) m.extend_to(s.byte, last_of);
        if (s.what == clear) m.clear();
        EXPECT_EQ(m.first(), s.first);
        EXPECT_EQ(m.last(), s.last);
        EXPECT_EQ(m.marked(), s.marked);
        // Contains, against the plain reading of the range.
        for (int64_t b = 0; b <= 50; ++b)
            EXPECT_EQ(m.contains(b), s.marked && s.first <= b && b <= s.last) << b;
    }
}

} // namespace

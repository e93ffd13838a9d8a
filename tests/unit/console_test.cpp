// The console's cell grid: rectangles read back exactly as written.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/mem/mem_platform.h"

namespace {

TEST(Console, GettextReadsBackWhatPuttextWrote) {
    memplat::reset();
    dos::textmode(dos::C80);
    unsigned char in[3 * 2 * 2], out[3 * 2 * 2];
    for (int i = 0; i < 12; ++i) in[i] = static_cast<unsigned char>(0xB0 + i);
    ASSERT_EQ(dos::puttext(78, 24, 80, 25, in), 1);
    ASSERT_EQ(dos::gettext(78, 24, 80, 25, out), 1);
    EXPECT_EQ(0, memcmp(in, out, sizeof in));
    EXPECT_EQ(memplat::char_at(79, 24), 0xB2);
    EXPECT_EQ(dos::puttext(79, 25, 81, 25, in), 0) << "a rectangle off the screen is refused";
}

} // namespace

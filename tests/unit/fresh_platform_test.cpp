// Every test starts on a fresh in-memory platform (memplat::reset before it):
// no test inherits keys, a script, a screen, faults or a printer from the one
// before. A test resets again only to start a case of its own afresh, or with
// a configuration of its own.
#include <gtest/gtest.h>

#include "platform/mem/mem_platform.h"
#include "platform/screen.h"

namespace {

class fresh_platform : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { memplat::reset(); }
};

// Registered before main runs the tests: gtest_main's main only runs them.
const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new fresh_platform);
    return true;
}();

// The next test sees none of what this one leaves behind.
TEST(FreshPlatform, LeavesKeysAndAScript) {
    memplat::push_key(0x011B);
    dos::key_queue().push_back(0x1C0D);
}
TEST(FreshPlatform, StartsWithNone) {
    EXPECT_EQ(memplat::script_left(), 0u);
    EXPECT_TRUE(dos::key_queue().empty());
}

} // namespace

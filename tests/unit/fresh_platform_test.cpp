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

// The suite leaves keys and a script behind before its first test starts,
// as a test before it would: run alone, filtered or shuffled, the test
// still starts after them.
class FreshPlatform : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        memplat::push_key(0x011B);
        dos::key_queue().push_back(0x1C0D);
    }
};

TEST_F(FreshPlatform, StartsWithNone) {
    EXPECT_EQ(memplat::script_left(), 0u);
    EXPECT_TRUE(dos::key_queue().empty());
}

} // namespace

// The read-ahead rule of a stream's copy: by itself up to its bound and the
// disk's room, pulled as far as a command asks, paused when it may take
// nothing; and the bound the user sets.
#include <gtest/gtest.h>

#include <cstdint>

#include "env_var.h"
#include "platform/spool.h"
#include "viewer/read_ahead.h"

namespace {

constexpr int64_t no_room_asked = -1; // the disk's room must not be asked

TEST(ReadAhead, WhatTheCopyMayTake) {
    const struct {
        const char* what;
        int64_t bound, copied, room, pull_end;
        int64_t may;
        bool paused;
    } cases[] = {
        {"under the bound, room enough", 1000, 100, 5000, 0, 900, false},
        {"the disk's tenth comes first", 1000, 100, 300, 0, 300, false},
        {"no room left on the disk", 1000, 100, 0, 0, 0, true},
        {"at the bound: the disk is not asked", 1000, 1000, no_room_asked, 0, 0, true},
        {"past the bound after a pull", 1000, 1500, no_room_asked, 0, 0, true},
        {"a pull goes past the bound", 1000, 1000, no_room_asked, 1600, 600, false},
        {"a pull is not held by the disk", 1000, 100, no_room_asked, 400, 300, false},
        {"a pull that has come: the bound again", 1000, 1600, no_room_asked, 1600, 0, true},
        {"a pull short of the bound: the bound", 1000, 100, 5000, 50, 900, false},
        {"a bound of nothing: only pulls", 0, 8192, no_room_asked, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        viewer::read_ahead ahead(c.bound);
        if (c.pull_end) ahead.pull_to(c.pull_end);
        const int64_t may = ahead.allowance(c.copied, [&] {
            EXPECT_NE(c.room, no_room_asked) << "the disk was asked";
            return c.room;
        });
        EXPECT_EQ(may, c.may);
        EXPECT_EQ(ahead.paused(), c.paused);
    }
}

// A pull paces itself: each step asks for more, never for less, and its end
// gives the copy back to the bound.
TEST(ReadAhead, PullsGoOnAndEnd) {
    viewer::read_ahead ahead(100);
    auto room = [] { return int64_t{1} << 40; };
    EXPECT_EQ(ahead.allowance(100, room), 0);
    EXPECT_TRUE(ahead.paused());
    ahead.pull_to(164);
    EXPECT_FALSE(ahead.paused()) << "a pull ends the pause at once";
    ahead.pull_to(150); // a step asked for late keeps the further end
    EXPECT_EQ(ahead.pull_end(), 164);
    EXPECT_EQ(ahead.allowance(120, room), 44);
    ahead.end_pull();
    EXPECT_EQ(ahead.allowance(164, room), 0);
    EXPECT_TRUE(ahead.paused());
}

TEST(ReadAhead, TheBoundTheUserSets) {
    const struct {
        const char* value; // nullptr: unset
        int64_t bound;
    } cases[] = {
        {nullptr, int64_t{1} << 30},
        {"", int64_t{1} << 30},
        {"1048576", 1048576},
        {"64K", 64 * 1024},
        {"3m", 3 * 1024 * 1024},
        {"2G", int64_t{2} << 30},
        {"0", 0},
        {"-5", int64_t{1} << 30},
        {" 5", int64_t{1} << 30},
        {"12 MB", int64_t{1} << 30},
        {"lots", int64_t{1} << 30},
        {"99999999999999999999", int64_t{1} << 30},
        {"9999999999G", int64_t{1} << 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        env_var bound("QOB_READ_AHEAD", c.value);
        EXPECT_EQ(dos::read_ahead_bound(), c.bound);
    }
}

} // namespace

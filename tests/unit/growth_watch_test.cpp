// The growth watch's rules on their own: how long the wait may sleep while a
// new length waits for the main loop, what a stream's copy brought, when an
// unwatched file is looked at, and which pages keep to the end.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/stream.h"
#include "viewer/growth_watch.h"

namespace {

using viewer::growth_watch;

TEST(GrowthWatch, SleepWhileGrowthWaits) {
    // Each row runs on a watch of its own, last followed at 1000, so no row inherits pending
    // growth from the one before.
    struct sleep_case {
        const char* what;
        bool pending, was_pending;
        int64_t now; // the last follow was at 1000
        int sleep, want;
    };
    // The next follow falls at 1100: at 1070 that leaves 30 ms, and the rest's shorter limit of 10
    // wins over it. A limit of -1 means none, so it does not win although it is the smaller
    // number. Once the follow is due, only growth just noticed gives 0; growth noticed before
    // leaves the rest's limit as it is, 70 staying 70.
    const sleep_case cases[] = {
        {"nothing waits: the rest decides", false, false, 5000, -1, -1},
        {"nothing waits, a limit of the rest's", false, false, 5000, 40, 40},
        {"just noticed, follow due: no sleep", true, false, 1100, -1, 0},
        {"just noticed, follow in 30 ms", true, false, 1070, -1, 30},
        {"just noticed, the rest wants sooner", true, false, 1070, 10, 10},
        {"noticed before, follow in 30 ms", true, true, 1070, -1, 30},
        {"noticed before, follow due: no wake-up again", true, true, 1200, -1, -1},
        {"noticed before, follow due, the rest's limit", true, true, 1200, 70, 70},
    };
    for (const sleep_case& k : cases) {
        SCOPED_TRACE(k.what);
        growth_watch g;
        g.followed(1000);
        if (k.pending) g.note_growth();
        EXPECT_EQ(g.sleep_ms(k.sleep, k.was_pending, k.now), k.want);
        // The end of the interval counts as due: at 1100 exactly the follow may run, but at 5000
        // with nothing pending it may not.
        EXPECT_EQ(g.due(k.now), k.pending && k.now >= 1000 + growth_watch::follow_every_ms);
    }
}

TEST(GrowthWatch, WhatAStreamsCopyBrought) {
    // Far above the bound of 1000, so that the bound and not the room decides when the stream
    // pauses.
    const auto room = [] { return int64_t{1} << 40; };
    growth_watch g;
    dos::stream_state st;
    g.start_stream(st, 1000);
    EXPECT_TRUE(g.streaming());
    EXPECT_FALSE(g.data_seen());
    struct step {
        const char* what;
        dos::stream_state st;
        bool watch, pending, paused, streaming;
    };
    // The steps run in order on one watch. Growth stays pending from the second on, because no
    // follow comes between them. The last has the same length as the one before, 1000, but a
    // stream that has ended is no longer paused.
    const step steps[] = {
        {"nothing yet: watched for more", {0, false, false, 0, false}, true, false, false, true},
        {"data short of the bound", {600, false, true, 0, false}, true, true, false, true},
        {"the bound reached: paused", {1000, false, true, 0, false}, false, true, true, true},
        {"the end, the temporary file full",
         {1000, true, true, dos::e_disk_full, true},
         false,
         true,
         false,
         false},
    };
    for (const step& k : steps) {
        SCOPED_TRACE(k.what);
        const int64_t allowed = g.allowance(room);
        EXPECT_EQ(g.took(k.st, allowed, room), k.watch);
        EXPECT_EQ(g.pending(), k.pending);
        EXPECT_EQ(g.paused(), k.paused);
        EXPECT_EQ(g.streaming(), k.streaming);
        EXPECT_EQ(g.stream_length(), k.st.length);
        EXPECT_EQ(g.data_seen(), k.st.data_seen);
        EXPECT_FALSE(g.problem_due()) << "not before the end has been followed";
    }
    // The follow releases the problem held back until now; it then stays due until it is told.
    g.followed(5000);
    ASSERT_TRUE(g.problem_due());
    EXPECT_EQ(g.problem(), dos::e_disk_full);
    EXPECT_TRUE(g.write_failed());
    g.problem_told();
    EXPECT_FALSE(g.problem_due());
    g.stop();
    EXPECT_FALSE(g.streaming());
    // Streaming had already ended with the last step, so the length going from 1000 to 0 is what
    // shows the stop's effect.
    EXPECT_EQ(g.stream_length(), 0);
}

TEST(GrowthWatch, AnUnwatchedFileIsLookedAtNowAndThen) {
    growth_watch g;
    g.look_from(0);
    EXPECT_FALSE(g.look_due(999));
    EXPECT_EQ(g.look_left_ms(999), 1);
    // A true answer also starts the next interval, here up to 2000; a false one changes nothing.
    EXPECT_TRUE(g.look_due(1000));
    EXPECT_FALSE(g.look_due(1999)) << "the next look a second on";
    EXPECT_EQ(g.look_left_ms(1500), 500);
    // A late look counts on from its own time: the full interval is left at 2600, not the 400 ms
    // to 3000.
    EXPECT_TRUE(g.look_due(2600));
    EXPECT_EQ(g.look_left_ms(2600), growth_watch::look_every_ms);
}

TEST(GrowthWatch, OnlyPagesDrawnToKeepToTheEndKeepFollowing) {
    growth_watch g;
    g.follow(); // End's page
    EXPECT_TRUE(g.following());
    g.page_drawn(); // any other page
    EXPECT_FALSE(g.following());
    // The mark counts at the moment a page is drawn, so taking it back afterwards does not end the
    // following.
    g.keep_to_end(true);
    g.page_drawn();
    g.keep_to_end(false);
    EXPECT_TRUE(g.following());
    g.stop();
    EXPECT_FALSE(g.following());
}

} // namespace

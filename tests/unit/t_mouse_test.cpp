// The mouse object over the in-memory mouse driver: the ring of ten, the
// pending count, snapshots, and putting the driver back.
#include <gtest/gtest.h>

#include "mouse/t_mouse.h"
#include "platform/mem/mem_platform.h"
#include "platform/mouse_driver.h"

namespace {

void start(bool mouse = true) {
    memplat::config c;
    c.mouse = mouse;
    memplat::reset(c);
}

// A left press at cell (col, row): pixels ((col - 1) * 8, (row - 1) * 8).
void press(int col, int row) {
    dos::mouse_driver_event(0, true, col, row);
}

TEST(Mouse, RingOfTen) {
    start();
    t_mouse m;
    ASSERT_EQ(m.query(), 1);
    EXPECT_EQ(m.getdata(0, 6), 3); // buttons
    m.install_handler();

    press(3, 2);
    EXPECT_EQ(m.getindex(), 0);
    EXPECT_EQ(m.getdata(0, 8), dos::ev_left_down);
    EXPECT_EQ(m.getdata(0, 9), 1);
    EXPECT_EQ(m.getdata(0, 10), 16);
    EXPECT_EQ(m.getdata(0, 11), 8);
    EXPECT_EQ(m.mouse_x(), 16);
    EXPECT_EQ(m.mouse_y(), 8);
    EXPECT_EQ(m.getpending(), 1);
    EXPECT_EQ(m.getpending(), 0);

    // Ten more events: slot 0 holds the eleventh event since construction.
    for (int i = 0; i < 5; ++i) {
        dos::mouse_driver_event(1, true, 10 + i, 5);
        dos::mouse_driver_event(1, false, 10 + i, 5);
    }
    EXPECT_EQ(m.getindex(), 0);
    EXPECT_EQ(m.getdata(0, 8), dos::ev_right_up);
    EXPECT_EQ(m.getdata(0, 10), 13 * 8);
    EXPECT_EQ(m.getdata(9, 8), dos::ev_right_down);
    EXPECT_EQ(m.getdata(0, 7), 10);
    EXPECT_EQ(m.getdata(0, 7), 10) << "reading field 7 does not clear the count";
    EXPECT_EQ(m.getpending(), 10);
    EXPECT_EQ(m.getpending(), 0);
}

TEST(Mouse, ElevenEventsBetweenTwoReads) {
    start();
    t_mouse m;
    ASSERT_EQ(m.query(), 1);
    m.install_handler();
    for (int i = 0; i < 11; ++i) dos::mouse_driver_event(i % 2, true, 1 + i, 1);
    EXPECT_EQ(m.getindex(), 0);
    EXPECT_EQ(m.getdata(0, 10), 10 * 8); // the eleventh
    EXPECT_EQ(m.getdata(1, 10), 1 * 8);  // the second, now the oldest
    EXPECT_EQ(m.getdata(5, 14), m.getindex());
    EXPECT_EQ(m.getpending(), 11);
    EXPECT_EQ(m.getpending(), 0);
}

TEST(Mouse, GetpositionTakesASnapshotSlot) {
    start();
    t_mouse m;
    ASSERT_EQ(m.query(), 1);
    m.install_handler();
    press(5, 4);
    m.getposition(); // reads the motion since the driver's reset
    m.setposition(80, 48);
    int slot = m.getindex();
    EXPECT_EQ(slot, 2);
    EXPECT_EQ(m.getdata(slot, 8), 0);
    EXPECT_EQ(m.getdata(slot, 9), 1) << "the left button is still down";
    EXPECT_EQ(m.getdata(slot, 10), 80);
    EXPECT_EQ(m.getdata(slot, 11), 48);
    EXPECT_EQ(m.getdata(slot, 12), 80 - 32) << "motion since the press";
    EXPECT_EQ(m.getdata(slot, 13), 48 - 24);
    EXPECT_EQ(m.getpending(), 1) << "a snapshot is no event";
}

TEST(Mouse, SharedValues) {
    start();
    t_mouse m;
    ASSERT_EQ(m.query(), 1);
    m.showhide(2);
    EXPECT_EQ(m.getdata(0, 0), 2);
    m.setxylimits(0, 632, 0, 392);
    struct {
        int field, value;
    } fields[] = {{1, 0}, {2, 632}, {3, 0}, {4, 392}, {5, 0}, {14, 9}, {15, 0}, {-1, 0}};
    for (auto& f : fields) EXPECT_EQ(m.getdata(3, f.field), f.value) << "field " << f.field;
    EXPECT_EQ(m.getdata(10, 10), 0) << "a slot outside the ring";
}

TEST(Mouse, WaitForButton) {
    start();
    t_mouse m;
    ASSERT_EQ(m.query(), 1);
    m.install_handler();
    memplat::push_mouse(1, true, 7, 7);
    EXPECT_EQ(m.wait_for_button(), 2); // the right button is down
    EXPECT_EQ(m.getpending(), 0);
}

// Without MouseHandler installed no event can reach the ring: the wait ends
// at once instead of never.
TEST(Mouse, WaitForButtonWithoutTheRoutineDoesNotWait) {
    start();
    t_mouse m;
    ASSERT_EQ(m.query(), 1);
    const int waits = memplat::waits();
    m.wait_for_button();
    EXPECT_EQ(memplat::waits(), waits);
}

// The destructor puts back the driver's saved state and its previous
// routine: the pointer limits set meanwhile are gone, and events no longer
// reach the ring.
TEST(Mouse, DestructorPutsTheDriverBack) {
    start();
    {
        t_mouse m;
        ASSERT_EQ(m.query(), 1);
        m.install_handler();
        m.setxylimits(80, 160, 80, 160);
        press(1, 1);
        EXPECT_EQ(m.getdata(m.getindex(), 10), 80) << "clamped by the limits";
    }
    t_mouse after;
    dos::mouse_driver_event(0, true, 1, 1);
    EXPECT_EQ(after.getpending(), 0);
    dos::mouse_regs r;
    r.ax = 3;
    dos::int33(r);
    EXPECT_EQ(r.cx, 0) << "the limits of before the query are back";
}

// Without a driver only the reset is ever called, and nothing else asks it.
TEST(Mouse, NoDriverCallAfterAFailedQuery) {
    start(false);
    {
        t_mouse m;
        EXPECT_EQ(m.query(), 0);
        EXPECT_EQ(dos::mouse_driver_calls(), 1);
        m.install_handler();
        m.showhide(1);
        m.setxylimits(0, 632, 0, 192);
        m.set_tcursor(0, 0x77FF, 0x7700);
        m.getposition();
        EXPECT_EQ(m.getdata(0, 0), 1);
    }
    EXPECT_EQ(dos::mouse_driver_calls(), 1);
}

} // namespace

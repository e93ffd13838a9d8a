// The program's input events: what a wait reads (keys taken, left or passed
// over; presses of the left button before or after the keys), when it sleeps,
// and what the events say; keys typed ahead dropped; wait tasks and watches
// that last as long as their handles.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "platform/console.h"
#include "platform/input_event.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "platform/mouse_driver.h"
#include "platform/screen.h"

namespace {

using dos::input_event;
using dos::input_wait;

const uint16_t key_a = dos::key_for_ascii('a'), key_b = dos::key_for_ascii('b');

// The event as a row says it: "key b", "click held", "click up", "resize",
// "none".
std::string said(const input_event& e) {
    switch (e.kind) {
    case input_event::key:
        return "key " + std::string(1, static_cast<char>(e.code & 0xFF));
    case input_event::click:
        return e.left_held() ? "click held" : "click up";
    case input_event::resize:
        return "resize";
    case input_event::none:
        break;
    }
    return "none";
}

std::string queue_text() {
    std::string s;
    for (uint16_t k : dos::key_queue()) s += static_cast<char>(k & 0xFF);
    return s;
}

TEST(InputEvent, WhatOneWaitReads) {
    enum press_t { no_press, held, released };
    enum scripted_t { nothing, b_typed, b_a_together, window_resized, pause_300 };
    constexpr int now = input_wait::no_wait;
    constexpr auto take = input_wait::take, leave = input_wait::leave, pass = input_wait::ignore;
    constexpr auto clicks = input_wait::clicks_first, keys = input_wait::keys_first;
    const struct {
        const char* what;
        const char* queued; // keys that have arrived before the call
        press_t press;      // a press of the left button that has arrived
        scripted_t next;    // what the next wait delivers
        input_wait wait;
        const char* event;
        const char* left; // the key queue after the call
        int waits;
    } rows[] = {
        {"a waiting key is taken at once", "a", no_press, b_typed, {now, take}, "key a", "", 0},
        {"or left queued", "a", no_press, b_typed, {now, leave}, "key a", "a", 0},
        {"or passed over", "a", no_press, nothing, {now, pass}, "none", "a", 0},
        {"no key yet: no wait", "", no_press, b_typed, {now, take}, "none", "", 0},
        {"no key yet: a wait, its key", "", no_press, b_typed, {-1, take}, "key b", "", 1},
        {"keys typed together", "", no_press, b_a_together, {-1, take}, "key b", "a", 1},
        {"keys passed over end no wait", "a", no_press, b_typed, {-1, pass}, "none", "ab", 1},
        {"press, then key", "a", held, nothing, {-1, leave, clicks}, "click held", "a", 0},
        {"key, then press", "a", held, nothing, {-1, take, keys}, "key a", "", 0},
        {"a released press", "", released, nothing, {now, take, keys}, "click up", "", 0},
        {"presses only when asked for", "", held, b_typed, {-1, take}, "key b", "", 1},
        {"a new size ends the wait", "", no_press, window_resized, {-1, take}, "resize", "", 1},
        {"so does its time", "", no_press, pause_300, {100, take}, "none", "", 1},
    };
    for (const auto& r : rows) {
        memplat::reset();
        for (const char* k = r.queued; *k; ++k) dos::store_key(dos::key_for_ascii(*k));
        if (r.press != no_press) dos::mouse_driver_event(0, true, 5, 3);
        if (r.press == released) dos::mouse_driver_event(0, false, 6, 4);
        switch (r.next) {
        case nothing:
            break;
        case b_typed:
            memplat::push_key(key_b);
            break;
        case b_a_together:
            memplat::push_typeahead({key_b, key_a});
            break;
        case window_resized:
            memplat::push_resize();
            break;
        case pause_300:
            memplat::push_pause(300);
            break;
        }
        const input_event e = dos::next_input(r.wait);
        EXPECT_EQ(said(e), r.event) << r.what;
        EXPECT_EQ(memplat::waits(), r.waits) << r.what;
        EXPECT_EQ(queue_text(), r.left) << r.what;
        if (e.kind == input_event::click) {
            EXPECT_EQ(e.presses, 1) << r.what;
            EXPECT_EQ(e.x, 4 * 8) << r.what << ": the press's place, not the release's";
            EXPECT_EQ(e.y, 2 * 8) << r.what;
            EXPECT_EQ(said(dos::next_input({now, pass, clicks})), "none")
                << r.what << ": the press is read once";
        }
    }
}

TEST(InputEvent, DroppingKeysTypedAheadKeepsThoseStillToCome) {
    memplat::reset();
    dos::store_key(key_a);
    dos::store_key(key_b);
    memplat::push_key(key_b);
    EXPECT_EQ(dos::drop_typed_keys(), 2);
    EXPECT_TRUE(dos::key_queue().empty());
    const input_event e = dos::next_input({-1, input_wait::take});
    EXPECT_EQ(e.kind, input_event::key);
    EXPECT_EQ(e.code, key_b) << "the key typed later stays";
}

TEST(InputEvent, WaitTasksAndWatchesLastAsLongAsTheirHandles) {
    memplat::reset();
    int runs = 0;
    dos::wait_task moved;
    {
        dos::wait_task task([&] {
            ++runs;
            return -1;
        });
        dos::wait_input(0);
        EXPECT_EQ(runs, 1);
        moved = std::move(task); // the task goes on in its new handle
    }
    dos::wait_input(0);
    EXPECT_EQ(runs, 2);
    moved.reset();
    dos::wait_input(0);
    EXPECT_EQ(runs, 2) << "an ended task runs no more";

    // A readable pipe ends every wait at once while it is watched.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    memplat::push_key(key_a);
    {
        const dos::handle_watch watch(fds[0], false);
        EXPECT_EQ(dos::next_input({-1, input_wait::take}).kind, input_event::none);
        EXPECT_EQ(memplat::script_left(), 1u) << "the watched handle ended the wait first";
    }
    EXPECT_EQ(dos::next_input({-1, input_wait::take}).code, key_a) << "unwatched, it ends none";
    ::close(fds[0]);
    ::close(fds[1]);
}

} // namespace

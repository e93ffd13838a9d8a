// The program's next input as one event: a key, a press of the left button
// with its place and the buttons held, a change of the window's size, or
// nothing by the time the wait ends. Every loop that waits for the user
// takes its input here, from the one wait.
#pragma once

#include <cstdint>

namespace dos {

struct input_event {
    enum kind_t : uint8_t {
        // The wait ended with nothing for the caller: its time is up, the
        // program was woken, a watched handle is ready, or input came that
        // the caller does not read here (a key it ignores, a button event
        // that the mouse ring holds).
        none,
        key,    // code
        click,  // presses, buttons, x, y
        resize, // the window changed size; the screen has been sent again
    };
    kind_t kind = none;
    uint16_t code = 0;    // key: scan code high byte, character low byte (grey keys: 0xE0)
    int presses = 0;      // click: presses of the left button since they were last read
    unsigned buttons = 0; // click: the buttons down as they were read (bit 0 the left one)
    int x = 0, y = 0;     // click: the pixel of the last press, 8 to a cell

    bool left_held() const { return (buttons & 1) != 0; }
};

// What one call of next_input reads, and how long it may wait.
struct input_wait {
    // take: the key leaves the queue; leave: it stays for whatever reads the
    // keyboard next (and, still there, ends every wait at once); ignore:
    // keys are neither reported nor end the wait (they stay queued).
    enum keys_t : uint8_t { take, leave, ignore };
    // Presses of the left button (driver function 5, which the pop-ups and
    // the viewer read by count), looked at before or after the key queue.
    enum clicks_t : uint8_t { no_clicks, clicks_first, keys_first };
    static constexpr int no_wait = -2;

    int timeout_ms = -1; // -1: no time limit; no_wait: only what has arrived
    keys_t keys = take;
    clicks_t clicks = no_clicks;
};

// The input that has arrived, as `w` asks. When there is none and the call
// may wait: one wait of the program (dos::wait_input: the wait tasks run,
// the screen is shown, the sleep), then the input that has arrived by its
// end. With no_wait nothing runs and nothing is shown.
input_event next_input(const input_wait& w);
// Takes every key that has arrived, never one that comes later (the keys
// typed ahead of a command that has ended). Returns how many went.
int drop_typed_keys();

} // namespace dos

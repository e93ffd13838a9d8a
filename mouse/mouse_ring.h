// The values the whole program shares with the mouse driver's user routine:
// the ring of the last ten button events, the count of events not yet read,
// and what the mouse object last told the driver.
#pragma once

namespace mouse {

constexpr int ring_slots = 10;

struct ring_values {
    int shown = 0; // last function given to showhide: 1 shown, 2 hidden
    int x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    int buttons = 0; // as the driver's reset reported
    int pending = 0; // events since the last getpending or wait_for_button
    int ev_mask[ring_slots] = {};
    int ev_buttons[ring_slots] = {};
    int ev_x[ring_slots] = {};
    int ev_y[ring_slots] = {};
    int ev_hmickey[ring_slots] = {};
    int ev_vmickey[ring_slots] = {};
    int ev_index = ring_slots - 1; // newest slot; the first event lands in 0

    // Puts an event in the slot after the newest, round the ring, and makes
    // it the newest. Counts nothing.
    void store(int mask, int buttons, int x, int y, int hmickey, int vmickey);
};

// One set for the program: the driver's routine has no object to reach.
ring_values& ring();

} // namespace mouse

// The driver's user routine: the newest event goes into the next slot and is
// counted. The platform calls it from its input reading, on the main thread;
// it only stores and counts, so it may run between any two steps of the
// main line.
void MouseHandler(unsigned mask, unsigned buttons, int x, int y, int hmickey, int vmickey);

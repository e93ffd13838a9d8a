// The resident mouse driver, reached as through interrupt 0x33: the function
// number in ax, results in the registers. Positions are pixels, 8 to a cell.
// Backends report button events with mouse_driver_event.
#pragma once

#include <cstdint>

namespace dos {

// The user routine the driver calls on events matching its mask:
// mask = event bits, buttons = buttons down, x/y pixels, raw motion counts.
using mouse_routine = void (*)(unsigned mask, unsigned buttons, int x, int y, int hmickey,
                               int vmickey);

struct mouse_regs {
    int ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
    mouse_routine routine = nullptr; // es:dx for functions 0x0C and 0x14
    void* buffer = nullptr;          // es:dx for functions 0x16 and 0x17
};

// Functions 0-8, 0x0A-0x0C, 0x14-0x17 of the published interface.
void int33(mouse_regs& r);

enum mouse_event_bits : unsigned {
    ev_moved = 0x01,
    ev_left_down = 0x02,
    ev_left_up = 0x04,
    ev_right_down = 0x08,
    ev_right_up = 0x10,
    ev_middle_down = 0x20,
    ev_middle_up = 0x40,
};

// Backends: a button (0 left, 1 right, 2 middle) went down or up with the
// pointer on 1-based cell (col, row). Updates the driver's state and calls the
// user routine when its mask asks for the event. Ignored when no driver is present.
void mouse_driver_event(int button, bool down, int col, int row);

// Tests: forget all driver state, as at power-on.
void mouse_driver_reset_all();
// Tests: int33 calls made since the last mouse_driver_reset_all.
int mouse_driver_calls();

} // namespace dos

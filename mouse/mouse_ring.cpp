// The shared event ring and the routine the driver calls with each event.
#include "mouse/mouse_ring.h"

namespace mouse {

ring_values& ring() {
    static ring_values values;
    return values;
}

void ring_values::store(int mask, int buttons, int x, int y, int hmickey, int vmickey) {
    const int slot = ev_index < ring_slots - 1 ? ev_index + 1 : 0;
    ev_index = slot;
    ev_mask[slot] = mask;
    ev_buttons[slot] = buttons;
    ev_x[slot] = x;
    ev_y[slot] = y;
    ev_hmickey[slot] = hmickey;
    ev_vmickey[slot] = vmickey;
}

} // namespace mouse

void MouseHandler(unsigned mask, unsigned buttons, int x, int y, int hmickey, int vmickey) {
    mouse::ring_values& v = mouse::ring();
    v.store(static_cast<int>(mask), static_cast<int>(buttons), x, y, hmickey, vmickey);
    ++v.pending;
}

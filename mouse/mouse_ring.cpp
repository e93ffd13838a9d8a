// The shared event ring and the routine the driver calls with each event.
#include "mouse/mouse_ring.h"

namespace mouse {

ring_values& ring() {
    static ring_values values;
    return values;
}

} // namespace mouse

void MouseHandler(unsigned mask, unsigned buttons, int x, int y, int hmickey, int vmickey) {
    mouse::ring_values& v = mouse::ring();
    int slot = mouse::next_slot(v.ev_index);
    v.ev_index = slot;
    v.ev_mask[slot] = static_cast<int>(mask);
    v.ev_buttons[slot] = static_cast<int>(buttons);
    v.ev_x[slot] = x;
    v.ev_y[slot] = y;
    v.ev_hmickey[slot] = hmickey;
    v.ev_vmickey[slot] = vmickey;
    ++v.pending;
}

// t_mouse: driver functions 0, 3, 4, 7, 8, 0x0A, 0x0B, 0x14-0x17 and the
// reading side of the event ring that MouseHandler fills.
#include "mouse/t_mouse.h"

#include <new>

#include "platform/input_event.h"

namespace {

dos::mouse_regs function(int ax) {
    dos::mouse_regs r;
    r.ax = ax;
    return r;
}

} // namespace

t_mouse::t_mouse() {
    mouse::ring_values& v = mouse::ring();
    v.ev_index = mouse::ring_slots - 1;
    v.pending = 0;
}

t_mouse::~t_mouse() {
    if (state_buffer) {
        dos::mouse_regs r = function(0x17);
        r.buffer = state_buffer.get();
        call(r);
        state_buffer.reset();
    }
    if (installed) {
        dos::mouse_regs r = function(0x14);
        r.cx = static_cast<int>(old_mask);
        r.routine = old_handler;
        call(r);
    }
}

void t_mouse::call(dos::mouse_regs& r) const {
    if (driver_found) dos::int33(r);
}

int t_mouse::query() {
    dos::mouse_regs r = function(0);
    dos::int33(r);
    if (r.ax == 0) return 0;
    driver_found = true;
    mouse::ring().buttons = r.bx;
    dos::mouse_regs size = function(0x15);
    call(size);
    if (size.bx <= 0) return 1;
    // Twice the size the driver asks for, as a margin against drivers that
    // under-report it. Without the memory nothing is saved and the
    // destructor skips the restore.
    state_buffer.reset(new (std::nothrow) unsigned char[2 * static_cast<size_t>(size.bx)]);
    if (!state_buffer) return 1;
    dos::mouse_regs save = function(0x16);
    save.buffer = state_buffer.get();
    call(save);
    return 1;
}

void t_mouse::install_handler() {
    if (!driver_found) return;
    dos::mouse_regs r = function(0x14);
    r.cx = 0x7E; // presses and releases of all three buttons, no movement
    r.routine = own_handler;
    call(r);
    old_mask = static_cast<unsigned>(r.cx);
    old_handler = r.routine;
    installed = true;
}

void t_mouse::showhide(int fn) {
    dos::mouse_regs r = function(fn);
    call(r);
    mouse::ring().shown = fn;
}

void t_mouse::getposition() {
    dos::mouse_regs pos = function(3);
    call(pos);
    dos::mouse_regs motion = function(0x0B);
    call(motion);
    mouse::ring().store(0, pos.bx, pos.cx, pos.dx, motion.cx, motion.dx);
}

void t_mouse::setposition(int x, int y) {
    dos::mouse_regs r = function(4);
    r.cx = x;
    r.dx = y;
    call(r);
    getposition();
}

void t_mouse::setxylimits(int xmin, int xmax, int ymin, int ymax) {
    dos::mouse_regs h = function(7);
    h.cx = xmin;
    h.dx = xmax;
    call(h);
    dos::mouse_regs v = function(8);
    v.cx = ymin;
    v.dx = ymax;
    call(v);
    mouse::ring_values& s = mouse::ring();
    s.x_min = xmin;
    s.x_max = xmax;
    s.y_min = ymin;
    s.y_max = ymax;
}

void t_mouse::set_tcursor(int type, int screen_mask, int cursor_mask) {
    dos::mouse_regs r = function(0x0A);
    r.bx = type;
    r.cx = screen_mask;
    r.dx = cursor_mask;
    call(r);
}

int t_mouse::wait_for_button() {
    mouse::ring_values& v = mouse::ring();
    // Events arrive while the platform reads input, so the wait reads input
    // (keys typed meanwhile stay queued). Without MouseHandler installed no
    // event can ever arrive: there is nothing to wait for.
    while (installed && v.ev_index == last_seen)
        dos::next_input(dos::input_wait{-1, dos::input_wait::ignore});
    last_seen = v.ev_index;
    v.pending = 0;
    return v.ev_buttons[last_seen];
}

int t_mouse::mouse_x() const {
    return mouse::ring().ev_x[mouse::ring().ev_index];
}
int t_mouse::mouse_y() const {
    return mouse::ring().ev_y[mouse::ring().ev_index];
}

int t_mouse::getdata(int slot, int field) const {
    const mouse::ring_values& v = mouse::ring();
    bool slot_ok = slot >= 0 && slot < mouse::ring_slots;
    auto at = [&](const int* values) { return slot_ok ? values[slot] : 0; };
    switch (field) {
    case 0:
        return v.shown;
    case 1:
        return v.x_min;
    case 2:
        return v.x_max;
    case 3:
        return v.y_min;
    case 4:
        return v.y_max;
    case 6:
        return v.buttons;
    case 7:
        return v.pending;
    case 8:
        return at(v.ev_mask);
    case 9:
        return at(v.ev_buttons);
    case 10:
        return at(v.ev_x);
    case 11:
        return at(v.ev_y);
    case 12:
        return at(v.ev_hmickey);
    case 13:
        return at(v.ev_vmickey);
    case 14:
        return v.ev_index;
    default:
        return 0; // 5 is reserved and never written
    }
}

int t_mouse::getindex() const {
    return mouse::ring().ev_index;
}

int t_mouse::getpending() {
    int n = mouse::ring().pending;
    mouse::ring().pending = 0;
    return n;
}

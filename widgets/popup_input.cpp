// The wait of every pop-up: keys stay queued until an action takes them, and
// the left button is read by press count (driver function 5).
#include "widgets/popup_input.h"

#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/mouse_driver.h"

namespace widgets {

namespace {

void driver_call(int function) {
    dos::mouse_regs r;
    r.ax = function;
    dos::int33(r);
}

} // namespace

void hide_pointer(bool use_mouse) {
    if (use_mouse) driver_call(2);
}

void show_pointer(bool use_mouse) {
    if (use_mouse) driver_call(1);
}

bool popup_input::read_press() {
    dos::mouse_regs r;
    r.ax = 5;
    r.bx = 0;
    dos::int33(r);
    presses = r.bx;
    held = (r.ax & 1) != 0;
    // The driver reports pixels, 8 to a cell; every test below is by cell.
    press_x = r.cx - r.cx % 8;
    press_y = r.dx - r.dx % 8;
    return presses != 0;
}

void popup_input::forget_press() {
    if (mouse) read_press();
    presses = 0;
}

popup_event popup_input::wait() {
    popup_event e;
    unsigned code = dos::_bios_keybrd(0x11);
    while (code == 0 && presses == 0) {
        if (mouse) read_press();
        code = dos::_bios_keybrd(0x11);
        if (code == 0 && presses == 0) dos::wait_input(); // sleeps until input comes
    }
    if (presses != 0 && held) {
        presses = 0;
        e.kind = popup_event::click;
        e.x = press_x;
        e.y = press_y;
        return e;
    }
    if (code != 0) {
        e.kind = popup_event::key;
        e.scan = dos::scan_of(code);
        return e;
    }
    e.kind = popup_event::leave; // a press already released, and no key left
    return e;
}

void popup_input::take_key() {
    dos::_bios_keybrd(0x10);
}

} // namespace widgets

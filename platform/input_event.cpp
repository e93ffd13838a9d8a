// The next input event: the key queue and the left button's press count,
// looked at in the order a wait asks for, around the one wait.
#include "platform/input_event.h"

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/mouse_driver.h"

namespace dos {

namespace {

// Driver function 5 for the left button: the presses since it was last
// asked, where the last one was, and the buttons down now.
bool read_click(input_event& e) {
    mouse_regs r;
    r.ax = 5;
    r.bx = 0;
    int33(r);
    if (r.bx <= 0) return false;
    e.kind = input_event::click;
    e.presses = r.bx;
    e.buttons = static_cast<unsigned>(r.ax);
    e.x = r.cx;
    e.y = r.dx;
    return true;
}

bool read_key(const input_wait& w, input_event& e) {
    if (w.keys == input_wait::ignore) return false;
    const unsigned code = _bios_keybrd(0x11);
    if (code == 0) return false;
    if (w.keys == input_wait::take) _bios_keybrd(0x10);
    e.kind = input_event::key;
    e.code = static_cast<uint16_t>(code);
    return true;
}

input_event look(const input_wait& w) {
    input_event e;
    if (w.clicks == input_wait::clicks_first && read_click(e)) return e;
    if (read_key(w, e)) return e;
    if (w.clicks == input_wait::keys_first && read_click(e)) return e;
    return e;
}

} // namespace

input_event next_input(const input_wait& w) {
    input_event e = look(w);
    if (e.kind != input_event::none || w.timeout_ms == input_wait::no_wait) return e;
    wait_input(w.timeout_ms < 0 ? -1 : w.timeout_ms);
    const bool resized = backend::take_resized();
    e = look(w);
    if (e.kind == input_event::none && resized) e.kind = input_event::resize;
    return e;
}

int drop_typed_keys() {
    int n = 0;
    while (_bios_keybrd(0x11)) {
        _bios_keybrd(0x10);
        ++n;
    }
    return n;
}

} // namespace dos

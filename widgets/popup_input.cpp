// The wait of every pop-up: keys stay queued until an action takes them, and
// the left button is read by press count.
#include "widgets/popup_input.h"

#include "platform/console.h"
#include "platform/input_event.h"
#include "platform/keycodes.h"

namespace widgets {

namespace {

using dos::input_event;
using dos::input_wait;

// The key already waiting, left queued; never waits.
input_event waiting_key() {
    return dos::next_input(input_wait{input_wait::no_wait, input_wait::leave});
}

} // namespace

void popup_input::forget_press() {
    if (mouse)
        dos::next_input(
            input_wait{input_wait::no_wait, input_wait::ignore, input_wait::clicks_first});
    presses = 0;
}

popup_event popup_input::wait() {
    // Keys typed before the pop-up's first look go first; after that a
    // press is looked for before the keys, and both after every sleep.
    input_event in = waiting_key();
    const input_wait sleep{-1, input_wait::leave,
                           mouse ? input_wait::clicks_first : input_wait::no_clicks};
    while (in.kind != input_event::key && presses == 0) {
        in = dos::next_input(sleep);
        if (in.kind != input_event::click) continue;
        presses = in.presses;
        held = in.left_held();
        // The driver reports pixels, 8 to a cell; every test below is by cell.
        press_x = in.x - in.x % 8;
        press_y = in.y - in.y % 8;
        in = waiting_key();
    }
    popup_event e;
    if (presses != 0 && held) {
        presses = 0;
        e.kind = popup_event::click;
        e.x = press_x;
        e.y = press_y;
        return e;
    }
    if (in.kind == input_event::key) {
        e.kind = popup_event::key;
        e.scan = dos::scan_of(in.code);
        return e;
    }
    e.kind = popup_event::leave; // a press already released, and no key left
    return e;
}

void popup_input::take_key() {
    dos::next_input(input_wait{input_wait::no_wait, input_wait::take});
}

} // namespace widgets

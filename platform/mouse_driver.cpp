// The mouse driver's state and its interrupt 0x33 functions, fed with button
// events by the backend's input reading (always on the main thread).
#include "platform/mouse_driver.h"

#include <cstring>

#include "platform/backend.h"
#include "platform/screen.h"

namespace dos {

namespace {

// Everything functions 0x16/0x17 save and restore: a plain record.
struct driver_state {
    // Function 0x02 lowers this without limit and 0x01 raises it no further than 0, so two hides
    // need two shows.
    int cursor_flag = -1; // 0 shown, below 0 hidden
    int x = 0, y = 0;
    int xmin = 0, xmax = 639, ymin = 0, ymax = 199;
    unsigned buttons = 0;
    int press_count[3] = {}, press_x[3] = {}, press_y[3] = {};
    int release_count[3] = {}, release_x[3] = {}, release_y[3] = {};
    // Motion gathered since function 0x0B last read it, in the same pixel units as x and y.
    int mickey_x = 0, mickey_y = 0;
    unsigned mask = 0;
    mouse_routine routine = nullptr;
    int tcursor_type = 0, tcursor_screen = 0, tcursor_cursor = 0;
};

driver_state state;
// The backend is asked once and the answer kept until mouse_driver_reset_all.
int presence = -1; // -1 not yet asked, 0 absent, 1 present
int calls = 0;

bool present() {
    if (presence < 0) presence = backend::mouse_available() ? 1 : 0;
    return presence == 1;
}

int clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// Clamping comes first, so the motion counts grow only by the distance really covered: from x 632
// with xmax 639, a move to 700 stops at 639 and adds 7.
void move_to(int x, int y) {
    x = clamp(x, state.xmin, state.xmax);
    y = clamp(y, state.ymin, state.ymax);
    state.mickey_x += x - state.x;
    state.mickey_y += y - state.y;
    state.x = x;
    state.y = y;
}

// The routine gets the state as it stands, so callers must update position and buttons before
// calling this.
void notify(unsigned event) {
    if (state.routine && (state.mask & event))
        state.routine(event, state.buttons, state.x, state.y, state.mickey_x, state.mickey_y);
}

void reset_driver() {
    // This also drops the user routine, its mask and the press and release counts; presence and
    // calls live outside the record and survive.
    state = driver_state{};
    // With 25 rows ymax is 199, which puts the pointer at 320, 100.
    state.ymax = screen().rows * 8 - 1;
    state.x = (state.xmax + 1) / 2;
    state.y = (state.ymax + 1) / 2;
}

} // namespace

void mouse_driver_reset_all() {
    state = driver_state{};
    presence = -1;
    calls = 0;
}

int mouse_driver_calls() {
    return calls;
}

void mouse_driver_event(int button, bool down, int col, int row) {
    if (!present() || button < 0 || button > 2) return;
    int old_x = state.x, old_y = state.y;
    // A 1-based cell becomes its top left pixel: column 80 gives x 632.
    move_to((col - 1) * 8, (row - 1) * 8);
    // Movement is reported before the button changes, so the routine sees the new position with
    // the old buttons.
    if (state.x != old_x || state.y != old_y) notify(ev_moved);
    unsigned bit = 1u << button;
    // Event bits go left down, left up, right down, right up, middle down, middle up.
    unsigned down_event = 2u << (button * 2);
    if (down) {
        state.buttons |= bit;
        ++state.press_count[button];
        state.press_x[button] = state.x;
        state.press_y[button] = state.y;
        notify(down_event);
    } else {
        state.buttons &= ~bit;
        ++state.release_count[button];
        state.release_x[button] = state.x;
        state.release_y[button] = state.y;
        // Each up bit sits just above its down bit: for button 1, 2 << 2 is 0x08 and the shift
        // gives 0x10.
        notify(down_event << 1);
    }
}

void int33(mouse_regs& r) {
    ++calls;
    // Function 0 answers even with no driver, with ax 0; the other functions then leave the
    // registers untouched.
    if (r.ax == 0) {
        if (!present()) {
            r.ax = 0;
            r.bx = 0;
            return;
        }
        reset_driver();
        r.ax = 0xFFFF;
        r.bx = 3;
        return;
    }
    if (!present()) return;
    // Only functions 0x05 and 0x06 use this; a button number out of range counts as the left one.
    int b = r.bx >= 0 && r.bx <= 2 ? r.bx : 0;
    switch (r.ax) {
    case 0x01:
        if (state.cursor_flag < 0) ++state.cursor_flag;
        break;
    case 0x02:
        --state.cursor_flag;
        break;
    case 0x03:
        r.bx = static_cast<int>(state.buttons);
        r.cx = state.x;
        r.dx = state.y;
        break;
    case 0x04:
        move_to(r.cx, r.dx);
        break;
    case 0x05:
        r.ax = static_cast<int>(state.buttons);
        r.bx = state.press_count[b];
        r.cx = state.press_x[b];
        r.dx = state.press_y[b];
        // Reading clears the count but keeps the position of the last press.
        state.press_count[b] = 0;
        break;
    case 0x06:
        r.ax = static_cast<int>(state.buttons);
        r.bx = state.release_count[b];
        r.cx = state.release_x[b];
        r.dx = state.release_y[b];
        state.release_count[b] = 0;
        break;
    case 0x07:
        state.xmin = r.cx < r.dx ? r.cx : r.dx;
        state.xmax = r.cx < r.dx ? r.dx : r.cx;
        // Moving to its own position pulls the pointer inside the new range.
        move_to(state.x, state.y);
        break;
    case 0x08:
        state.ymin = r.cx < r.dx ? r.cx : r.dx;
        state.ymax = r.cx < r.dx ? r.dx : r.cx;
        move_to(state.x, state.y);
        break;
    case 0x0A:
        state.tcursor_type = r.bx;
        state.tcursor_screen = r.cx;
        state.tcursor_cursor = r.dx;
        break;
    case 0x0B:
        r.cx = state.mickey_x;
        r.dx = state.mickey_y;
        state.mickey_x = state.mickey_y = 0;
        break;
    case 0x0C:
        state.mask = static_cast<unsigned>(r.cx);
        state.routine = r.routine;
        break;
    case 0x14: {
        // The same registers carry the new values in and the old ones out, so the old are saved
        // first.
        unsigned old_mask = state.mask;
        mouse_routine old_routine = state.routine;
        state.mask = static_cast<unsigned>(r.cx);
        state.routine = r.routine;
        r.cx = static_cast<int>(old_mask);
        r.routine = old_routine;
        break;
    }
    case 0x15:
        r.bx = static_cast<int>(sizeof(driver_state));
        break;
    case 0x16:
        if (r.buffer) std::memcpy(r.buffer, &state, sizeof state);
        break;
    case 0x17:
        // The buffer must hold a full record saved by 0x16 in this same run, since it includes the
        // routine's address.
        if (r.buffer) std::memcpy(&state, r.buffer, sizeof state);
        break;
    default:
        break;
    }
}

} // namespace dos

// The mouse in the main loop: finding the driver, clicks on the menu line as
// keys, a held button's repeat, and the pointer around commands.
#include "shell/qob_shell.h"

#include "mouse/t_mouse.h"
#include "platform/keycodes.h"
#include "platform/mouse_driver.h"
#include "viewer/showstrm.h"
#include "viewer/top_line_keys.h"
#include "widgets/t_info.h"
#include "widgets/t_menu.h"

namespace {

// A held button repeats its command in real time: first after a pause long
// enough that an ordinary click stays one command, then every repeat_ms.
constexpr int first_repeat_ms = 400;
constexpr int repeat_ms = 50;

} // namespace

void qob_shell::detect_mouse() {
    if (!mouse_obj || !mouse_obj->query()) return;
    mouse_obj->install_handler();
    if (drive_menu) drive_menu->use_mouse();
    options_menu->use_mouse();
    colors_menu->use_mouse();
    help_box->use_mouse();
    mouse = 1;
}

// The whole screen, in the driver's pixels.
void qob_shell::set_mouse_range() {
    if (!mouse) return;
    mouse_obj->setxylimits((vid_info.winleft - 1) * 8, (vid_info.winright - 1) * 8,
                           (vid_info.wintop - 1) * 8, (vid_info.winbottom - 1) * 8);
}

void qob_shell::show_pointer() {
    if (mouse) mouse_obj->showhide(1);
}

void qob_shell::hide_pointer() {
    if (mouse) mouse_obj->showhide(2);
}

// Only the newest event counts: a press of the left button on a menu-line
// label, or of the right button anywhere, stands for a key and repeats while
// no newer event (its release, say) arrives.
bool qob_shell::mouse_poll() {
    poll_key = 0;
    if (mouse_obj->getpending() != 0) {
        slot = mouse_obj->getindex();
        held_code = mouse_obj->getdata(slot, 8);
        repeat_at = 0;
        repeats = 0;
    } else {
        // Held: the command again once its time has come (mouse_wait_timeout
        // starts the time when the loop goes to sleep).
        if (held_code == 0 || repeat_at == 0 || dos::clock_ms() < repeat_at) return false;
        repeat_at = 0;
        ++repeats;
    }
    if (held_code == dos::ev_left_down) {
        const int column = mouse_obj->getdata(slot, 10) / 8;
        const int line = mouse_obj->getdata(slot, 11) / 8;
        if (line == 0) poll_key = top_line_key(column);
    } else if (held_code == dos::ev_right_down) {
        poll_key = dos::S_DOWN; // what the right button stands for
    }
    // Nothing under the pointer, and a held button cannot move: nothing to
    // repeat either.
    if (poll_key == 0) held_code = 0;
    return poll_key != 0;
}

// While a button is held the loop sleeps until its next repeat; otherwise
// until input comes.
int qob_shell::mouse_wait_timeout() {
    if (held_code == 0) return -1;
    const int64_t now = dos::clock_ms();
    if (repeat_at == 0) repeat_at = now + (repeats == 0 ? first_repeat_ms : repeat_ms);
    // At most first_repeat_ms ahead.
    return repeat_at > now ? static_cast<int>(repeat_at - now) : 0;
}

void qob_shell::stop_repeat() {
    held_code = 0;
    repeat_at = 0;
}

void qob_shell::release_mouse() {
    mouse = 0;
    held_code = 0;
    mouse_obj.reset();
}

qob_shell::then qob_shell::mark_command() {
    show_pointer();
    errorcode = fin->markblock();
    return then::discard_keys;
}

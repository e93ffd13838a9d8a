// What a pop-up waits for: the next key or left-button press, taken from the
// program's input events (keys from the keyboard queue and, when the pop-up
// uses the mouse, presses by count, driver function 5).
#pragma once

namespace widgets {

struct popup_event {
    enum kind_t { key, click, leave } kind = leave;
    unsigned scan = 0; // key: the waiting key's scan code (code & 0xFF00)
    int x = 0, y = 0;  // click: pixel of the press, snapped to its cell
};

// One opening's wait. A press whose button is already up when it is read is
// no click: it is remembered, keys typed before it are still handed out one
// by one, and when none is left the pop-up is to close (leave).
class popup_input {
  public:
    explicit popup_input(bool use_mouse) : mouse(use_mouse) {}

    // Reads the press count once and throws it away, so that the click that
    // opened the pop-up is not taken for a choice.
    void forget_press();
    // Waits (the console idles) for a key or a press. A key is left queued.
    popup_event wait();
    // Removes the key that wait() reported.
    static void take_key();

  private:
    bool mouse;
    int presses = 0;
    bool held = false; // the left button was down when the press count was read
    int press_x = 0, press_y = 0;
};

} // namespace widgets

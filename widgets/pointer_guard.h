// The mouse pointer around drawing: hidden while a guard lives (nothing is
// drawn under it), shown again at the guard's end.
#pragma once

namespace widgets {

// The driver counts: every hide is undone by one show, so guards nest and a
// guard inside another leaves the pointer as the outer one wants it.
// Nothing happens without the mouse.
class pointer_hidden {
  public:
    explicit pointer_hidden(bool use_mouse);
    ~pointer_hidden();
    pointer_hidden(const pointer_hidden&) = delete;
    pointer_hidden& operator=(const pointer_hidden&) = delete;

    // Driver function 1 or 2 alone, for a part that shows and hides across
    // calls rather than within one (use_mouse false: nothing).
    static void set(bool use_mouse, bool shown);

  private:
    bool mouse;
};

} // namespace widgets

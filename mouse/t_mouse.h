// The program's interface to the mouse driver: finding it, saving and
// restoring its state, installing MouseHandler, and reading the event ring.
#pragma once

#include <memory>

#include "mouse/mouse_ring.h"
#include "platform/mouse_driver.h"

class t_mouse {
  public:
    // Empties the ring (the first event lands in slot 0). Calls no driver.
    t_mouse();
    // Puts the driver back: its saved state, then its previous routine.
    ~t_mouse();
    t_mouse(const t_mouse&) = delete;
    t_mouse& operator=(const t_mouse&) = delete;

    // 1 when a driver answers its reset (its state is then saved), else 0.
    // Until a query has found a driver, no operation calls the driver.
    int query();
    // Makes MouseHandler the driver's routine for button presses and releases.
    void install_handler();
    void showhide(int fn); // 1 shows the pointer, 2 hides it
    // A snapshot of the pointer as a new ring slot (event mask 0); the count
    // of pending events is not changed.
    void getposition();
    void setposition(int x, int y);
    void setxylimits(int xmin, int xmax, int ymin, int ymax);
    void set_tcursor(int type, int screen_mask, int cursor_mask);
    // Waits (the console idles meanwhile) for an event not yet handed out,
    // clears the pending count and returns that event's buttons.
    int wait_for_button();
    int mouse_x() const;
    int mouse_y() const;
    // Field 0 shown, 1-4 limits, 5 reserved (0), 6 buttons, 7 pending, 8-13
    // the given slot's mask, buttons, x, y, horizontal and vertical mickeys,
    // 14 the newest slot. A field outside 0-14, or a slot outside 0-9 for
    // fields 8-13, gives 0.
    int getdata(int slot, int field) const;
    int getindex() const;
    // The events received since the last call, and clears the count.
    int getpending();

  private:
    void call(dos::mouse_regs& r) const;

    unsigned old_mask = 0;
    dos::mouse_routine old_handler = nullptr;
    dos::mouse_routine own_handler = MouseHandler;
    int last_seen = mouse::ring_slots - 1;
    std::unique_ptr<unsigned char[]> state_buffer; // the driver's saved state
    bool driver_found = false;
    bool installed = false;
};

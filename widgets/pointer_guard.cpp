// pointer_hidden: driver functions 2 and 1 around a drawing.
#include "widgets/pointer_guard.h"

#include "platform/mouse_driver.h"

namespace widgets {

void pointer_hidden::set(bool use_mouse, bool shown) {
    if (!use_mouse) return;
    dos::mouse_regs r;
    r.ax = shown ? 1 : 2;
    dos::int33(r);
}

pointer_hidden::pointer_hidden(bool use_mouse) : mouse(use_mouse) {
    set(mouse, false);
}

pointer_hidden::~pointer_hidden() {
    set(mouse, true);
}

} // namespace widgets

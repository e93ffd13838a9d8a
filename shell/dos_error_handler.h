// The critical-error handler: the ERROR box over the screen with the message
// for the error, and the key that closes it left waiting for the main loop.
// Whether a call's failure was shown, and that key, come back with the call
// (dos::reporting in platform/critical.h).
#pragma once

namespace shell {

// Installed with harderr before anything else. Shows the box (saving the 25
// by 3 cells under it and putting them back), waits for a key without taking
// it, and lets the failing call fail. Static buffers only; nothing else on
// the screen changes, the cursor included.
void dos_error_handler(unsigned deverror, unsigned errcode, unsigned* devhdr);

// The attribute of the box over a cell of attribute `under`: 0x7F minus it,
// with the foreground turned away from the background where they would be
// the same colour (the message could not be read).
int error_box_attribute(int under);

} // namespace shell

// The critical-error handler: the ERROR box over the screen with the message
// for the error, the key that closes it left waiting for the main loop, and
// the disk_error flag that the Drive command reads.
#pragma once

#include <cstdint>

namespace shell {

// 1 once a disk error has been shown; cleared at the start of each critical
// error and by the Drive command.
extern int disk_error;

// Installed with harderr before anything else. Shows the box (saving the 25
// by 3 cells under it and putting them back), waits for a key without taking
// it, and lets the failing call fail. Static buffers only; nothing else on
// the screen changes, the cursor included.
void dos_error_handler(unsigned deverror, unsigned errcode, unsigned* devhdr);

// The attribute of the box over a cell of attribute `under`: 0x7F minus it,
// with the foreground turned away from the background where they would be
// the same colour (the message could not be read).
int error_box_attribute(int under);

// The key that closed the last ERROR box, still first in the keyboard queue
// (0: none since forget_error_box_key). The main loop keeps it as the next
// command where it drops the keys typed during a command.
uint16_t error_box_key();
void forget_error_box_key();

} // namespace shell

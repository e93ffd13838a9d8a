// The BIOS printer service for port 0. Destination: $QOB_PRINTER (a file or
// device to append to, or "|command"), else the system's lp or lpr, else none.
// A printout runs from an initialisation (command 1) to the next one, to the
// next wait for a key, or to the end of the program, and reaches the
// destination whole, as one job.
#pragma once

namespace dos {

enum printer_status : int {
    PRN_TIMEOUT = 0x01,
    PRN_IO_ERROR = 0x08,
    PRN_SELECTED = 0x10,
    PRN_OUT_OF_PAPER = 0x20,
    PRN_ACK = 0x40,
    PRN_NOT_BUSY = 0x80,
};

// command 0 prints `byte`, 1 initialises, 2 reads the status; returns the status.
int biosprint(int command, int byte, int port);
// Ends the printout in progress, if any (idle and exit call this).
void printer_finish();
// Why the last printout failed, or nullptr when it did not.
const char* printer_problem();

} // namespace dos

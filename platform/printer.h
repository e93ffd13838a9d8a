// The BIOS printer service for port 0. Destination: $QOB_PRINTER (a file or
// device to append to, or "|command" to pipe each printout into a command run
// by /bin/sh -c; set but empty: no printer), else the system's lp or lpr when
// on PATH, else none. A printout runs from an initialisation (command 1) to
// the next one, printer_finish() or the end of the program, and reaches the
// destination whole, as one job: one append, one command run, one lp run.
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

// command 0 prints `byte`, 1 initialises, 2 reads the status; returns the
// status. Ready: PRN_NOT_BUSY | PRN_SELECTED. No printer, another port, or a
// printout given up (a destination that could not be opened, refused the
// data or stayed unready for a few seconds): PRN_SELECTED | PRN_IO_ERROR |
// PRN_TIMEOUT, until the next initialisation; either ends a caller's polling
// for 0x80 or 0x10. Bytes are streamed, never held whole.
int biosprint(int command, int byte, int port);
// Ends the printout in progress, if any: delivers the rest and waits (a few
// seconds at most) for the command to take it. Call it when the program
// waits for a key; the end of the program calls it too.
void printer_finish();
// Why the last printout failed, in a short sentence for the user, or nullptr
// when it did not. Known for certain after printer_finish().
const char* printer_problem();

// Not BIOS, for tests: the destination to use in place of $QOB_PRINTER and
// the system's lp, written as $QOB_PRINTER is (nullptr: back to those), and
// how long a destination may stay unready before it is given up.
void printer_destination(const char* destination);
void printer_give_up_after(int ms);

} // namespace dos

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
// status. Ready: PRN_NOT_BUSY | PRN_SELECTED. Busy (the destination takes
// nothing now; wait on printer_wait_handle, then poll again): 0. No printer,
// another port, or a printout given up (a destination that could not be
// opened or refused the data): PRN_SELECTED | PRN_IO_ERROR | PRN_TIMEOUT,
// until the next initialisation; either of the first and last ends a
// caller's polling for 0x80 or 0x10. Bytes are streamed, never held whole,
// and nothing here waits.
int biosprint(int command, int byte, int port);
// Ends the printout in progress, if any, within a few seconds: delivers the
// rest and waits for the command; one still at work then keeps running with
// every byte. The end of the program calls it.
void printer_finish();

// Not BIOS: ending a printout without waiting, for a caller that waits in
// the program's wait (where Esc works). Each step delivers what the
// destination takes now: done (printer_problem() says how it went), bytes
// still to send, or every byte sent and the command still at work.
enum class printout_end { done, sending, printing };
printout_end printer_end_step();
// What a busy or ending printout waits for: the destination taking more
// (*output true) or the command's end; -1 when only time tells.
int printer_wait_handle(bool* output);
// The user stops waiting for a command that has every byte: it keeps
// running, and is never killed for being slow.
void printer_leave_running();
// The user gives up a printout whose destination takes nothing: it fails
// for `why`, and its command is ended.
void printer_give_up(const char* why);
// Why the last printout failed, in a short sentence for the user, or nullptr
// when it did not. Known for certain after printer_finish().
const char* printer_problem();

// Not BIOS, for tests: the destination to use in place of $QOB_PRINTER and
// the system's lp, written as $QOB_PRINTER is (nullptr: back to those), and
// how long a destination may stay unready before it is given up (0: never,
// the program's own setting: its user decides with Esc).
void printer_destination(const char* destination);
void printer_give_up_after(int ms);

} // namespace dos

// Spooling: data that cannot be sought (a pipe, a FIFO, a socket) copied into
// an unlinked temporary file, so that it can be viewed like any file.
#pragma once

namespace dos {

// A handle (3 or above) on an unlinked temporary file in $TMPDIR, else /tmp,
// holding everything `source` delivers up to its end, positioned at its
// start. The copy goes through one fixed buffer: memory stays the same
// whatever the size. A source read without waiting (O_NONBLOCK) ends where
// it would have to wait. On any failure (no temporary directory, disk full, a
// read error) -1 with doserrno set: never a partial copy.
int spool_to_temp(int source);
// Why the last spool_to_temp failed when the temporary folder was at fault
// (no file could be made there, or writing it failed), as a sentence for the
// user that names the folder; nullptr when reading the source failed, or
// nothing did.
const char* spool_problem();

} // namespace dos

// Temporary files for data that cannot be sought: the kernel's pseudo files
// (whose length is not their content) copied whole, and the files that
// streams (platform/stream.h) are copied into.
#pragma once

#include <cstdint>

namespace dos {

// $TMPDIR, else /tmp: where the temporary files go.
const char* temp_folder();
// Bytes that the temporary folder's disk can still take while a tenth of
// it stays free (0 when it has no more); when the disk cannot be asked, as
// much as anyone may want.
int64_t spool_room();
// How much of a stream is copied in before the reader asks for more:
// $QOB_READ_AHEAD (a number of bytes, K, M or G after it for units of 1024,
// 1024^2 or 1024^3), else 1 GiB.
int64_t read_ahead_bound();
// A handle (3 or above) on a new unlinked, read-write temporary file there,
// or -1 with doserrno set and spool_problem() saying why.
int make_temp_file();
// A handle on a temporary file holding everything `source` delivers up to
// its end (a source read without waiting, O_NONBLOCK, ends where it would
// have to wait), positioned at its start. The copy goes through one fixed
// buffer. On any failure -1 with doserrno set: never a partial copy.
int spool_to_temp(int source);
// Why the last make_temp_file or spool_to_temp failed when the temporary
// folder was at fault (no file could be made there, or writing it failed),
// as a sentence for the user that names the folder; nullptr when reading the
// source failed, or nothing did.
const char* spool_problem();

} // namespace dos

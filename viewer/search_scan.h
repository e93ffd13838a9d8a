// The search of a file run to its end for a caller that waits: the file
// search job, started and waited for on the calling thread, which then
// reports the device fault that ended it, if any.
#pragma once

#include <cstddef>
#include <cstdint>

#include "viewer/file_search.h"

namespace viewer {

// Offset (from 0) of the first occurrence of text[0..len) that lies wholly
// within the file's bytes from offset `from` up to, not including, `end`;
// -1 when there is none. A read that fails or comes back short ends the
// search: the rest cannot be had. *read_error receives the DOS code of the
// failed read that ended it, or 0; a device fault has then been reported to
// the critical-error handler, here, on the calling thread.
int64_t find_in_file(int handle, int64_t from, int64_t end, const uint8_t* text, size_t len,
                     bool any_case, int* read_error,
                     const file_search_options& how = file_search_options{});

} // namespace viewer

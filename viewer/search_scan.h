// Streaming a file through the text search: large sequential reads, each one
// overlapping the last by the text's length minus one, so that an occurrence
// that straddles two reads is found exactly where it begins.
#pragma once

#include <cstddef>
#include <cstdint>

namespace viewer {

// Offset (from 0) of the first occurrence of text[0..len) that lies wholly
// within the file's bytes from offset `from` up to, not including, `end`;
// -1 when there is none. Reads `handle` through buf[0..size), size > len,
// from `from` on; *first_read receives the DOS result of the first read. A
// read that fails or comes back short ends the scan: the rest cannot be had.
int64_t find_in_file(int handle, int64_t from, int64_t end, const uint8_t* text, size_t len,
                     bool any_case, uint8_t* buf, size_t size, int* first_read);

} // namespace viewer

// Finding a text in a run of bytes, exactly or with ASCII letters in either
// case. The viewer's search streams the file through this.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/scan_isa.h"

namespace engine {

// Index of the first occurrence of needle[0..len) in p[0..n), or -1. With
// any_case, A-Z and a-z match each other; all other bytes must be equal.
// len >= 1.
int64_t find_text(const uint8_t* p, size_t n, const uint8_t* needle, size_t len, bool any_case);

// The same with the kernels of one instruction set (for tests and
// benchmarks); find_text uses the best one this processor runs.
int64_t find_text_isa(scan_isa isa, const uint8_t* p, size_t n, const uint8_t* needle, size_t len,
                      bool any_case);

} // namespace engine

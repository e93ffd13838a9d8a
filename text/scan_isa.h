// The instruction sets the scanning kernels are built for, which of them this
// processor runs, and the table of each one's chunk kernels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace engine {

// In order of preference; `portable` runs anywhere (32-bit words).
// avx512_vbmi: AVX-512 with the byte permutes (AVX512-VBMI).
enum class scan_isa { portable, sse2, avx2, avx512, avx512_vbmi };
constexpr scan_isa all_scan_isas[] = {scan_isa::portable, scan_isa::sse2, scan_isa::avx2,
                                      scan_isa::avx512, scan_isa::avx512_vbmi};

bool scan_isa_usable(scan_isa isa); // built in and run by this processor
scan_isa best_scan_isa();           // decided once
// For measuring what each set gains where the viewer uses it (the index
// pass, the search job): best_scan_isa() picks none after `most`. Only
// before the first scan, which fixes the choice.
void cap_scan_isa(scan_isa most);
const char* scan_isa_name(scan_isa isa);

// The kernels work on whole chunks: 64 bytes with 64-bit masks in 64-bit
// builds, 32 bytes with 32-bit masks in 32-bit ones (where 64-bit arithmetic
// is split into register pairs). Bit i of a mask stands for byte i.
using chunk_mask = std::conditional<sizeof(void*) == 8, uint64_t, uint32_t>::type;
constexpr size_t chunk_bytes = sizeof(chunk_mask) * 8;

struct search_plan;

// Each byte value 64 times over, for the vector kernels' constants. Read
// from memory, a constant takes a load; the compiler would otherwise build
// it from a register again in each chunk's loop, on the port that the byte
// permutes and shuffles also need.
struct splat_table {
    alignas(64) uint8_t rows[256][64];
};
extern const splat_table splats;

// One instruction set's kernels. The line-rule kernels need width >=
// chunk_bytes and 0 <= *column < width; callers finish byte by byte.
struct scan_kernels {
    // count_breaks over `chunks` whole chunks.
    int64_t (*count)(const uint8_t* p, size_t chunks, int width, int* column);
    // Applies whole chunks while they hold fewer breaks than *breaks_left;
    // returns the bytes so consumed (the wanted break lies after them).
    size_t (*skip)(const uint8_t* p, size_t chunks, int width, int* column, int64_t* breaks_left);
    // The first match starting in [0, chunks * chunk_bytes), or -1; p must
    // hold plan.len - 1 bytes beyond those starts.
    int64_t (*find)(const uint8_t* p, size_t chunks, const search_plan& plan);
    // The UTF-8 text mode's rule (utf8_rule.h) over whole chunks, each
    // beginning at a character and taking the characters that begin in it,
    // from p[from] (a character's first byte) up to n, while a chunk and 3
    // bytes after it lie within avail. They need width >= chunk_bytes + 8
    // and 0 <= *column < width. Each returns where it stopped, a character's
    // first byte: utf8_count adds the breaks to *breaks; utf8_skip applies
    // whole chunks while they hold fewer breaks than *breaks_left.
    size_t (*utf8_count)(const uint8_t* p, size_t from, size_t n, size_t avail, int width,
                         int* column, int64_t* breaks);
    size_t (*utf8_skip)(const uint8_t* p, size_t from, size_t n, size_t avail, int width,
                        int* column, int64_t* breaks_left);
};

// The kernels of `isa`, or the portable ones when this processor cannot run it.
const scan_kernels& scan_kernels_for(scan_isa isa);
// The kernels of best_scan_isa(): what the viewer's scans use.
const scan_kernels& best_scan_kernels();

// Each instruction set's table, defined in its own file (scan_<isa>.cpp).
extern const scan_kernels portable_kernels, sse2_kernels, avx2_kernels, avx512_kernels,
    avx512_vbmi_kernels;

} // namespace engine

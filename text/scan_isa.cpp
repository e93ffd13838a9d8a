// Which instruction sets this processor runs, and the choice of kernels.
#include "text/scan_isa.h"

namespace engine {

namespace {

// Row b is 64 copies of b, so rows[0x41] is 64 bytes of 0x41, 16 KB in all. Being constexpr lets
// the table be filled at compile time, ready before any constructor runs.
constexpr splat_table make_splats() {
    splat_table t{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 64; ++i) t.rows[b][i] = static_cast<uint8_t>(b);
    return t;
}

bool processor_runs(scan_isa isa) {
    __builtin_cpu_init(); // may run before the constructors that would do it
    // AVX2 and up count as runnable only with these too; a processor with AVX2 but no BMI2 falls
    // back to SSE2.
    bool bits = __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi") &&
                __builtin_cpu_supports("bmi2");
    switch (isa) {
    case scan_isa::portable:
        return true;
    case scan_isa::sse2:
        return __builtin_cpu_supports("sse2");
    case scan_isa::avx2:
        return bits && __builtin_cpu_supports("avx2");
    case scan_isa::avx512:
        // Never in a 32-bit build, whose chunk of 32 bytes is narrower than a 64-byte register;
        // avx512_vbmi inherits the refusal.
        return sizeof(void*) == 8 && bits && __builtin_cpu_supports("avx512f") &&
               __builtin_cpu_supports("avx512bw");
    case scan_isa::avx512_vbmi:
        return processor_runs(scan_isa::avx512) && __builtin_cpu_supports("avx512vbmi");
    }
    return false;
}

// Starts at the last enumerator, which means no cap.
scan_isa most_isa = scan_isa::avx512_vbmi; // cap_scan_isa's

} // namespace

const splat_table splats = make_splats();

bool scan_isa_usable(scan_isa isa) {
    // Asked once per instruction set: the kernels of one are chosen per call.
    static const unsigned usable = [] {
        unsigned bits = 0;
        for (scan_isa i : all_scan_isas)
            if (processor_runs(i)) bits |= 1u << static_cast<int>(i);
        return bits;
    }();
    // Bit i stands for enumerator i: with portable, sse2 and avx2 usable the mask is 7, and 7 >> 3
    // & 1 gives 0 for avx512.
    return usable >> static_cast<int>(isa) & 1;
}

scan_isa best_scan_isa() {
    static const scan_isa best = [] {
        scan_isa found = scan_isa::portable;
        // Relies on all_scan_isas being in ascending order: the last set that passes wins, and an
        // unusable one is stepped over.
        for (scan_isa isa : all_scan_isas)
            if (scan_isa_usable(isa) && isa <= most_isa) found = isa;
        return found;
    }();
    return best;
}

// Limits best_scan_isa() alone; scan_kernels_for() still hands out a usable set above the cap.
void cap_scan_isa(scan_isa most) {
    most_isa = most;
}

const char* scan_isa_name(scan_isa isa) {
    switch (isa) {
    case scan_isa::portable:
        return "portable";
    case scan_isa::sse2:
        return "sse2";
    case scan_isa::avx2:
        return "avx2";
    case scan_isa::avx512:
        return "avx512";
    case scan_isa::avx512_vbmi:
        return "avx512vbmi";
    }
    return "?";
}

const scan_kernels& scan_kernels_for(scan_isa isa) {
    // Must come before the switch: calling a kernel the processor lacks instructions for would end
    // the program.
    if (!scan_isa_usable(isa)) return portable_kernels;
    switch (isa) {
    case scan_isa::portable:
        break;
    case scan_isa::sse2:
        return sse2_kernels;
    case scan_isa::avx2:
        return avx2_kernels;
    case scan_isa::avx512:
        return avx512_kernels;
    case scan_isa::avx512_vbmi:
        return avx512_vbmi_kernels;
    }
    return portable_kernels;
}

const scan_kernels& best_scan_kernels() {
    static const scan_kernels& best = scan_kernels_for(best_scan_isa());
    return best;
}

} // namespace engine

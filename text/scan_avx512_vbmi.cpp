// The AVX-512 kernels for processors with the byte permutes (AVX512-VBMI):
// scan_avx512.cpp built again with them (see there).
#define QOB_SCAN_VBMI
#include "text/scan_avx512.cpp"

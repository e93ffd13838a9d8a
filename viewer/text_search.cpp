// Text search over a buffer, one position at a time.
#include "viewer/text_search.h"

namespace viewer {

namespace {
inline uint8_t fold(uint8_t b) { return (b >= 'A' && b <= 'Z') ? b + 32 : b; }
} // namespace

int64_t find_text(const uint8_t* p, size_t n, const uint8_t* needle, size_t len, bool any_case) {
    if (len == 0 || n < len) return -1;
    for (size_t i = 0; i + len <= n; ++i) {
        size_t k = 0;
        if (any_case)
            while (k < len && fold(p[i + k]) == fold(needle[k])) ++k;
        else
            while (k < len && p[i + k] == needle[k]) ++k;
        if (k == len) return static_cast<int64_t>(i);
    }
    return -1;
}

} // namespace viewer

// Text search: the vector filter over whole chunks of start positions, the
// last few starts one at a time.
#include "text/buffer_search.h"

#include "text/search_plan.h"

namespace engine {

namespace {

int64_t find_with(const scan_kernels& k, const uint8_t* p, size_t n, const uint8_t* needle,
                  size_t len, bool any_case) {
    if (len == 0 || n < len) return -1;
    search_plan plan = plan_search(needle, len, any_case);
    size_t starts = n - len + 1;
    size_t chunks = starts / chunk_bytes;
    int64_t found = k.find(p, chunks, plan);
    if (found >= 0) return found;
    for (size_t s = chunks * chunk_bytes; s < starts; ++s)
        if ((p[s + plan.at1] | plan.fold1) == plan.want1 && matches_at(p + s, plan))
            return static_cast<int64_t>(s);
    return -1;
}

} // namespace

int64_t find_text(const uint8_t* p, size_t n, const uint8_t* needle, size_t len, bool any_case) {
    return find_with(best_scan_kernels(), p, n, needle, len, any_case);
}

int64_t find_text_isa(scan_isa isa, const uint8_t* p, size_t n, const uint8_t* needle, size_t len,
                      bool any_case) {
    return find_with(scan_kernels_for(isa), p, n, needle, len, any_case);
}

} // namespace engine

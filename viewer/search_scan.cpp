// The search's file scan: reads as large as the caller's buffer, carrying the
// last len - 1 bytes of each into the next.
#include "viewer/search_scan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "viewer/text_search.h"

namespace viewer {

int64_t find_in_file(int handle, int64_t from, int64_t end, const uint8_t* text, size_t len,
                     bool any_case, uint8_t* buf, size_t size, int* first_read) {
    if (handle < 0 || len == 0 || size <= len || from < 0 || end - from < static_cast<int64_t>(len))
        return -1;
    if (dos::lseek(handle, from, SEEK_SET) != from) return -1;
    int64_t base = from; // file offset of buf[0]
    size_t kept = 0;     // bytes carried over from the previous read
    bool first = true;
    for (;;) {
        const int64_t left = end - (base + static_cast<int64_t>(kept));
        if (left <= 0) return -1;
        const unsigned want = static_cast<unsigned>(std::min<int64_t>(size - kept, left));
        unsigned got = 0;
        const int rc = dos::_dos_read(handle, buf + kept, want, &got);
        if (first) *first_read = rc;
        first = false;
        if (got > want) got = want;
        const size_t have = kept + got;
        const int64_t at = find_text(buf, have, text, len, any_case);
        if (at >= 0) return base + at;
        if (rc != 0 || got < want) return -1;
        // The last len - 1 bytes may begin an occurrence that the next read
        // completes; anything earlier has been ruled out.
        kept = std::min(have, len - 1);
        std::memmove(buf, buf + have - kept, kept);
        base += static_cast<int64_t>(have - kept);
    }
}

} // namespace viewer

// Positioned reads of the viewed file through the platform, and the telling
// of a device fault where the read's caller wants it told.
#include "viewer/file_reader.h"

#include <cstring>

#include "platform/critical.h"
#include "platform/files.h"

namespace viewer {

int file_reader::read_quiet(int64_t at, void* buf, unsigned n, unsigned* got) const {
    return dos::read_at(handle_, at, buf, n, got);
}

int file_reader::read(int64_t at, void* buf, unsigned n, unsigned* got) const {
    const int rc = read_quiet(at, buf, n, got);
    if (rc != 0) dos::report_device_failure(rc, dos::io_kind::read, handle_);
    return rc;
}

int file_reader::read_filled(int64_t at, void* buf, unsigned n) const {
    unsigned got = 0;
    const int rc = read_quiet(at, buf, n, &got);
    if (got < n) std::memset(static_cast<uint8_t*>(buf) + got, 0, n - got);
    return rc;
}

} // namespace viewer

// The waiting form of the file search.
#include "viewer/search_scan.h"

#include "platform/critical.h"

namespace viewer {

int64_t find_in_file(int handle, int64_t from, int64_t end, const uint8_t* text, size_t len,
                     bool any_case, int* read_error, const file_search_options& how) {
    file_search job;
    job.start(handle, from, end, text, len, any_case, how);
    // The job must have ended before its error and result are read below.
    job.finish();
    const int code = dos::report_device_failure(job.read_error(), dos::io_kind::read, handle);
    // The caller may pass null for read_error; the failure has been reported by then either way.
    if (read_error) *read_error = code;
    return job.result();
}

} // namespace viewer

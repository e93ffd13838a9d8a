// Data that arrives over time (a pipe, a FIFO) copied, as it comes, into an
// unlinked temporary file that is read like any file while it grows. Nothing
// here waits: the program's wait watches the source, and a task copies what
// has arrived.
#pragma once

#include <cstdint>

namespace dos {

struct stream_state {
    int64_t length = 0;        // bytes copied so far: the temporary file's length
    bool ended = false;        // the source has ended (or failed): length is final
    bool data_seen = false;    // a writer has come (data, or an end)
    int error = 0;             // DOS code of the failure that ended the copy, else 0
    bool write_failed = false; // the failure was writing the temporary file
};

// A handle (3 or above) on a new unlinked temporary file (dos::temp_folder)
// that will hold what `source` delivers; the source is taken over (made
// non-blocking, closed once it ends or the handle is closed). -1 with
// doserrno set (and dos::spool_problem saying why), and the source closed,
// when no temporary file can be had.
int stream_open(int source);
bool is_stream(int handle);
// Copies what has arrived, at most max_bytes, without waiting. With
// max_bytes 0 it copies nothing, but a source whose writer has gone with
// nothing left in it ends.
stream_state stream_pump(int handle, int64_t max_bytes);
stream_state stream_status(int handle);
// Copies in until `want` bytes have come, the stream has ended, or
// timeout_ms has passed, sleeping on the source meanwhile (reading no keys):
// a first page that shows what is there within a moment.
stream_state stream_fill(int handle, int64_t want, int timeout_ms);
// The descriptor that has input when more data (or the end) has come; -1
// once the stream has ended.
int stream_source(int handle);
// dos::close of a stream's handle lets its source go.
void stream_forget(int handle);

} // namespace dos

// Data that arrives over time (a pipe, a FIFO) copied, as it comes, into an
// unlinked temporary file that is read like any file while it grows. Nothing
// here waits: the program's wait watches the source, and a task copies what
// has arrived.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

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

// How the producer of a stream's source (a worker of ours, such as a
// decompressor) ended: written before it closes its end of the source, read
// once the source has ended. The text is written before the code is set.
struct stream_report {
    std::atomic<int> code{0}; // DOS code of the failure that ended it, else 0
    char text[100] = {};      // that failure in words for the user
};
// Gives the stream on `handle` the producer of its source: `origin` (taken
// over, closed with the stream) is the file its data comes from, which no
// output may write as long as the stream is viewed; `report` says how the
// producer ended; `producer` lives as long as the stream and is let go after
// the source is closed (its worker sees the pipe gone and ends).
void stream_attach(int handle, int origin, std::shared_ptr<stream_report> report,
                   std::shared_ptr<void> producer);
// The file the stream's data comes from, or -1 (a plain pipe or FIFO).
int stream_origin(int handle);
// The producer's account of the failure that ended the stream, or nullptr.
const char* stream_failure(int handle);

} // namespace dos

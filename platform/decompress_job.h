// A compressed file opened as its data: a worker thread decodes the file
// into a pipe, and the pipe is the source of a stream (platform/stream.h),
// so that the data is copied in, bounded and pulled as a pipe's is.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "platform/decompressor.h"
#include "platform/stream.h"

namespace dos {

// Not DOS: the file open on *handle, when its first bytes are a compressed
// format's, is replaced by a stream of its decompressed data (any other file
// is left as it is). 0, or a DOS code with *handle closed and set to -1 and
// open_failure() saying why (no temporary file, a format this build cannot
// read).
int open_decompressed(int* handle);

class decompress_job;

// The format of the regular file open on `handle`, by its first bytes (none
// for any other file, a stream, or one that cannot be read).
compression compression_of_file(int handle);

// What decompress_to_pipe starts: the worker, which must outlive the reading
// of the pipe, and its account of how the data ended; or why it could not.
struct decompress_output {
    std::shared_ptr<decompress_job> job;
    std::shared_ptr<stream_report> report;
    int code = 0; // DOS code of the failure to start
    char why[80] = {};
};
// The read end of a pipe that a worker fills with the decompressed data of
// the file open on `handle` (format `kind`; the handle stays the caller's),
// or -1 with to->code and to->why. Once the pipe has been read to its end,
// to->report says whether the data broke; closing the read end before then
// ends the worker at its next write, and letting go of to->job waits for it.
int decompress_to_pipe(compression kind, int handle, decompress_output* to);

// The worker: it reads its file from the start, decodes it and writes the
// data into the pipe until the data ends, breaks, or the pipe's reader
// (the stream) is gone. It owns its file and its end of the pipe; its
// destructor stops it and waits for it.
class decompress_job {
  public:
    decompress_job(compression kind, int file, int pipe_end, std::shared_ptr<stream_report> report);
    ~decompress_job();
    decompress_job(const decompress_job&) = delete;
    decompress_job& operator=(const decompress_job&) = delete;
    bool started() const { return worker.joinable(); }

  private:
    void run();
    bool put(const unsigned char* p, size_t n); // false: the reader is gone, or stopped
    void fail(int code, const char* text);

    compression kind;
    int file;
    int pipe_end;
    int stop_fd; // readable once the job is to stop
    std::atomic<bool> stopping{false};
    std::shared_ptr<stream_report> report;
    std::thread worker;
};

} // namespace dos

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

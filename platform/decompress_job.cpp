// The decompressing worker and the open that puts it behind a stream. The
// pipe between them holds the worker back while the stream's copy pauses at
// its bound; closing the stream closes the pipe, and the worker's next write
// fails (EPIPE, never a SIGPIPE: the signal is blocked on its thread).
#include "platform/decompress_job.h"

#include <cerrno>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/spool.h"

namespace dos {

namespace {

constexpr size_t in_size = 256 * 1024;
constexpr size_t out_size = 256 * 1024;
// The pipe holds this much, so that the worker runs in long stretches.
constexpr int pipe_size = 1 << 20;

int refused(int* handle, int code, const char* why) {
    open_failed_because(why);
    dos::close(*handle);
    *handle = -1;
    return set_doserrno(code);
}

} // namespace

compression compression_of_file(int handle) {
    struct stat st;
    if (handle < 0 || is_stream(handle) || ::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode))
        return compression::none;
    unsigned char head[compression_head];
    const ssize_t n = ::pread(handle, head, sizeof head, 0);
    if (n <= 0) return compression::none; // a read that fails is the reader's to tell
    return compression_of(head, static_cast<size_t>(n));
}

int decompress_to_pipe(compression kind, int handle, decompress_output* to) {
    auto fail = [&](int code, const char* why) {
        std::snprintf(to->why, sizeof to->why, "%s", why);
        to->code = code;
        return -1;
    };
    if (!can_decompress(kind)) {
        char why[sizeof to->why];
        std::snprintf(why, sizeof why, "This build cannot read %s files", compression_name(kind));
        return fail(e_invalid_function, why);
    }
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) return fail(errno_to_dos(errno), std::strerror(errno));
    ::fcntl(p[1], F_SETPIPE_SZ, pipe_size); // a smaller pipe only costs speed
    ::fcntl(p[1], F_SETFL, ::fcntl(p[1], F_GETFL) | O_NONBLOCK);
    const int file = ::fcntl(handle, F_DUPFD_CLOEXEC, 3);
    if (file < 0) {
        const int err = errno;
        ::close(p[0]);
        ::close(p[1]);
        return fail(errno_to_dos(err), std::strerror(err));
    }
    to->report = std::make_shared<stream_report>();
    to->job = std::make_shared<decompress_job>(kind, file, p[1], to->report);
    if (!to->job->started()) {
        ::close(p[0]);
        to->job.reset(); // closes its ends
        return fail(e_not_enough_memory, "No thread can be started to decompress it");
    }
    return p[0];
}

int open_decompressed(int* handle) {
    const compression kind = compression_of_file(*handle);
    if (kind == compression::none) return e_ok;
    decompress_output to;
    const int source = decompress_to_pipe(kind, *handle, &to);
    if (source < 0) return refused(handle, to.code, to.why);
    const int stream = stream_open(source); // closes the source when it fails
    if (stream < 0) {
        to.job.reset();
        const char* problem = spool_problem();
        return refused(handle, doserrno(), problem ? problem : "Cannot be read");
    }
    stream_attach(stream, *handle, to.report, to.job);
    *handle = stream;
    return e_ok;
}

decompress_job::decompress_job(compression kind_in, int file_in, int pipe_in,
                               std::shared_ptr<stream_report> report_in)
    : kind(kind_in), file(file_in), pipe_end(pipe_in),
      stop_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), report(std::move(report_in)) {
    if (stop_fd < 0) return;
    try {
        worker = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // No thread: started() says so, and the open fails.
    }
}

decompress_job::~decompress_job() {
    stopping.store(true);
    if (stop_fd >= 0) {
        const uint64_t one = 1;
        const ssize_t ignored = ::write(stop_fd, &one, sizeof one);
        (void)ignored;
    }
    if (worker.joinable()) worker.join();
    if (pipe_end >= 0) ::close(pipe_end);
    if (file >= 0) ::close(file);
    if (stop_fd >= 0) ::close(stop_fd);
}

void decompress_job::fail(int code, const char* text) {
    std::snprintf(report->text, sizeof report->text, "%s", text);
    report->code.store(code, std::memory_order_release);
}

bool decompress_job::put(const unsigned char* p, size_t n) {
    while (n > 0) {
        if (stopping.load(std::memory_order_relaxed)) return false;
        const ssize_t w = ::write(pipe_end, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno == EAGAIN) {
            pollfd fds[2] = {{pipe_end, POLLOUT, 0}, {stop_fd, POLLIN, 0}};
            ::poll(fds, 2, -1);
            continue;
        }
        if (w < 0 && errno == EPIPE) {
            // The SIGPIPE of this write is blocked on this thread: taken off.
            sigset_t pipe_set;
            sigemptyset(&pipe_set);
            sigaddset(&pipe_set, SIGPIPE);
            const timespec zero{0, 0};
            sigtimedwait(&pipe_set, nullptr, &zero);
        }
        return false; // the stream is gone: nobody reads the rest
    }
    return true;
}

void decompress_job::run() {
    background_thread();
    sigset_t pipe_set;
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_set, nullptr);

    const char* name = compression_name(kind);
    char text[sizeof report->text];
    decompressor d(kind);
    std::unique_ptr<unsigned char[]> in(new unsigned char[in_size]);
    std::unique_ptr<unsigned char[]> out(new unsigned char[out_size]);
    size_t start = 0, end = 0;
    int64_t at = 0; // the file's next byte to read
    bool eof = false;
    // More of the file after what is left in `in`; false when it fails.
    auto refill = [&] {
        std::memmove(in.get(), in.get() + start, end - start);
        end -= start;
        start = 0;
        for (;;) {
            const ssize_t n = ::pread(file, in.get() + end, in_size - end, at);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                const int err = errno;
                std::snprintf(text, sizeof text, "Reading the file failed at byte %" PRId64 ": %s",
                              at + 1, std::strerror(err));
                fail(errno_to_dos(err), text);
                return false;
            }
            if (n == 0) eof = true;
            end += static_cast<size_t>(n);
            at += n;
            return true;
        }
    };
    bool going = true;
    while (going && !stopping.load(std::memory_order_relaxed)) {
        if (start == end && !eof && !refill()) break;
        const decompressor::step r = d.run(in.get() + start, end - start, out.get(), out_size, eof);
        start += r.used;
        if (r.made && !put(out.get(), r.made)) break;
        switch (r.st) {
        case decompressor::going:
            if (r.used == 0 && r.made == 0 && !refill()) going = false;
            continue;
        case decompressor::done:
            going = false;
            continue;
        case decompressor::cut:
            std::snprintf(text, sizeof text,
                          "The %s data is cut short: it ends at byte %" PRId64 ".", name,
                          d.taken());
            fail(e_crc_error, text);
            break;
        case decompressor::damaged:
            std::snprintf(text, sizeof text, "The %s data is damaged near byte %" PRId64 ".", name,
                          d.taken());
            fail(e_crc_error, text);
            break;
        case decompressor::trailing:
            std::snprintf(text, sizeof text, "What follows byte %" PRId64 " is not %s data.",
                          d.taken(), name);
            fail(e_crc_error, text);
            break;
        case decompressor::no_memory:
            std::snprintf(text, sizeof text, "No memory to decompress the %s data.", name);
            fail(e_not_enough_memory, text);
            break;
        }
        going = false;
    }
    // The reader sees the end only now, after the report.
    ::close(pipe_end);
    pipe_end = -1;
}

} // namespace dos

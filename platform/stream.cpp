// The streams being copied in: per handle, the source, how far the copy has
// come and how it ended.
#include "platform/stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <memory>
#include <string>
#include <ctime>
#include <unistd.h>
#include <vector>

#include "platform/fault_seam.h"
#include "platform/files.h"
#include "platform/spool.h"

namespace dos {

namespace {

struct stream_entry {
    int handle;
    int source;
    stream_state state;
    std::unique_ptr<char[]> buffer; // one read's worth, for the stream's life
    int origin = -1;                // the file a producer reads, or -1
    std::shared_ptr<stream_report> report;
    std::shared_ptr<void> producer;
};

// Owned by the main thread.
std::vector<stream_entry> streams;
constexpr unsigned chunk = 64 * 1024; // a pipe's capacity: one read takes it all

// The pointer is good only until streams grows or shrinks.
stream_entry* find(int handle) {
    for (stream_entry& s : streams)
        if (s.handle == handle) return &s;
    return nullptr;
}

void end_source(stream_entry& s) {
    if (s.source >= 0) ::close(s.source);
    s.source = -1;
    s.state.ended = true;
    // A producer that failed has said so before its end reached the source.
    if (s.report && s.state.error == 0)
        s.state.error = s.report->code.load(std::memory_order_acquire);
}

// The entry's source closed first: a producer writing it sees the pipe gone
// and ends, and is let go after.
void let_go(stream_entry& s) {
    if (s.source >= 0) ::close(s.source);
    s.source = -1;
    s.producer.reset();
    if (s.origin >= 0) ::close(s.origin);
    s.origin = -1;
}

} // namespace

int stream_open(int source) {
    const int handle = make_temp_file();
    if (handle < 0) {
        ::close(source);
        return -1;
    }
    const int flags = ::fcntl(source, F_GETFL);
    if (flags >= 0) ::fcntl(source, F_SETFL, flags | O_NONBLOCK);
    streams.push_back(stream_entry{handle, source, stream_state{}, nullptr, -1, nullptr, nullptr});
    return handle;
}

bool is_stream(int handle) {
    return find(handle) != nullptr;
}

stream_state stream_status(int handle) {
    const stream_entry* s = find(handle);
    // An unknown handle reads as an empty stream that has ended, so stream_fill returns at once
    // instead of sleeping.
    return s ? s->state : stream_state{0, true, true, 0, false};
}

int stream_source(int handle) {
    const stream_entry* s = find(handle);
    return s ? s->source : -1;
}

stream_state stream_pump(int handle, int64_t max_bytes) {
    stream_entry* s = find(handle);
    if (!s) return stream_status(handle);
    if (!s->buffer) s->buffer.reset(new char[chunk]);
    char* buf = s->buffer.get();
    int64_t copied = 0;
    while (s->source >= 0 && copied < max_bytes) {
        // Never more than the caller allows: what is not read stays in the
        // pipe, and holds its writer back once the pipe is full.
        const ssize_t n = ::read(s->source, buf,
                                 static_cast<size_t>(std::min<int64_t>(chunk, max_bytes - copied)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0) {
            s->state.error = errno_to_dos(errno);
            s->state.data_seen = true;
            end_source(*s);
            break;
        }
        if (n == 0) {
            // A FIFO that no writer has opened yet reads as empty too; it has
            // ended only once a writer has come and gone (the hang-up).
            pollfd p = {s->source, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP)) {
                s->state.data_seen = true;
                end_source(*s);
            }
            break;
        }
        s->state.data_seen = true;
        for (ssize_t done = 0; done < n;) {
            const int err = fault_seam::due(fault_seam::on_write, s->handle);
            const ssize_t w = err ? (errno = err, -1)
                                  : ::pwrite(s->handle, buf + done, static_cast<size_t>(n - done),
                                             s->state.length);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                // What arrived before stays viewable; the rest cannot be kept.
                s->state.error = w < 0 ? errno_to_dos(errno) : e_disk_full;
                s->state.write_failed = true;
                end_source(*s);
                return s->state;
            }
            done += w;
            s->state.length += w;
        }
        copied += n;
    }
    // Allowed nothing, the copy still learns of a writer that has gone and
    // left nothing behind: that stream has ended.
    if (max_bytes <= 0 && s->source >= 0 && s->state.data_seen) {
        pollfd p = {s->source, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) && !(p.revents & POLLIN)) end_source(*s);
    }
    return s->state;
}

stream_state stream_fill(int handle, int64_t want, int timeout_ms) {
    timespec t;
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    // A fixed deadline in monotonic milliseconds, so that data trickling in cannot stretch the
    // wait.
    const int64_t end = t.tv_sec * 1000LL + t.tv_nsec / 1000000 + timeout_ms;
    for (;;) {
        // want limits this one pump, but is compared below with the whole length.
        const stream_state st = stream_pump(handle, want);
        if (st.ended || st.length >= want) return st;
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        const int64_t left = end - (t.tv_sec * 1000LL + t.tv_nsec / 1000000);
        if (left <= 0) return st;
        pollfd p = {stream_source(handle), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left));
    }
}

void stream_forget(int handle) {
    for (auto it = streams.begin(); it != streams.end(); ++it)
        if (it->handle == handle) {
            let_go(*it);
            streams.erase(it);
            return;
        }
}

void stream_attach(int handle, int origin, std::shared_ptr<stream_report> report,
                   std::shared_ptr<void> producer) {
    stream_entry* s = find(handle);
    if (!s) {
        if (origin >= 0) ::close(origin);
        return;
    }
    s->origin = origin;
    s->report = std::move(report);
    s->producer = std::move(producer);
}

int stream_origin(int handle) {
    const stream_entry* s = find(handle);
    return s ? s->origin : -1;
}

const char* stream_failure(int handle) {
    const stream_entry* s = find(handle);
    if (!s || !s->report || s->report->code.load(std::memory_order_acquire) == 0) return nullptr;
    return s->report->text;
}

} // namespace dos

// Copying a file or standard input to an output that is not a terminal, with
// the system's calls: no console, no spool file, nothing held in memory but
// one buffer.
#include "platform/copy_out.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/backend.h"
#include "platform/decompress_job.h"
#include "platform/files.h"
#include "platform/outputs.h"

namespace dos {

int pager_output() {
    return backend::pager_output();
}

namespace {

constexpr size_t buffer_size = 256 * 1024;

int fail(int err, const char* what, std::string* why) {
    if (why) *why = what ? std::string(what) + ": " + std::strerror(err) : std::strerror(err);
    return errno_to_dos(err);
}

// Writes all n bytes; false with errno set when `out` refuses them.
bool write_all(int out, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(out, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Reads `in` to its end into `out`. A FIFO or pipe is read once poll says
// it has something: data, or the end of a writer that has come and gone. A
// FIFO opened without waiting reads as its end before its writer has come;
// poll does not report it ready until then.
int copy_all(int in, int out, bool regular, std::string* why) {
    std::vector<char> buffer(buffer_size);
    for (;;) {
        if (!regular) {
            pollfd p{in, POLLIN, 0};
            if (::poll(&p, 1, -1) < 0) {
                if (errno == EINTR) continue;
                return fail(errno, nullptr, why);
            }
        }
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return fail(errno, nullptr, why);
        }
        if (!write_all(out, buffer.data(), static_cast<size_t>(n))) {
            // The reader has gone (`| head`): what it wanted it has.
            if (errno == EPIPE) return 0;
            return fail(errno, "cannot write the output", why);
        }
    }
}

// The decompressed data of the file open on `in` into `out`, through the
// worker that decodes it for the viewer.
int copy_decompressed(compression kind, int in, int out, std::string* why) {
    decompress_output to;
    const int data = decompress_to_pipe(kind, in, &to);
    if (data < 0) {
        if (why) *why = to.why;
        return to.code;
    }
    int rc = copy_all(data, out, false, why);
    ::close(data); // a reader gone early: the worker ends at its next write
    to.job.reset();
    if (rc == 0 && to.report->code.load() != 0) {
        if (why) *why = to.report->text;
        rc = to.report->code.load();
    }
    return rc;
}

} // namespace

int copy_out(const char* path, int out, bool raw, std::string* why) {
    // A write to a reader that has gone must end the copy, not the process.
    std::signal(SIGPIPE, SIG_IGN);
    int in = 0;
    if (path) {
        // Never wait in the open for a FIFO's writer: the copy waits instead.
        in = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (in < 0) return fail(errno, nullptr, why);
    }
    struct stat st;
    int rc = 0;
    if (::fstat(in, &st) != 0) {
        rc = fail(errno, nullptr, why);
    } else if (S_ISDIR(st.st_mode)) {
        rc = fail(EISDIR, nullptr, why);
    } else if (::isatty(in)) {
        // As when it is viewed: a terminal brings typing, not a file.
        if (why) *why = "Is a terminal";
        rc = e_access_denied;
    } else {
        viewed_file(in);
        if (const char* refused = output_refused(out)) {
            if (why) *why = refused;
            rc = e_access_denied;
        } else {
            const compression kind = raw ? compression::none : compression_of_file(in);
            rc = kind != compression::none ? copy_decompressed(kind, in, out, why)
                                           : copy_all(in, out, S_ISREG(st.st_mode), why);
        }
        viewed_file(-1);
    }
    if (path) ::close(in);
    return rc;
}

} // namespace dos

// The formats' signatures, and each format's library behind one step: gzip
// by ISA-L where the build has it (several times zlib's speed), else zlib;
// bzip2 by libbz2, xz by liblzma, zstd by libzstd. A build without a
// library says it cannot decompress that format.
#include "platform/decompressor.h"

#include <cstring>

#if QOB_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#elif QOB_HAVE_ZLIB
#include <zlib.h>
#endif
#if QOB_HAVE_BZIP2
#include <bzlib.h>
#endif
#if QOB_HAVE_LZMA
#include <lzma.h>
#endif
#if QOB_HAVE_ZSTD
#include <zstd.h>
#include <zstd_errors.h>
#endif

namespace dos {

namespace {

// What begins one stream of the format. bzip2's is its header ("BZh" and
// the block size) and the magic of a first block or of the end: ten bytes,
// so that text that starts "BZh9" is not taken for it.
bool starts_gzip(const unsigned char* p, size_t n) {
    return n >= 3 && p[0] == 0x1f && p[1] == 0x8b && p[2] == 8; // deflate
}
bool starts_bzip2(const unsigned char* p, size_t n) {
    static const unsigned char block[] = {0x31, 0x41, 0x59, 0x26, 0x53, 0x59};
    static const unsigned char end[] = {0x17, 0x72, 0x45, 0x38, 0x50, 0x90};
    return n >= 10 && std::memcmp(p, "BZh", 3) == 0 && p[3] >= '1' && p[3] <= '9' &&
           (std::memcmp(p + 4, block, 6) == 0 || std::memcmp(p + 4, end, 6) == 0);
}
bool starts_xz(const unsigned char* p, size_t n) {
    static const unsigned char magic[] = {0xfd, '7', 'z', 'X', 'Z', 0};
    return n >= 6 && std::memcmp(p, magic, 6) == 0;
}
bool starts_zstd(const unsigned char* p, size_t n) {
    static const unsigned char magic[] = {0x28, 0xb5, 0x2f, 0xfd};
    return n >= 4 && std::memcmp(p, magic, 4) == 0;
}

} // namespace

compression compression_of(const unsigned char* head, size_t n) {
    if (starts_gzip(head, n)) return compression::gzip;
    if (starts_bzip2(head, n)) return compression::bzip2;
    if (starts_xz(head, n)) return compression::xz;
    if (starts_zstd(head, n)) return compression::zstd;
    return compression::none;
}

const char* compression_name(compression kind) {
    switch (kind) {
    case compression::gzip:
        return "gzip";
    case compression::bzip2:
        return "bzip2";
    case compression::xz:
        return "xz";
    case compression::zstd:
        return "zstd";
    default:
        return "plain";
    }
}

bool can_decompress(compression kind) {
    switch (kind) {
    case compression::gzip:
        return QOB_HAVE_ISAL || QOB_HAVE_ZLIB;
    case compression::bzip2:
        return QOB_HAVE_BZIP2;
    case compression::xz:
        return QOB_HAVE_LZMA;
    case compression::zstd:
        return QOB_HAVE_ZSTD;
    default:
        return false;
    }
}

// One library's state. gzip and bzip2 end with each member: the next one,
// if any, starts afresh (between); xz and zstd go on through concatenated
// streams themselves.
struct decompressor::engine {
    compression kind;
    bool started = false;    // the library's state is set up
    bool between = false;    // a member has ended, the next not begun
    bool frame_done = false; // zstd: the last frame was whole
#if QOB_HAVE_ISAL
    std::unique_ptr<inflate_state> isal{new inflate_state};
#elif QOB_HAVE_ZLIB
    z_stream z{};
#endif
#if QOB_HAVE_BZIP2
    bz_stream bz{};
#endif
#if QOB_HAVE_LZMA
    lzma_stream xz = LZMA_STREAM_INIT;
#endif
#if QOB_HAVE_ZSTD
    ZSTD_DStream* zs = nullptr;
#endif

    explicit engine(compression k) : kind(k) {}
    ~engine() {
        stop();
    }

    bool start() {
        started = false;
        switch (kind) {
        case compression::gzip:
#if QOB_HAVE_ISAL
            isal_inflate_init(isal.get());
            isal->crc_flag = ISAL_GZIP;
            started = true;
#elif QOB_HAVE_ZLIB
            z = z_stream{};
            started = inflateInit2(&z, 16 + MAX_WBITS) == Z_OK;
#endif
            break;
        case compression::bzip2:
#if QOB_HAVE_BZIP2
            bz = bz_stream{};
            started = BZ2_bzDecompressInit(&bz, 0, 0) == BZ_OK;
#endif
            break;
        case compression::xz:
#if QOB_HAVE_LZMA
            xz = LZMA_STREAM_INIT;
            started = lzma_stream_decoder(&xz, UINT64_MAX, LZMA_CONCATENATED) == LZMA_OK;
#endif
            break;
        case compression::zstd:
#if QOB_HAVE_ZSTD
            zs = ZSTD_createDStream();
            started = zs && !ZSTD_isError(ZSTD_initDStream(zs));
#endif
            break;
        default:
            break;
        }
        return started;
    }

    void stop() {
        if (!started) return;
        started = false;
        switch (kind) {
        case compression::gzip:
#if !QOB_HAVE_ISAL && QOB_HAVE_ZLIB
            inflateEnd(&z);
#endif
            break;
        case compression::bzip2:
#if QOB_HAVE_BZIP2
            BZ2_bzDecompressEnd(&bz);
#endif
            break;
        case compression::xz:
#if QOB_HAVE_LZMA
            lzma_end(&xz);
#endif
            break;
        case compression::zstd:
#if QOB_HAVE_ZSTD
            ZSTD_freeDStream(zs);
            zs = nullptr;
#endif
            break;
        default:
            break;
        }
    }

    // One call of the library. `ended`: this member (or the whole data, for
    // xz and zstd) ended within it.
    step call(const unsigned char* in, size_t in_n, unsigned char* out, size_t out_n, bool last,
              bool* ended) {
        step r;
        *ended = false;
        switch (kind) {
        case compression::gzip: {
#if QOB_HAVE_ISAL
            inflate_state& s = *isal;
            s.next_in = const_cast<unsigned char*>(in);
            s.avail_in = static_cast<uint32_t>(in_n);
            s.next_out = out;
            s.avail_out = static_cast<uint32_t>(out_n);
            const int rc = isal_inflate(&s);
            r.used = in_n - s.avail_in;
            r.made = out_n - s.avail_out;
            if (rc < 0) r.st = damaged;
            *ended = rc == ISAL_DECOMP_OK && s.block_state == ISAL_BLOCK_FINISH;
#elif QOB_HAVE_ZLIB
            z.next_in = const_cast<unsigned char*>(in);
            z.avail_in = static_cast<uInt>(in_n);
            z.next_out = out;
            z.avail_out = static_cast<uInt>(out_n);
            const int rc = inflate(&z, Z_NO_FLUSH);
            r.used = in_n - z.avail_in;
            r.made = out_n - z.avail_out;
            if (rc == Z_MEM_ERROR)
                r.st = no_memory;
            else if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT || rc == Z_STREAM_ERROR)
                r.st = damaged;
            *ended = rc == Z_STREAM_END;
#endif
            break;
        }
        case compression::bzip2: {
#if QOB_HAVE_BZIP2
            bz.next_in = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
            bz.avail_in = static_cast<unsigned>(in_n);
            bz.next_out = reinterpret_cast<char*>(out);
            bz.avail_out = static_cast<unsigned>(out_n);
            const int rc = BZ2_bzDecompress(&bz);
            r.used = in_n - bz.avail_in;
            r.made = out_n - bz.avail_out;
            if (rc == BZ_MEM_ERROR)
                r.st = no_memory;
            else if (rc != BZ_OK && rc != BZ_STREAM_END)
                r.st = damaged;
            *ended = rc == BZ_STREAM_END;
#endif
            break;
        }
        case compression::xz: {
#if QOB_HAVE_LZMA
            xz.next_in = in;
            xz.avail_in = in_n;
            xz.next_out = out;
            xz.avail_out = out_n;
            const lzma_ret rc = lzma_code(&xz, last ? LZMA_FINISH : LZMA_RUN);
            r.used = in_n - xz.avail_in;
            r.made = out_n - xz.avail_out;
            if (rc == LZMA_MEM_ERROR || rc == LZMA_MEMLIMIT_ERROR)
                r.st = no_memory;
            else if (rc == LZMA_BUF_ERROR)
                r.st = last ? cut : going;
            else if (rc != LZMA_OK && rc != LZMA_STREAM_END)
                r.st = damaged;
            *ended = rc == LZMA_STREAM_END;
#endif
            break;
        }
        case compression::zstd: {
#if QOB_HAVE_ZSTD
            ZSTD_inBuffer ib{in, in_n, 0};
            ZSTD_outBuffer ob{out, out_n, 0};
            const size_t rc = ZSTD_decompressStream(zs, &ob, &ib);
            r.used = ib.pos;
            r.made = ob.pos;
            if (ZSTD_isError(rc))
                r.st = ZSTD_getErrorCode(rc) == ZSTD_error_memory_allocation ? no_memory : damaged;
            else if (r.used || r.made)
                frame_done = rc == 0;
#endif
            break;
        }
        default:
            break;
        }
        (void)last;
        return r;
    }
};

decompressor::decompressor(compression kind) : e(new engine(kind)) {}

decompressor::~decompressor() = default;

decompressor::step decompressor::run(const unsigned char* in, size_t in_n, unsigned char* out,
                                     size_t out_n, bool last) {
    engine& g = *e;
    step r;
    const bool members = g.kind == compression::gzip || g.kind == compression::bzip2;
    if (members && g.between) {
        // The next member, or the end. A start too short to tell waits for
        // more; the end of the input tells it is none.
        if (in_n == 0) {
            r.st = last ? done : going;
            return r;
        }
        const bool whole =
            g.kind == compression::gzip ? starts_gzip(in, in_n) : starts_bzip2(in, in_n);
        if (!whole) {
            const size_t need = g.kind == compression::gzip ? 3 : 10;
            if (in_n < need && !last) {
                unsigned char head[compression_head] = {};
                std::memcpy(head, in, in_n);
                const bool may_be = g.kind == compression::gzip
                                        ? (head[0] == 0x1f && (in_n < 2 || head[1] == 0x8b))
                                        : std::memcmp(head, "BZh", in_n < 3 ? in_n : 3) == 0;
                if (may_be) return r;
            }
            r.st = trailing;
            return r;
        }
        g.stop();
        g.between = false;
    }
    if (!g.started && !g.start()) {
        r.st = no_memory;
        return r;
    }
    bool ended = false;
    r = g.call(in, in_n, out, out_n, last, &ended);
    taken_ += static_cast<int64_t>(r.used);
    if (r.st != going) return r;
    if (ended) {
        if (members) {
            g.between = true;
            // What is left is the next member's: told on the next step.
            if (r.used == in_n && last) r.st = done;
        } else {
            r.st = done;
        }
        return r;
    }
    if (g.kind == compression::zstd && last && r.used == in_n && r.made < out_n)
        r.st = g.frame_done ? done : cut; // everything out that the input holds
    else if (last && r.used == 0 && r.made == 0)
        r.st = cut; // nothing more can come out
    return r;
}

} // namespace dos

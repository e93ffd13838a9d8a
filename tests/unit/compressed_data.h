// Test data: a plain text and its compressed forms, each made by the
// format's own library (the references the decoders are checked against).
#pragma once

#include <bzlib.h>
#include <cstdio>
#include <lzma.h>
#include <string>
#include <zlib.h>
#include <zstd.h>

namespace testing_compressed {

// Text of numbered lines, compressible but not trivially.
inline std::string plain_text(int lines) {
    std::string s;
    char line[64];
    for (int i = 1; i <= lines; ++i) {
        std::snprintf(line, sizeof line, "line %d of the text, %x\n", i, i * 2654435761u);
        s += line;
    }
    return s;
}

inline std::string gzip_of(const std::string& s) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, s.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.data()));
    z.avail_in = static_cast<uInt>(s.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}
inline std::string bzip2_of(const std::string& s) {
    std::string out(s.size() + s.size() / 100 + 600, '\0');
    unsigned n = static_cast<unsigned>(out.size());
    // Blocks of 100 KB: a long text is several.
    BZ2_bzBuffToBuffCompress(&out[0], &n, const_cast<char*>(s.data()),
                             static_cast<unsigned>(s.size()), 1, 0, 0);
    out.resize(n);
    return out;
}
inline std::string xz_of(const std::string& s) {
    std::string out(lzma_stream_buffer_bound(s.size()), '\0');
    size_t n = 0;
    lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr,
                            reinterpret_cast<const uint8_t*>(s.data()), s.size(),
                            reinterpret_cast<uint8_t*>(&out[0]), &n, out.size());
    out.resize(n);
    return out;
}
// With the check the zstd tool writes by default.
inline std::string zstd_of(const std::string& s) {
    std::string out(ZSTD_compressBound(s.size()), '\0');
    ZSTD_CCtx* c = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 1);
    out.resize(ZSTD_compress2(c, &out[0], out.size(), s.data(), s.size()));
    ZSTD_freeCCtx(c);
    return out;
}

} // namespace testing_compressed

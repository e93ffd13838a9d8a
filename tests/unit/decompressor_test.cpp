// Compressed data: each format decoded whole against the plain original
// (made by the format's own library), in any sizes of input and output; a
// cut or damaged stream says where it broke and gives what came out before;
// data that is not compressed is not taken for it. The open of a compressed
// file puts its data behind a stream, whose end tells the break, and whose
// closing ends the worker.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compressed_data.h"

#include "platform/decompress_job.h"
#include "platform/decompressor.h"
#include "platform/files.h"
#include "platform/outputs.h"
#include "platform/stream.h"
#include "scratch_dir.h"

namespace {

using dos::compression;
using dos::decompressor;
using testing_files::scratch_dir;
using namespace testing_compressed;

struct format {
    compression kind;
    std::string (*make)(const std::string&);
};
const format formats[] = {
    {compression::gzip, gzip_of},
    {compression::bzip2, bzip2_of},
    {compression::xz, xz_of},
    {compression::zstd, zstd_of},
};

// What a decoder makes of `data` given in pieces of `in_piece` bytes into
// an output of `out_piece`, as the worker feeds it: the part not used is
// given again with more after it.
struct decoded {
    std::string out;
    decompressor::state st = decompressor::going;
    int64_t taken = 0;
    size_t out_before = 0; // output made before input past `mark` was given
};
decoded decode(compression kind, const std::string& data, size_t in_piece, size_t out_piece,
               size_t mark = std::string::npos) {
    decoded d;
    decompressor dec(kind);
    std::vector<unsigned char> out(out_piece);
    size_t start = 0, end = std::min(in_piece, data.size());
    for (int guard = 0; guard < 10000000; ++guard) {
        const bool last = end == data.size();
        const auto* in = reinterpret_cast<const unsigned char*>(data.data());
        const decompressor::step r = dec.run(in + start, end - start, out.data(), out_piece, last);
        if (end <= mark) d.out_before = d.out.size();
        d.out.append(reinterpret_cast<const char*>(out.data()), r.made);
        start += r.used;
        if (r.st != decompressor::going) {
            d.st = r.st;
            break;
        }
        if (r.used == 0 && r.made == 0) {
            EXPECT_FALSE(last) << "no progress at the end";
            if (last) break;
            end = std::min(end + in_piece, data.size());
        } else if (start == end) {
            end = std::min(end + in_piece, data.size());
        }
    }
    d.taken = dec.taken();
    return d;
}

TEST(Decompressor, EachFormatWholeInAnyPieces) {
    const std::string text = plain_text(20000);
    for (const format& f : formats) {
        SCOPED_TRACE(dos::compression_name(f.kind));
        ASSERT_TRUE(dos::can_decompress(f.kind));
        const std::string packed = f.make(text);
        const auto* head = reinterpret_cast<const unsigned char*>(packed.data());
        EXPECT_EQ(dos::compression_of(head, packed.size()), f.kind);
        for (size_t in_piece : {size_t{1}, size_t{7}, size_t{4096}, packed.size()})
            for (size_t out_piece : {size_t{1}, size_t{100}, size_t{256 * 1024}}) {
                if (in_piece == 1 && out_piece == 1 && packed.size() > 100000) continue;
                const decoded d = decode(f.kind, packed, in_piece, out_piece);
                EXPECT_EQ(d.st, decompressor::done) << in_piece << "/" << out_piece;
                EXPECT_TRUE(d.out == text) << in_piece << "/" << out_piece;
                EXPECT_EQ(d.taken, static_cast<int64_t>(packed.size()));
            }
        // Streams one after another are one file's data, as the tools make them.
        const std::string second = plain_text(300);
        const decoded both = decode(f.kind, packed + f.make(second), 1000, 4096);
        EXPECT_EQ(both.st, decompressor::done);
        EXPECT_TRUE(both.out == text + second);
    }
}

TEST(Decompressor, ACutStreamSaysWhereItEndsAndKeepsWhatCameOut) {
    const std::string text = plain_text(50000);
    for (const format& f : formats) {
        SCOPED_TRACE(dos::compression_name(f.kind));
        const std::string packed = f.make(text);
        for (size_t keep : {packed.size() / 2, packed.size() - 1}) {
            const decoded d = decode(f.kind, packed.substr(0, keep), 4096, 65536);
            EXPECT_EQ(d.st, decompressor::cut) << keep;
            EXPECT_EQ(d.taken, static_cast<int64_t>(keep));
            EXPECT_LT(d.out.size(), text.size() + 1);
            EXPECT_TRUE(text.compare(0, d.out.size(), d.out) == 0) << "only the original's bytes";
        }
        EXPECT_GT(decode(f.kind, packed.substr(0, packed.size() / 2), 4096, 65536).out.size(), 0u)
            << "half the data gives some of the text";
    }
}

TEST(Decompressor, ADamagedStreamSaysWhereAndKeepsWhatCameBefore) {
    const std::string text = plain_text(50000);
    for (const format& f : formats) {
        SCOPED_TRACE(dos::compression_name(f.kind));
        std::string packed = f.make(text);
        const size_t at = packed.size() / 2;
        for (size_t k = 0; k < 64; ++k) packed[at + k] = static_cast<char>(packed[at + k] ^ 0x5a);
        const decoded d = decode(f.kind, packed, 512, 4096, at);
        EXPECT_EQ(d.st, decompressor::damaged);
        EXPECT_GT(d.taken, static_cast<int64_t>(at)) << "it broke at the damage or after it";
        EXPECT_LE(d.taken, static_cast<int64_t>(packed.size()));
        EXPECT_GT(d.out_before, 0u);
        EXPECT_TRUE(text.compare(0, d.out_before, d.out, 0, d.out_before) == 0)
            << "what came before the damage is the original's";
    }
    // A gzip member whose check fails: everything came out, and then the break.
    std::string gz = gzip_of(text);
    gz[gz.size() - 6] = static_cast<char>(gz[gz.size() - 6] ^ 1);
    const decoded d = decode(compression::gzip, gz, 4096, 65536);
    EXPECT_EQ(d.st, decompressor::damaged);
    EXPECT_TRUE(d.out == text);
}

TEST(Decompressor, BytesAfterAWholeStreamAreNotItsData) {
    const std::string text = plain_text(1000);
    for (compression kind : {compression::gzip, compression::bzip2}) {
        const std::string packed = kind == compression::gzip ? gzip_of(text) : bzip2_of(text);
        const decoded d = decode(kind, packed + "not compressed\n", 100, 4096);
        EXPECT_EQ(d.st, decompressor::trailing) << dos::compression_name(kind);
        EXPECT_EQ(d.taken, static_cast<int64_t>(packed.size()));
        EXPECT_TRUE(d.out == text);
    }
    // xz and zstd read on through what follows, and find it damaged.
    EXPECT_EQ(decode(compression::zstd, zstd_of(text) + "not compressed\n", 100, 4096).st,
              decompressor::damaged);
    EXPECT_EQ(decode(compression::xz, xz_of(text) + "not compressed\n", 100, 4096).st,
              decompressor::damaged);
}

TEST(Decompressor, FirstBytesTellTheFormat) {
    const struct {
        std::string head;
        compression kind;
    } cases[] = {
        {"", compression::none},
        {"\x1f\x8b", compression::none},
        {std::string("\x1f\x8b\x08\x00", 4), compression::gzip},
        {"\x1f\x8b\x07", compression::none}, // not deflate
        {"BZh91AY&SY", compression::bzip2},
        {std::string("BZh1\x17\x72\x45\x38\x50\x90", 10), compression::bzip2}, // empty
        {"BZh9 is how this text begins", compression::none},
        {"BZh0AY&SY", compression::none},
        {"BZh91AY&S", compression::none}, // too short to tell
        {std::string("\xfd"
                     "7zXZ\0",
                     6),
         compression::xz},
        {"\xfd"
         "7zXZ",
         compression::none},
        {"\x28\xb5\x2f\xfd", compression::zstd},
        {"\x28\xb5\x2f", compression::none},
        {"\x28\xb5\x2f\xfe", compression::none},
        {"PK\x03\x04", compression::none},
        {"hello, world\n", compression::none},
        {"\x7f"
         "ELF",
         compression::none},
    };
    for (const auto& c : cases) {
        const auto* p = reinterpret_cast<const unsigned char*>(c.head.data());
        EXPECT_EQ(dos::compression_of(p, c.head.size()), c.kind) << c.head;
    }
}

// The open of a file: what a stream of its data holds once it has ended.
struct opened {
    int handle = -1;
    dos::stream_state st;
    std::string data;
};
opened open_and_read(const std::string& path) {
    opened o;
    if (dos::_dos_open(path.c_str(), dos::O_READ, &o.handle) != 0) return o;
    if (dos::open_decompressed(&o.handle) != 0) return o;
    if (!dos::is_stream(o.handle)) return o;
    do o.st = dos::stream_fill(o.handle, INT64_MAX, 10000);
    while (!o.st.ended);
    o.data.resize(static_cast<size_t>(o.st.length));
    unsigned got = 0;
    dos::read_at(o.handle, 0, &o.data[0], static_cast<unsigned>(o.data.size()), &got);
    o.data.resize(got);
    return o;
}

TEST(Decompressor, ACompressedFileOpensAsAStreamOfItsData) {
    scratch_dir dir;
    const std::string text = plain_text(40000);
    const std::string packed = gzip_of(text);
    const std::string path = dir.file("text.gz", packed);
    opened o = open_and_read(path);
    ASSERT_TRUE(dos::is_stream(o.handle));
    EXPECT_EQ(o.st.error, 0);
    EXPECT_TRUE(o.data == text);
    EXPECT_EQ(dos::stream_failure(o.handle), nullptr);
    // Viewed, the compressed file is refused as an output, as the copy is.
    dos::viewed_file(o.handle);
    EXPECT_NE(dos::output_refused(path.c_str()), nullptr);
    dos::viewed_file(-1);
    dos::close(o.handle);

    // Cut short: what came out, and the break in the stream's end.
    const std::string cut_path = dir.file("cut.gz", packed.substr(0, packed.size() / 2));
    o = open_and_read(cut_path);
    ASSERT_TRUE(dos::is_stream(o.handle));
    EXPECT_EQ(o.st.error, dos::e_crc_error);
    EXPECT_FALSE(o.st.write_failed);
    ASSERT_NE(dos::stream_failure(o.handle), nullptr);
    EXPECT_EQ(std::string(dos::stream_failure(o.handle)),
              "The gzip data is cut short: it ends at byte " + std::to_string(packed.size() / 2) +
                  ".");
    EXPECT_GT(o.data.size(), 0u);
    EXPECT_TRUE(text.compare(0, o.data.size(), o.data) == 0);
    dos::close(o.handle);

    // A plain file stays as it was opened.
    const std::string plain_path = dir.file("plain.txt", text);
    int h = -1;
    ASSERT_EQ(dos::_dos_open(plain_path.c_str(), dos::O_READ, &h), 0);
    const int before = h;
    EXPECT_EQ(dos::open_decompressed(&h), 0);
    EXPECT_EQ(h, before);
    EXPECT_FALSE(dos::is_stream(h));
    dos::close(h);
}

TEST(Decompressor, ClosingTheStreamEndsTheWorker) {
    scratch_dir dir;
    // Far more data than the pipe holds: the worker waits on the full pipe.
    const std::string path = dir.file("big.zst", zstd_of(plain_text(400000)));
    int h = -1;
    ASSERT_EQ(dos::_dos_open(path.c_str(), dos::O_READ, &h), 0);
    ASSERT_EQ(dos::open_decompressed(&h), 0);
    const dos::stream_state st = dos::stream_fill(h, 65536, 10000);
    EXPECT_GE(st.length, 65536);
    EXPECT_FALSE(st.ended);
    EXPECT_EQ(dos::close(h), 0); // returns once the worker has ended
    EXPECT_FALSE(dos::is_stream(h));
}

} // namespace

// Compressed data told by its first bytes (gzip, bzip2, xz, zstd) and decoded
// step by step by the format's own library, saying where the data broke when
// it is damaged or cut short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace dos {

enum class compression { none, gzip, bzip2, xz, zstd };

// The bytes compression_of needs to tell every format.
constexpr size_t compression_head = 10;
// The format of data that begins with head[0..n): none for any other data,
// and for fewer bytes than its signature.
compression compression_of(const unsigned char* head, size_t n);
const char* compression_name(compression kind); // "gzip", "bzip2", "xz", "zstd"
// Whether this build has the library of that format.
bool can_decompress(compression kind);

class decompressor {
  public:
    enum state {
        going,     // more may come
        done,      // the data ended where it should: all of it came out
        cut,       // the input ended inside the data
        damaged,   // the data is not what the format allows here
        trailing,  // a whole stream, followed by bytes that are not one
        no_memory, // the library could not have its memory
    };
    struct step {
        size_t used = 0; // input taken
        size_t made = 0; // output written
        state st = going;
    };

    explicit decompressor(compression kind);
    ~decompressor();
    decompressor(const decompressor&) = delete;
    decompressor& operator=(const decompressor&) = delete;

    // Decodes in[0..in_n) into out[0..out_n) (out_n > 0). `last`: nothing
    // follows `in`. A step that is still going with nothing used or made
    // needs more input after the part not used; with `last` it never is.
    step run(const unsigned char* in, size_t in_n, unsigned char* out, size_t out_n, bool last);
    // Input bytes taken so far: where the data broke, once it has.
    int64_t taken() const { return taken_; }

  private:
    struct engine;
    std::unique_ptr<engine> e;
    int64_t taken_ = 0;
};

} // namespace dos

// Any bytes as the configuration file: the record takes exactly the first
// seven of them (the rest keep their values), whatever the length, and the
// record written back is the whole file and reads back unchanged.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "shell/config_file.h"
#include "tests/fuzz/scratch_file.h"

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "configuration file: %s\n", what);
    std::abort();
}

// One file for the whole run, in a folder of its own, removed at the end.
const config_file::place& scratch() {
    static const config_file::place at = [] {
        const fuzz_scratch::place& p = fuzz_scratch::file("qob.cfg");
        return config_file::place{p.file, p.folder};
    }();
    return at;
}

// A new file each time: emptying the old one would make the file system
// write it out at once, which is slow.
void put(const std::string& path, const uint8_t* data, size_t size) {
    ::unlink(path.c_str());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
        fail("cannot write the input");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t taken = size < 7 ? size : 7;
    const unsigned char defaults[7] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};

    unsigned char from_bytes[7];
    std::memcpy(from_bytes, defaults, 7);
    if (config_file::take(data, size, from_bytes) != static_cast<int>(taken)) fail("take count");

    const config_file::place& where = scratch();
    put(where.path, data, size);
    unsigned char record[7];
    std::memcpy(record, defaults, 7);
    config_file file;
    if (file.open(where, record) != static_cast<int>(taken)) fail("bytes read");
    if (std::memcmp(record, from_bytes, 7) != 0) fail("file and bytes disagree");
    if ((taken && std::memcmp(record, data, taken) != 0) ||
        std::memcmp(record + taken, defaults + taken, 7 - taken) != 0)
        fail("record is not the file's first bytes over the defaults");

    // Written back: exactly the record, which reads back unchanged. A write
    // waits for the disk, so only one input in 64 takes this path.
    static unsigned count = 0;
    if (count++ % 64 != 0) return 0;
    if (!file.write(record)) fail("write");
    unsigned char again[7] = {};
    config_file reread;
    if (reread.open(where, again) != 7 || std::memcmp(again, record, 7) != 0) fail("read back");
    return 0;
}

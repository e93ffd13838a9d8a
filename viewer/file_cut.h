// Telling a viewed file that was cut short (a log rotated by copy and
// truncate, a file written afresh) from one that was only appended to, and
// the word the status row says about it for a moment.
#pragma once

#include <cstdint>

#include "viewer/file_reader.h"

namespace viewer {

class file_cut {
  public:
    // Bytes 1 .. length of the file `file` reads were taken: their first and
    // last few are kept to be compared.
    void counted(const file_reader& file, int64_t length);
    // The file, `length` bytes long now, is no longer the one counted: it is
    // shorter, or the bytes kept are not where they were (it was cut and has
    // grown again since). A read that fails tells nothing.
    bool cut(const file_reader& file, int64_t length) const;

    // The status row says "file truncated" from now until the next event
    // clears it (the caller's: a page drawn, the file's next growth), and no
    // longer than notice_ms in any case: the one wait's timeout ends it.
    static constexpr int notice_ms = 3000;
    void tell(int64_t now_ms, int for_ms = notice_ms) { notice_until_ = now_ms + for_ms; }
    void clear_notice() { notice_until_ = 0; }
    const char* notice(int64_t now_ms) const {
        return now_ms < notice_until_ ? "file truncated" : nullptr;
    }
    // How long the wait may sleep before the notice goes (-1: no notice).
    int notice_left_ms(int64_t now_ms) const;

  private:
    static constexpr unsigned kept = 64;
    // The bytes at `at` as they are now equal `bytes`.
    static bool same(const file_reader& file, int64_t at, const uint8_t* bytes, unsigned n);

    int64_t length_ = 0;
    unsigned head_count_ = 0, tail_count_ = 0;
    uint8_t head_[kept] = {}, tail_[kept] = {};
    int64_t notice_until_ = 0;
};

} // namespace viewer

// What the prompts keep between entries: the text of the entry just made
// (valid until the next one) and the file name entered last, which the
// next file name's entry starts from.
#pragma once

#include <string>

namespace viewer {

class entry_texts {
  public:
    // A prompt's text: 30 cells of characters of up to 4 bytes, and the
    // marks typed after them.
    static constexpr int bytes = 128;
    // The most bytes an entry's text keeps.
    static constexpr int most = bytes - 1;

    // The entry just made; a file name's also becomes the one entered last.
    // Text past `most` bytes is cut.
    char* take(const std::string& text, bool file_name);
    const char* last_file_name() const { return last_file_name_; }
    void set_last_file_name(const char* name); // cut as take cuts

  private:
    char input_[bytes] = {};
    char last_file_name_[bytes] = {};
};

} // namespace viewer

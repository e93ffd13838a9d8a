// The prompts' kept texts, each cut to its buffer.
#include "viewer/entry_texts.h"

#include <algorithm>
#include <cstring>

namespace viewer {

char* entry_texts::take(const std::string& text, bool file_name) {
    // At most 127 bytes are copied, which leaves the 128th for the terminator: a 200-byte text
    // keeps its first 127.
    const size_t length = std::min(text.size(), static_cast<size_t>(most));
    std::memcpy(input_, text.data(), length);
    input_[length] = 0;
    // length + 1 takes the terminator along.
    if (file_name) std::memcpy(last_file_name_, input_, length + 1);
    return input_;
}

// `name` must not be null, since strlen reads it.
void entry_texts::set_last_file_name(const char* name) {
    const size_t length = std::min(std::strlen(name), static_cast<size_t>(most));
    std::memcpy(last_file_name_, name, length);
    last_file_name_[length] = 0;
}

} // namespace viewer

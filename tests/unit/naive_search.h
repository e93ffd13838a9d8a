// The plain reference the search is checked against: every position in turn,
// letters folded A-Z to a-z only (the viewer's "any case").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace naive_search {

inline uint8_t fold(uint8_t b) {
    return b >= 'A' && b <= 'Z' ? static_cast<uint8_t>(b + 32) : b;
}

// The first occurrence of needle starting in text[from, end - needle size], or -1.
inline int64_t find(const std::string& text, size_t from, size_t end, const std::string& needle,
                    bool any_case) {
    for (size_t i = from; i + needle.size() <= end; ++i) {
        size_t k = 0;
        while (k < needle.size() && (any_case ? fold(static_cast<uint8_t>(text[i + k])) ==
                                                    fold(static_cast<uint8_t>(needle[k]))
                                              : text[i + k] == needle[k]))
            ++k;
        if (k == needle.size()) return static_cast<int64_t>(i);
    }
    return -1;
}

inline int64_t find(const std::string& text, const std::string& needle, bool any_case) {
    return find(text, 0, text.size(), needle, any_case);
}

} // namespace naive_search

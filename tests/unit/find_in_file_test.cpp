// The search's file scan against a plain reading of the rule, with reads of
// every small size so that occurrences straddle reads at every offset.
#include <gtest/gtest.h>

#include <random>

#include "platform/files.h"
#include "showstrm_probe.h"
#include "text/file_search.h"

namespace {

bool same(unsigned char a, unsigned char b, bool any_case) {
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    return any_case ? fold(a) == fold(b) : a == b;
}

int64_t reference(const std::string& bytes, int64_t from, int64_t end, const std::string& text,
                  bool any_case) {
    for (int64_t i = from; i + static_cast<int64_t>(text.size()) <= end; ++i) {
        size_t k = 0;
        while (k < text.size() && same(bytes[i + k], text[k], any_case)) ++k;
        if (k == text.size()) return i;
    }
    return -1;
}

// read: the bytes of one read; the range is one part, searched in turn.
int64_t scan(int handle, int64_t from, int64_t end, const std::string& text, bool any_case,
             unsigned read, int* first = nullptr) {
    engine::file_search_options how;
    how.read_bytes = read;
    int status = -1;
    int64_t at =
        engine::find_in_file(handle, from, end, reinterpret_cast<const uint8_t*>(text.data()),
                             text.size(), any_case, &status, how);
    if (first) *first = status;
    return at;
}

TEST(SearchScan, AgreesWithThePlainRuleForEveryReadSize) {
    std::mt19937 rng(11);
    std::string bytes;
    for (int i = 0; i < 700; ++i) bytes += "aAab\n\xe1"[rng() % 6];
    opened f(bytes);
    const int64_t n = static_cast<int64_t>(bytes.size());
    for (const std::string text : {"a", "ab", "aab", "AaAb", "baaaa", "b\xe1"}) {
        for (bool any_case : {false, true}) {
            for (unsigned size = 1; size <= 9; ++size) {
                for (int64_t from : {int64_t{0}, int64_t{1}, int64_t{37}, n - 9}) {
                    SCOPED_TRACE(text + " size " + std::to_string(size) + " from " +
                                 std::to_string(from) + (any_case ? " any case" : ""));
                    // Every occurrence in turn, as repeated searches find them.
                    int64_t start = from;
                    for (int hits = 0; hits < 400; ++hits) {
                        const int64_t want = reference(bytes, start, n, text, any_case);
                        ASSERT_EQ(scan(f.handle, start, n, text, any_case, size), want);
                        if (want < 0) break;
                        start = want + static_cast<int64_t>(text.size());
                    }
                }
            }
        }
    }
}

TEST(SearchScan, EndsAtTheGivenEndAndAtTheDataThatIsThere) {
    opened f("..xyz");
    int first = -1;
    EXPECT_EQ(scan(f.handle, 0, 5, "xyz", false, 8, &first), 2) << "ends with the last byte";
    EXPECT_EQ(first, 0);
    EXPECT_EQ(scan(f.handle, 0, 4, "xyz", false, 8), -1) << "would need a byte past the end";
    EXPECT_EQ(scan(f.handle, 3, 5, "xyz", false, 8), -1) << "begins before the first byte";
    EXPECT_EQ(scan(f.handle, 5, 5, "z", false, 8), -1);
    // A file shorter than its length says: the buffer's stale bytes past what
    // arrived never make an occurrence.
    EXPECT_EQ(scan(f.handle, 0, 12, "zaa", false, 16), -1);
    EXPECT_EQ(scan(f.handle, 0, 12, "aaa", false, 16), -1);
    EXPECT_EQ(scan(-1, 0, 5, "xyz", false, 8), -1) << "no file";
}

} // namespace

// Writes the benchmarks' text file: lines of mixed length (empty to a few
// hundred columns), indented and inner TABs, LF and CR LF ends, words with
// the letter frequencies of prose and code; and one marker text near the end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const words[] = {
    "the",    "of",    "and",   "to",     "in",     "is",   "you",   "that",   "it",     "he",
    "was",    "for",   "on",    "are",    "as",     "with", "his",   "they",   "at",     "be",
    "this",   "have",  "from",  "or",     "one",    "had",  "by",    "word",   "but",    "not",
    "what",   "all",   "were",  "we",     "when",   "your", "can",   "said",   "there",  "use",
    "an",     "each",  "which", "she",    "do",     "how",  "their", "if",     "will",   "up",
    "other",  "about", "out",   "many",   "then",   "them", "these", "so",     "some",   "her",
    "would",  "make",  "like",  "him",    "into",   "time", "has",   "look",   "two",    "more",
    "write",  "go",    "see",   "number", "no",     "way",  "could", "people", "my",     "than",
    "first",  "water", "been",  "call",   "who",    "now",  "find",  "long",   "down",   "day",
    "did",    "get",   "come",  "made",   "may",    "part", "quick", "queue",  "next",   "index",
    "max",    "size",  "zero",  "just",   "object", "jump", "exit",  "text",   "box",    "int",
    "return", "value", "count", "buffer", "line",   "file", "char",  "void",   "static", "const",
    "struct", "while", "break", "else",   "Error:", "The",  "0",     "1",      "42",     "2048",
    "x[i]",   "=",     "{",     "}",      "(n);",
};
const int word_count = sizeof words / sizeof words[0];

uint64_t state = 0x9E3779B97F4A7C15u;
uint32_t next(uint32_t below) { // xorshift64*: fast, and the same file every time
    state ^= state >> 12, state ^= state << 25, state ^= state >> 27;
    return static_cast<uint32_t>((state * 0x2545F4914F6CDD1Du) >> 32) % below;
}

// One line with its end: length mostly under 80 columns, a fifth longer
// (wrapping), a few very long.
void add_line(std::string& out) {
    uint32_t kind = next(100);
    size_t want = kind < 10   ? next(8)
                  : kind < 78 ? next(80)
                  : kind < 98 ? 80 + next(140)
                              : 300 + next(900);
    size_t start = out.size();
    if (next(4) == 0) out.append(1 + next(3), '\t');
    while (out.size() - start < want) {
        out += words[next(word_count)];
        uint32_t sep = next(400);
        out += sep == 0 ? "\t" : sep < 10 ? ", " : sep < 20 ? ". " : " ";
    }
    out += next(2) ? "\r\n" : "\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: %s FILE MEGABYTES MARKER\n"
                     "prints the byte offset of MARKER, put once near the end\n",
                     argv[0]);
        return 2;
    }
    FILE* f = std::fopen(argv[1], "wb");
    if (!f) return std::perror(argv[1]), 1;
    const uint64_t size = std::strtoull(argv[2], nullptr, 10) << 20;
    const uint64_t marker_at = size - size / 1000; // the last thousandth
    uint64_t written = 0, marker = 0;
    std::string chunk;
    while (written < size) {
        chunk.clear();
        while (chunk.size() < (1 << 20)) {
            if (!marker && written + chunk.size() >= marker_at) {
                marker = written + chunk.size();
                chunk += argv[3];
                chunk += "\n";
            }
            add_line(chunk);
        }
        size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), size - written));
        if (std::fwrite(chunk.data(), 1, n, f) != n) return std::perror(argv[1]), 1;
        written += n;
    }
    if (std::fclose(f) != 0) return std::perror(argv[1]), 1;
    std::printf("%llu\n", static_cast<unsigned long long>(marker));
    return 0;
}

// Writes the benchmarks' styled text file: lines as `ls --color=always -l`
// writes them (permissions, links, owner, size, date, a name in the colour
// of its kind, a link's target), and now and then a line of a man page in
// overstrike. The same file every time.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

uint64_t state = 0x2545F4914F6CDD1Du;
uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

const char* const names[] = {"README.md", "main.cpp", "build",    "notes.txt", "archive.tar.gz",
                             "run.sh",    "lib",      "data.csv", "photo.jpg", "Makefile"};
const char* const colours[] = {"", "", "01;34", "", "01;31", "01;32", "01;34", "", "01;35", ""};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return std::fprintf(stderr, "usage: %s FILE MB\n", argv[0]), 2;
    FILE* f = std::fopen(argv[1], "wb");
    if (!f) return std::perror(argv[1]), 1;
    const uint64_t want = std::strtoull(argv[2], nullptr, 10) << 20;
    uint64_t written = 0;
    std::string line;
    while (written < want) {
        line.clear();
        if (next() % 50 == 0) {
            // A man page's bold heading and underlined word.
            for (const char* c = "DESCRIPTION"; *c; ++c) line += std::string(1, *c) + "\b" + *c;
            line += "\n       the _\bf_\bi_\bl_\be is read\n";
        } else {
            const int k = static_cast<int>(next() % 10);
            char head[96];
            std::snprintf(head, sizeof head, "%s %2d user group %8llu 2024-0%d-1%d 12:%02d ",
                          k == 2 || k == 6 ? "drwxr-xr-x" : "-rw-r--r--",
                          static_cast<int>(next() % 9 + 1),
                          static_cast<unsigned long long>(next() % 100000000),
                          static_cast<int>(next() % 9 + 1), static_cast<int>(next() % 9),
                          static_cast<int>(next() % 60));
            line += head;
            if (*colours[k])
                line += std::string("\x1b[0m\x1b[") + colours[k] + "m" + names[k] + "\x1b[0m";
            else
                line += names[k];
            line += '\n';
        }
        std::fwrite(line.data(), 1, line.size(), f);
        written += line.size();
    }
    return std::fclose(f) == 0 ? 0 : 1;
}

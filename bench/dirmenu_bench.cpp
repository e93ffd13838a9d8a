// Listing a directory of 20,000 files for the directory menu: reading,
// formatting and sorting, side by side with `ls -l` of the same directory.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/mem/mem_platform.h"
#include "widgets/dir_listing.h"
#include "widgets/dirmenu.h"

namespace {

// Fills a temporary directory with empty files and subdirectories, then times three jobs on the
// same set of names: the menu's own listing, the listing's formatting and sorting fed from memory,
// and ls. The working directory moves into the temporary one for the timings and back before it is
// removed.
constexpr int files = 20000;

// Keeps the shortest run, since other load on the machine can only lengthen one.
double best_ms(int runs, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        work();
        std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - t0;
        best = std::min(best, d.count());
    }
    return best;
}

// Names in an order unlike the sorted one, in both cases, some directories.
std::string name_of(int i) {
    // 7919 shares no factor with 20000, so k takes each value below 20000 once and no name
    // repeats: i = 1 gives 7919, i = 3 gives 23757 % 20000 = 3757.
    int k = (i * 7919) % files;
    char buf[64];
    std::snprintf(buf, sizeof buf, k % 3 ? "file_%05d.txt" : "Long File Name %05d.Data", k);
    return buf;
}

void remove_tree(const std::string& dir) {
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n == "." || n == "..") continue;
            std::string p = dir + "/" + n;
            // rmdir fails on a plain file, which unlink then removes. One level is enough, as the
            // subdirectories made here stay empty.
            if (rmdir(p.c_str()) != 0) unlink(p.c_str());
        }
        closedir(d);
    }
    rmdir(dir.c_str());
}

} // namespace

int main() {
    char tmpl[] = "/tmp/qob_dirbench_XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string dir = tmpl;
    for (int i = 0; i < files; ++i) {
        std::string p = dir + "/" + name_of(i);
        if (i % 100 == 0) {
            mkdir(p.c_str(), 0755);
            continue;
        }
        int fd = open(p.c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) close(fd);
    }
    memplat::reset();
    char old[4096];
    // dirmenu is given no path, so the process itself has to be in the directory.
    if (!getcwd(old, sizeof old) || chdir(dir.c_str()) != 0) return 1;

    int listed = 0;
    double ours = best_ms(3, [&] {
        dirmenu m;
        listed = m.listing().count();
    });
    // Formatting and sorting alone, from records filled here.
    double sort_only = best_ms(3, [&] {
        widgets::dir_listing l;
        dos::ffblk rec;
        for (int i = 0; i < files; ++i) {
            std::string n = name_of(i);
            // copy writes no terminator, and rec still holds the previous name, so the next line
            // must end the string.
            n.copy(rec.ff_name, sizeof rec.ff_name - 1);
            rec.ff_name[std::min(n.size(), sizeof rec.ff_name - 1)] = 0;
            // The same entries are directories here as on disk: every hundredth, 200 in all.
            rec.ff_attrib = i % 100 == 0 ? dos::FA_DIREC : dos::FA_ARCH;
            rec.ff_fsize = i;
            l.add(rec);
        }
        l.sortmenu();
    });
    // The time includes the shell that std::system starts.
    std::string ls = "ls -l '" + dir + "' >/dev/null 2>&1";
    double peer = best_ms(3, [&] {
        if (std::system(ls.c_str()) != 0) std::fprintf(stderr, "ls failed\n");
    });

    if (chdir(old) != 0) std::perror("chdir");
    remove_tree(dir);

    std::printf("directory of %d entries (best of 3)\n", files);
    std::printf("  dirmenu (read, format, sort): %8.1f ms, %d entries listed\n", ours, listed);
    if (listed < files)
        std::printf("  (the directory services listed fewer entries than there are)\n");
    std::printf("  format and sort only:         %8.1f ms\n", sort_only);
    std::printf("  ls -l:                        %8.1f ms\n", peer);
    std::printf("  dirmenu / ls -l:              %8.2f\n", peer > 0 ? ours / peer : 0.0);
    return 0;
}

// Directory search, current directory and drives: the find record's packed
// date and time, attributes and search attributes, the DOS order, patterns,
// exact names, and the drives A: and B: without a medium.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <set>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/critical.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/mem/mem_platform.h"
#include "env_var.h"
#include "scratch_dir.h"

namespace {

using testing_files::in_child;
using testing_files::scratch_dir;

// Every name findfirst/findnext give for the pattern, in their order.
std::vector<std::string> find_all(const std::string& pattern, int attrib) {
    std::vector<std::string> names;
    dos::ffblk f;
    // A search that fails at once gives an empty list; doserrno keeps the reason the last call
    // stopped, which a caller may look at.
    for (int r = dos::findfirst(pattern.c_str(), &f, attrib); r == 0; r = dos::findnext(&f))
        names.push_back(f.ff_name);
    return names;
}

// The entry of the one name, found by a wildcard search of its directory.
bool find_entry(const scratch_dir& d, const std::string& name, dos::ffblk* out) {
    dos::ffblk f;
    for (int r = dos::findfirst((d / "*.*").c_str(), &f, 0x3F); r == 0; r = dos::findnext(&f)) {
        if (name == f.ff_name) {
            // ff_name is not copied, as the caller knows it; when the name is not found, out is
            // left untouched.
            out->ff_attrib = f.ff_attrib;
            out->ff_ftime = f.ff_ftime;
            out->ff_fdate = f.ff_fdate;
            out->ff_fsize = f.ff_fsize;
            return true;
        }
    }
    return false;
}

void set_local_mtime(const std::string& path, int year, int mon, int day, int h, int m, int s) {
    // mktime reads the fields as local time in the current TZ, so a test that changes the zone
    // must do so before calling this.
    struct tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = mon - 1;
    tm.tm_mday = day;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    struct timeval tv[2] = {{mktime(&tm), 0}, {mktime(&tm), 0}};
    ::utimes(path.c_str(), tv);
}

TEST(Directory, DateAndTimeArePackedInLocalTime) {
    scratch_dir d;
    // A zone far from UTC, so that a time packed in UTC shows; the zone is
    // read again as the test leaves, once TZ is put back.
    struct read_zone_again {
        ~read_zone_again() { ::tzset(); }
    } read_again;
    env_var tz("TZ", "QOB-5:30");
    ::tzset();
    struct {
        int year, mon, day, hour, min, sec;
        uint16_t date, time;
    } cases[] = {
        {1994, 3, 5, 14, 7, 0, (14 << 9) | (3 << 5) | 5, (14 << 11) | (7 << 5)},
        {2003, 12, 31, 13, 0, 0, (23 << 9) | (12 << 5) | 31, 13 << 11},
        {2003, 1, 1, 12, 30, 59, (23 << 9) | (1 << 5) | 1, (12 << 11) | (30 << 5) | 29},
        {2024, 7, 9, 0, 5, 2, (44 << 9) | (7 << 5) | 9, (5 << 5) | 1},
        {1975, 6, 1, 10, 0, 0, (1 << 5) | 1, 0}, // before DOS time: its first day
    };
    for (const auto& c : cases) {
        std::string f = d.file("file");
        set_local_mtime(f, c.year, c.mon, c.day, c.hour, c.min, c.sec);
        dos::ffblk e;
        ASSERT_TRUE(find_entry(d, "file", &e));
        EXPECT_EQ(e.ff_fdate, c.date) << c.year << "-" << c.mon << "-" << c.day;
        EXPECT_EQ(e.ff_ftime, c.time) << c.hour << ":" << c.min << ":" << c.sec;
        EXPECT_EQ(dos::pack_dos_date(c.year < 1980 ? 1980 : c.year, c.year < 1980 ? 1 : c.mon,
                                     c.year < 1980 ? 1 : c.day),
                  c.date);
    }
}

TEST(Directory, AttributesDescribeTheEntry) {
    scratch_dir d;
    d.file("file.txt", "12345");
    d.file(".profile", "x");
    d.dir("SUBDIR");
    d.dir(".config");
    ::mkfifo((d / "fifo").c_str(), 0600);
    ::symlink("file.txt", (d / "link").c_str());
    ::symlink("nowhere", (d / "dangling").c_str());
    // A leading dot makes an entry hidden, except for . and .. themselves. A link takes its
    // target's attributes and size, 5 bytes and not the 8 of the name it holds; one that leads
    // nowhere counts as system and read-only.
    struct {
        const char* name;
        unsigned attrib;
        int64_t size;
    } cases[] = {
        {"file.txt", dos::FA_ARCH, 5},
        {".profile", dos::FA_ARCH | dos::FA_HIDDEN, 1},
        {"SUBDIR", dos::FA_DIREC, 0},
        {".config", dos::FA_DIREC | dos::FA_HIDDEN, 0},
        {"fifo", dos::FA_SYSTEM, 0},
        {"link", dos::FA_ARCH, 5}, // what it leads to
        {"dangling", dos::FA_SYSTEM | dos::FA_RDONLY, 0},
        {".", dos::FA_DIREC, 0},
        {"..", dos::FA_DIREC, 0},
    };
    for (const auto& c : cases) {
        dos::ffblk e;
        ASSERT_TRUE(find_entry(d, c.name, &e)) << c.name;
        EXPECT_EQ(e.ff_attrib, c.attrib) << c.name;
        EXPECT_EQ(e.ff_fsize, c.size) << c.name;
    }
}

// Read-only is what the user may not write, whoever runs the tests: the child
// runs as an ordinary user (nobody when the tests run as root, else the user
// running them) and owns "mine" and "locked"; /etc/passwd, through a link,
// is another user's file.
TEST(Directory, ReadOnlyWhenTheUserMayNotWrite) {
    scratch_dir d;
    d.file("mine", "x", 0644);
    d.file("locked", "x", 0444);
    ASSERT_EQ(::symlink("/etc/passwd", (d / "theirs").c_str()), 0);
    if (::geteuid() == 0) {
        for (const char* name : {"mine", "locked"})
            ASSERT_EQ(::chown((d / name).c_str(), 65534, 65534), 0) << name;
    }
    struct {
        const char* name;
        bool read_only;
    } cases[] = {
        {"mine", false}, // the owner may write it
        {"locked", true},
        {"theirs", true},
    };
    for (const auto& c : cases) {
        auto r = in_child(
            [&] {
                dos::ffblk e;
                if (!find_entry(d, c.name, &e)) return 2;
                return (e.ff_attrib & dos::FA_RDONLY) ? 1 : 0;
            },
            true);
        EXPECT_EQ(r.status, c.read_only ? 1 : 0) << c.name;
    }
}

TEST(Directory, SearchAttributesSelectAsDosDoes) {
    scratch_dir d;
    d.file("normal");
    d.file(".hidden");
    d.dir("dir");
    d.dir(".hiddendir");
    ::mkfifo((d / "fifo").c_str(), 0600);
    using names = std::set<std::string>;
    // The normal file matches in every row; 0x01 and 0x20 add nothing, while 0x02, 0x04 and 0x10
    // each admit their kind. An entry needs all its bits asked for: .hiddendir is missing under
    // 0x10 and under 0x02 and appears under 0x12.
    struct {
        int attrib;
        names expected;
    } cases[] = {
        {0x00, {"normal"}},
        {0x01, {"normal"}},
        {0x20, {"normal"}},
        {0x10, {".", "..", "normal", "dir"}},
        {0x02, {"normal", ".hidden"}},
        {0x04, {"normal", "fifo"}},
        {0x12, {".", "..", "normal", ".hidden", "dir", ".hiddendir"}},
        {0x3F, {".", "..", "normal", ".hidden", "dir", ".hiddendir", "fifo"}},
    };
    for (const auto& c : cases) {
        auto found = find_all(d / "*.*", c.attrib);
        EXPECT_EQ(names(found.begin(), found.end()), c.expected) << "attributes " << c.attrib;
        EXPECT_EQ(found.size(), c.expected.size()) << "no entry twice";
    }
}

TEST(Directory, DotAndDotDotComeFirstButNotInTheRoot) {
    scratch_dir d;
    // '!' and '-' come before '.' in ASCII, so sorting by bytes would put two of these ahead of
    // the dot entries.
    for (const char* n : {"!first", "-dash", "zzz", "AAA"}) d.file(n);
    auto found = find_all(d / "*.*", 0x3F);
    ASSERT_EQ(found.size(), 6u);
    EXPECT_EQ(found[0], ".");
    EXPECT_EQ(found[1], "..");

    auto root = find_all("/*.*", 0x3F);
    EXPECT_FALSE(root.empty());
    EXPECT_EQ(std::count(root.begin(), root.end(), "."), 0);
    EXPECT_EQ(std::count(root.begin(), root.end(), ".."), 0);
    EXPECT_EQ(find_all("C:/*.*", 0x3F), root) << "C: is the whole tree";
}

// A directory that may be entered but not read still has its way back up:
// its own entries cannot be listed, "." and ".." can.
TEST(Directory, AnUnreadableDirectoryStillHasDotDot) {
    scratch_dir d;
    std::string sealed = d.dir("sealed");
    // Made before the chmod, and expected to be absent from the child's list. Mode 0711 leaves
    // other users the right to enter but not to read.
    d.file("sealed/inside");
    ::chmod(sealed.c_str(), 0711);
    auto r = in_child(
        [&] {
            auto found = find_all(sealed + "/*.*", 0x3F);
            if (found != std::vector<std::string>{".", ".."}) return 1;
            // The list ends when a search call fails, and the code tells this end from a normal
            // one, which would be e_no_more_files.
            return dos::doserrno() == dos::e_access_denied ? 0 : 2;
        },
        true);
    EXPECT_EQ(r.status, 0);
}

TEST(Directory, PatternsAndExactNames) {
    scratch_dir d;
    d.dir("sub");
    const std::string long_name = std::string(240, 'L') + ".Txt";
    for (const std::string& n :
         {std::string("README"), std::string("notes.txt"), std::string("Notes.TXT"),
          std::string("two words.txt"), std::string("a[1].txt"), long_name})
        d.file("sub/" + n);
    using names = std::set<std::string>;
    // Case counts, so *.txt passes over Notes.TXT; *.* also takes README, which has no dot;
    // brackets are ordinary characters; and a path that ends in a slash names nothing.
    struct {
        std::string pattern;
        names expected;
    } cases[] = {
        {"sub/*.*", {"README", "notes.txt", "Notes.TXT", "two words.txt", "a[1].txt", long_name}},
        {"sub/*", {"README", "notes.txt", "Notes.TXT", "two words.txt", "a[1].txt", long_name}},
        {"sub/*.txt", {"notes.txt", "two words.txt", "a[1].txt"}},
        {"sub/?otes.*", {"notes.txt", "Notes.TXT"}},
        {"sub/a[1].txt", {"a[1].txt"}},
        {"sub/two words.txt", {"two words.txt"}},
        {"sub/" + long_name, {long_name}},
        {"sub/notes.TXT", {}},
        {"sub/", {}},
        {"nosuchdir/*.*", {}},
    };
    for (const auto& c : cases) {
        auto found = find_all(d / c.pattern, 0);
        EXPECT_EQ(names(found.begin(), found.end()), c.expected) << c.pattern;
    }
    dos::ffblk f;
    // Both searches return -1, and doserrno tells a directory that is not there from one where
    // nothing matches.
    EXPECT_EQ(dos::findfirst((d / "nosuchdir/*.*").c_str(), &f, 0), -1);
    EXPECT_EQ(dos::doserrno(), dos::e_path_not_found);
    EXPECT_EQ(dos::findfirst((d / "sub/*.none").c_str(), &f, 0), -1);
    EXPECT_EQ(dos::doserrno(), dos::e_no_more_files);
}

TEST(Directory, ALargeDirectoryListsEveryEntryOnce) {
    scratch_dir d;
    constexpr int n = 5000;
    for (int i = 0; i < n; ++i) d.file("f" + std::to_string(i));
    auto found = find_all(d / "*.*", 0);
    std::set<std::string> unique(found.begin(), found.end());
    // Both counts are needed: a name given twice could make up for a missing one in the list, but
    // not in the set.
    EXPECT_EQ(found.size(), static_cast<size_t>(n));
    EXPECT_EQ(unique.size(), static_cast<size_t>(n));
}

// Runs with the current directory moved, and puts it back.
class CurrentDirectory : public ::testing::Test {
  protected:
    void SetUp() override {
        memplat::reset();
        ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
    }
    void TearDown() override {
        // The chosen drive outlives the test; left on A or B it would make later tests' paths
        // fail. The folder is put back before d is destroyed, so the process is not left standing
        // in it.
        dos::setdisk(2);
        if (::chdir(saved) != 0) FAIL();
    }
    char saved[PATH_MAX];
    scratch_dir d;
};

TEST_F(CurrentDirectory, GetcwdAndChdirUseTheTree) {
    d.dir("long directory name");
    char buf[PATH_MAX];
    ASSERT_EQ(dos::chdir((d / "long directory name").c_str()), 0);
    ASSERT_NE(dos::getcwd(buf, sizeof buf), nullptr);
    // getcwd gives a path with links resolved, and the scratch path may contain some, so the
    // comparison needs the real one.
    char real[PATH_MAX];
    ASSERT_NE(::realpath((d / "long directory name").c_str(), real), nullptr);
    EXPECT_STREQ(buf, real);
    EXPECT_EQ(dos::chdir(".."), 0);
    // Each step starts where the last ended: down again from the parent, and then C:.. goes up on
    // drive C, back to the scratch directory.
    EXPECT_EQ(dos::chdir("long directory name   "), 0) << "padding falls away";
    EXPECT_EQ(dos::chdir("C:.."), 0);
    EXPECT_EQ(dos::chdir("missing"), -1);
    EXPECT_EQ(dos::doserrno(), dos::e_path_not_found);
    EXPECT_EQ(dos::getcwd(buf, 2), nullptr) << "too small";

    ASSERT_EQ(dos::chdir(real), 0);
    // getcurdir counts drives from A as 1, while setdisk and getdisk count from 0, so C is 3 here
    // and 2 there.
    EXPECT_EQ(dos::getcurdir(3, buf), 0);
    EXPECT_STREQ(buf, real + 1) << "without its leading '/'";
    EXPECT_EQ(dos::getcurdir(4, buf), -1) << "no drive D";
    EXPECT_EQ(dos::getcurdir(1, buf), 0);
    EXPECT_STREQ(buf, "") << "A: is named without touching it";
}

// Records the critical errors the drives raise.
std::vector<unsigned> raised;
void record(unsigned deverror, unsigned errcode, unsigned*) {
    // Drive above, error number below: B not ready is 1 << 8 | 2 = 258, A not ready just 2.
    raised.push_back(deverror << 8 | errcode);
}

TEST_F(CurrentDirectory, WhileAOrBIsCurrentEveryPathIsNotReady) {
    dos::harderr(record);
    raised.clear();
    EXPECT_EQ(dos::getdisk(), 2);
    EXPECT_EQ(dos::setdisk(0), 3) << "three drives";
    EXPECT_EQ(dos::getdisk(), 0);
    EXPECT_TRUE(raised.empty()) << "choosing the drive does not touch it";
    char buf[PATH_MAX];
    EXPECT_STREQ(dos::getcwd(buf, sizeof buf), "A:/");

    dos::ffblk f;
    int h;
    EXPECT_EQ(dos::findfirst("*.*", &f, 0x3F), -1);
    // The file exists and its path is absolute, yet without a drive letter it belongs to the
    // current drive, A.
    EXPECT_EQ(dos::_dos_open(d.file("f").c_str(), 0x41, &h), dos::e_not_ready);
    EXPECT_EQ(dos::chdir(d.path().c_str()), -1);
    EXPECT_EQ(raised, (std::vector<unsigned>{2, 2, 2})) << "drive A, not ready, each time";

    raised.clear();
    // The / joins first, so C: goes in front of the whole path.
    EXPECT_EQ(dos::_dos_open(("C:" + d / "f").c_str(), 0x41, &h), 0) << "C: named outright";
    dos::close(h);
    dos::setdisk(1);
    EXPECT_EQ(dos::findfirst("*.*", &f, 0x3F), -1);
    EXPECT_EQ(raised, (std::vector<unsigned>{1u << 8 | 2}));
    dos::setdisk(7);
    EXPECT_EQ(dos::getdisk(), 1) << "no such drive: unchanged";
    dos::setdisk(2);
    EXPECT_EQ(dos::findfirst((d / "f").c_str(), &f, 0), 0);
    dos::harderr(nullptr);
}

} // namespace

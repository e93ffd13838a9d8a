// The configuration file: where it lives, files of any length read as the
// record takes them, the record written whole, and places that cannot or
// must not be written left as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "env_var.h"
#include "scratch_dir.h"
#include "platform/files.h"
#include "platform/outputs.h"
#include "shell/config_file.h"

namespace {

using testing_files::file_bytes;
using testing_files::in_child;
using testing_files::scratch_dir;

using record = std::array<unsigned char, 7>;
const record defaults = {1, 2, 3, 4, 5, 6, 7};

std::string as_text(const record& r) {
    return std::string(reinterpret_cast<const char*>(r.data()), r.size());
}

std::set<std::string> entries(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

config_file::place at(const std::string& path) {
    config_file::place p;
    p.path = path;
    p.base = path.substr(0, path.rfind('/'));
    return p;
}

TEST(ConfigFile, Location) {
    struct setting {
        const char *qob, *xdg, *home;
        std::string path, base;
    };
    char here[4096];
    ASSERT_TRUE(::getcwd(here, sizeof here));
    const std::string cwd = here;
    const setting settings[] = {
        {"/etc/own.cfg", "/xdg", "/home/u", "/etc/own.cfg", "/etc"},
        // Relative names are taken from the folder the run starts in.
        {"own.cfg", nullptr, nullptr, cwd + "/own.cfg", cwd},
        {"sub/own.cfg", nullptr, nullptr, cwd + "/sub/own.cfg", cwd + "/sub"},
        {"", "/xdg", "/home/u", "/xdg/qob/qob.cfg", "/xdg"},
        {nullptr, "relative/xdg", "/home/u", "/home/u/.config/qob/qob.cfg", "/home/u"},
        {nullptr, "", "/home/u", "/home/u/.config/qob/qob.cfg", "/home/u"},
        {nullptr, nullptr, nullptr, "", ""},
        {nullptr, nullptr, "", "", ""},
    };
    for (const setting& s : settings) {
        env_var q("QOB_CONFIG", s.qob), x("XDG_CONFIG_HOME", s.xdg), h("HOME", s.home);
        const config_file::place p = config_file::location();
        EXPECT_EQ(p.path, s.path) << (s.qob ? s.qob : "-") << (s.xdg ? s.xdg : "-");
        EXPECT_EQ(p.base, s.base) << s.path;
    }
}

// The bytes read replace the record's first bytes, the rest keep theirs;
// the file written at the end is the whole record, read back unchanged.
TEST(ConfigFile, FilesOfAnyLengthThenWrittenWhole) {
    for (size_t size : {0u, 3u, 7u}) {
        SCOPED_TRACE(size);
        scratch_dir dir;
        std::string bytes;
        for (size_t k = 0; k < size; ++k) bytes += static_cast<char>(0xA0 + k % 64);
        const std::string path = dir.file("qob.cfg", bytes);
        record r = defaults;
        config_file f;
        EXPECT_EQ(f.open(at(path), r.data()), static_cast<int>(std::min<size_t>(size, 7)));
        for (size_t k = 0; k < 7; ++k)
            EXPECT_EQ(r[k], k < size ? static_cast<unsigned char>(bytes[k]) : defaults[k]) << k;
        EXPECT_TRUE(f.writable());
        r[6] = 0x99;
        EXPECT_TRUE(f.write(r.data()));
        EXPECT_EQ(file_bytes(path), as_text(r));
        EXPECT_EQ(entries(dir.path()), std::set<std::string>{"qob.cfg"}) << "no temporary left";
        record again = {0, 0, 0, 0, 0, 0, 0};
        config_file g;
        EXPECT_EQ(g.open(at(path), again.data()), 7);
        EXPECT_EQ(again, r);
    }
}

// A file longer than a record is someone else's: its first bytes are the
// colours, but it is never replaced, directly or through a link, and the
// reason names it.
TEST(ConfigFile, ALongerFileIsNeverReplaced) {
    scratch_dir dir;
    std::string big;
    for (int k = 0; big.size() < 100 * 1024; ++k) big += "line " + std::to_string(k) + "\n";
    const std::string file = dir.file("big", big);
    const std::string link = dir / "link.cfg";
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    for (const std::string& path : {file, link}) {
        SCOPED_TRACE(path);
        record r = defaults;
        config_file f;
        EXPECT_EQ(f.open(at(path), r.data()), 7);
        EXPECT_EQ(as_text(r), big.substr(0, 7));
        EXPECT_FALSE(f.writable());
        EXPECT_TRUE(f.write(r.data())) << "unchanged: nothing to save";
        EXPECT_EQ(f.problem(), "");
        r[0] ^= 1;
        EXPECT_FALSE(f.write(r.data()));
        EXPECT_EQ(f.problem(), "The colours were not saved in " + path +
                                   ". It is not a colour record: it holds more than 7 bytes.");
        EXPECT_EQ(file_bytes(file), big);
    }
    // One that became longer during the run is not replaced either.
    const std::string grows = dir.file("grows.cfg", "abcdefg");
    record r = defaults;
    config_file f;
    EXPECT_EQ(f.open(at(grows), r.data()), 7);
    dir.file("grows.cfg", big);
    r[0] = 'z';
    EXPECT_FALSE(f.write(r.data()));
    EXPECT_EQ(file_bytes(grows), big);
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"big", "link.cfg", "grows.cfg"}));
}

// Written only when the run changed the record and the file does not hold it
// already: an unchanged record leaves the file alone (the same inode, where
// a rename would make a new one), even if another run saved colours meanwhile.
TEST(ConfigFile, WrittenOnlyWhenChanged) {
    scratch_dir dir;
    const std::string path = dir.file("qob.cfg", "abcdefg");
    struct stat before, after;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    record r = defaults;
    config_file f;
    EXPECT_EQ(f.open(at(path), r.data()), 7);
    dir.file("qob.cfg", "ABCDEFG"); // another run's colours, saved meanwhile
    EXPECT_TRUE(f.write(r.data()));
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(file_bytes(path), "ABCDEFG");
    // Changed to what the file holds now: nothing to write either.
    std::memcpy(r.data(), "ABCDEFG", 7);
    EXPECT_TRUE(f.write(r.data()));
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    r[0] = 'x';
    EXPECT_TRUE(f.write(r.data()));
    EXPECT_EQ(file_bytes(path), "xBCDEFG");
}

// A relative QOB_CONFIG is where it was at the start, whatever folder the
// run is in when it ends.
TEST(ConfigFile, ARelativeNameStaysWhereTheRunStarted) {
    scratch_dir dir;
    dir.dir("start");
    dir.dir("elsewhere");
    char here[4096];
    ASSERT_TRUE(::getcwd(here, sizeof here));
    ASSERT_EQ(::chdir((dir / "start").c_str()), 0);
    env_var q("QOB_CONFIG", "own.cfg");
    record r = defaults;
    config_file f;
    EXPECT_EQ(f.open(config_file::location(), r.data()), 0);
    ASSERT_EQ(::chdir((dir / "elsewhere").c_str()), 0);
    EXPECT_TRUE(f.write(r.data()));
    EXPECT_EQ(file_bytes(dir / "start/own.cfg"), as_text(r));
    EXPECT_TRUE(entries(dir / "elsewhere").empty());
    ASSERT_EQ(::chdir(here), 0);
}

// The viewed file is never replaced, even when it is a colour record.
TEST(ConfigFile, NeverTheViewedFile) {
    scratch_dir dir;
    const std::string path = dir.file("qob.cfg", "abcdefg");
    int h = -1;
    ASSERT_EQ(dos::_dos_open(path.c_str(), dos::O_READ, &h), 0);
    dos::viewed_file(h);
    record r = defaults;
    config_file f;
    EXPECT_EQ(f.open(at(path), r.data()), 7);
    r[0] = 'z';
    EXPECT_FALSE(f.write(r.data()));
    EXPECT_EQ(f.problem(),
              "The colours were not saved in " + path + ". That is the file being viewed.");
    EXPECT_EQ(file_bytes(path), "abcdefg");
    dos::close(h);
    dos::viewed_file(-1);
}

TEST(ConfigFile, BytesInRecordOut) {
    const unsigned char many[12] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2};
    for (size_t size = 0; size <= sizeof many; ++size) {
        record r = defaults;
        EXPECT_EQ(config_file::take(size ? many : nullptr, size, r.data()),
                  static_cast<int>(std::min<size_t>(size, 7)));
        for (size_t k = 0; k < 7; ++k) EXPECT_EQ(r[k], k < size ? many[k] : defaults[k]);
    }
}

// Below an existing home the folders are made (private to the user); a home
// that is not there is not made up, and nothing is written.
TEST(ConfigFile, FoldersBelowTheHomeOnly) {
    scratch_dir dir;
    {
        env_var q("QOB_CONFIG", nullptr), x("XDG_CONFIG_HOME", nullptr),
            h("HOME", dir.dir("home").c_str());
        record r = defaults;
        config_file f;
        EXPECT_EQ(f.open(config_file::location(), r.data()), 0);
        EXPECT_TRUE(f.write(r.data()));
        EXPECT_EQ(file_bytes(dir / "home/.config/qob/qob.cfg"), as_text(r));
        struct stat st;
        ASSERT_EQ(::stat((dir / "home/.config/qob").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    {
        env_var q("QOB_CONFIG", nullptr), x("XDG_CONFIG_HOME", (dir / "gone").c_str());
        record r = defaults;
        config_file f;
        EXPECT_EQ(f.open(config_file::location(), r.data()), 0);
        EXPECT_EQ(r, defaults);
        EXPECT_FALSE(f.write(r.data()));
        EXPECT_EQ(entries(dir.path()), std::set<std::string>{"home"}) << "no home made up";
    }
}

// Through a link the file it names is replaced; the link stays, and so do
// the file's permissions.
TEST(ConfigFile, LinkAndPermissionsKept) {
    scratch_dir dir;
    dir.dir("real");
    const std::string target = dir.file("real/colours", "abcdefg", 0640);
    const std::string link = dir / "qob.cfg";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    record r = defaults;
    config_file f;
    EXPECT_EQ(f.open(at(link), r.data()), 7);
    EXPECT_EQ(as_text(r), "abcdefg");
    r[0] = 'z';
    EXPECT_TRUE(f.write(r.data()));
    struct stat st;
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(file_bytes(target), "zbcdefg");
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(dir / "real"), std::set<std::string>{"colours"});
}

// Places that must not or cannot take the file: the record keeps its
// defaults (or what could be read), nothing is written and nothing waits.
// Only colours the run changed are worth a word.
TEST(ConfigFile, UnwritablePlacesAreLeftAlone) {
    scratch_dir dir;
    dir.dir("dir_in_place");
    dir.dir("dir_in_place/qob.cfg");
    dir.file("dir_in_place/qob.cfg/keep", "x");
    dir.dir("fifo");
    ASSERT_EQ(::mkfifo((dir / "fifo/qob.cfg").c_str(), 0666), 0);
    dir.file("not_a_folder", "x");
    dir.dir("dangling");
    ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "dangling/qob.cfg").c_str()), 0);
    for (const char* place :
         {"dir_in_place/qob.cfg", "fifo/qob.cfg", "not_a_folder/qob.cfg", "dangling/qob.cfg"}) {
        SCOPED_TRACE(place);
        record r = defaults;
        config_file f;
        EXPECT_EQ(f.open(at(dir / place), r.data()), 0);
        EXPECT_EQ(r, defaults);
        EXPECT_FALSE(f.writable());
        EXPECT_FALSE(f.write(r.data()));
        EXPECT_EQ(f.problem(), "");
        r[2] = 0x17;
        EXPECT_FALSE(f.write(r.data()));
        EXPECT_EQ(f.problem(),
                  "The colours were not saved in " + dir / place + ". It cannot be written.");
    }
    EXPECT_EQ(file_bytes(dir / "dir_in_place/qob.cfg/keep"), "x");
    EXPECT_EQ(entries(dir / "dangling"), std::set<std::string>{"qob.cfg"});
    struct stat st;
    EXPECT_NE(::stat((dir / "dangling/qob.cfg").c_str(), &st), 0) << "the link still dangles";
}

// As a user without rights: a read-only folder takes no file, and a file the
// user made read-only is read but never replaced (a rename would have).
TEST(ConfigFile, ReadOnlyFolderAndFile) {
    scratch_dir dir;
    const std::string locked = dir.dir("locked");
    ::chmod(locked.c_str(), 0555);
    dir.dir("open");
    ::chmod((dir / "open").c_str(), 0777);
    const std::string readonly = dir.file("open/qob.cfg", "ABCDEFG", 0444);
    const int status = in_child(
                           [&] {
                               record r = defaults;
                               config_file f;
                               if (f.open(at(locked + "/qob.cfg"), r.data()) != 0 || r != defaults)
                                   return 1;
                               if (f.write(r.data())) return 2;
                               config_file g;
                               if (g.open(at(readonly), r.data()) != 7 || as_text(r) != "ABCDEFG")
                                   return 3;
                               if (g.writable()) return 4;
                               r[0] = 'x';
                               if (g.write(r.data())) return 5;
                               return 0;
                           },
                           true)
                           .status;
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(entries(locked).empty());
    EXPECT_EQ(file_bytes(readonly), "ABCDEFG");
    EXPECT_EQ(entries(dir / "open"), std::set<std::string>{"qob.cfg"});
}

// A run killed while it wrote the record (between its temporary file and
// the rename) leaves that file: the next start clears it, and so does the
// next write. Those of a writer that still runs stay, as do other files.
TEST(ConfigFile, TemporaryFilesOfDeadWritersAreCleared) {
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = "qob.cfg.tmp" + std::to_string(gone);
    const std::string live = "qob.cfg.tmp" + std::to_string(::getppid());
    for (bool at_write : {false, true}) {
        SCOPED_TRACE(at_write ? "the next write" : "the next start");
        scratch_dir dir;
        const std::string path = dir.file("qob.cfg", "abcdefg");
        config_file f;
        record r = defaults;
        if (at_write) f.open(at(path), r.data());
        for (const std::string& name :
             {dead, live, std::string("qob.cfg.tmpx"), std::string("other.cfg.tmp1")})
            dir.file(name, "abc");
        if (at_write) {
            r[0] = 'x';
            EXPECT_TRUE(f.write(r.data()));
        } else {
            EXPECT_EQ(f.open(at(path), r.data()), 7);
        }
        EXPECT_EQ(entries(dir.path()),
                  (std::set<std::string>{"qob.cfg", live, "qob.cfg.tmpx", "other.cfg.tmp1"}));
    }
}

} // namespace

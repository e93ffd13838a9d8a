// Telling a file cut short from one appended to, and the notice that says so
// for a moment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "showstrm_probe.h"
#include "viewer/file_cut.h"

namespace {

std::string lines(int first, int last, const char* word = "line") {
    std::string s;
    for (int i = first; i <= last; ++i) s += std::string(word) + " " + std::to_string(i) + "\n";
    return s;
}

TEST(FileCut, CutOrAppendedTo) {
    const std::string before = lines(1, 1000);
    const struct {
        const char* what;
        std::string after;
        // The expected answer can't rest on length alone: the old text is 8893 bytes, and 3000
        // "new" lines make 25893, longer yet still a cut.
        bool cut;
    } cases[] = {
        {"unchanged", before, false},
        {"appended to", before + lines(1001, 1200), false},
        {"cut shorter", before.substr(0, 100), true},
        {"cut to nothing", "", true},
        {"cut and grown past its old length", lines(1, 3000, "new"), true},
        {"written afresh at the same length", std::string(before.size(), 'x'), true},
        {"its first bytes changed", "L" + before.substr(1) + "more\n", true},
        {"a byte before its old end changed",
         before.substr(0, before.size() - 2) + "X\n" + "more\n", true},
        {"the same bytes written again, and more", before + "more\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        opened f(before);
        viewer::file_reader file;
        file.attach(f.handle);
        viewer::file_cut cut;
        // Must run while the file still holds the old text, since the later check compares against
        // what is recorded here.
        cut.counted(file, static_cast<int64_t>(before.size()));
        f.file.replace(c.after);
        EXPECT_EQ(cut.cut(file, dos::filelength(f.handle)), c.cut);
    }
}

// Files shorter than the bytes kept at either end, and an empty one.
TEST(FileCut, SmallFiles) {
    for (const std::string& before :
         std::vector<std::string>{"", "a", "ab\n", std::string(100, 'z')}) {
        SCOPED_TRACE(before.size());
        opened f(before);
        viewer::file_reader file;
        file.attach(f.handle);
        viewer::file_cut cut;
        cut.counted(file, static_cast<int64_t>(before.size()));
        f.file.append("grown\n");
        EXPECT_FALSE(cut.cut(file, dos::filelength(f.handle)));
        // An empty text has no first byte to change, and substr(1) on it would throw.
        if (before.empty()) continue;
        // Same length as the appended file just accepted, so only the changed first byte can give
        // the cut away: "ab\n" becomes "Qb\ngrown\n", 9 bytes either way.
        f.file.replace("Q" + before.substr(1) + "grown\n");
        EXPECT_TRUE(cut.cut(file, dos::filelength(f.handle)));
    }
}

TEST(FileCut, TheNoticeLastsAMoment) {
    viewer::file_cut cut;
    EXPECT_EQ(cut.notice(0), nullptr);
    // With no notice up, the time left is -1, not 0.
    EXPECT_EQ(cut.notice_left_ms(0), -1);
    cut.tell(1000);
    EXPECT_STREQ(cut.notice(1000), "file truncated");
    EXPECT_EQ(cut.notice_left_ms(1000), viewer::file_cut::notice_ms);
    // The last millisecond still shows the notice, with 1 left; one later it is gone.
    EXPECT_STREQ(cut.notice(1000 + viewer::file_cut::notice_ms - 1), "file truncated");
    EXPECT_EQ(cut.notice_left_ms(1000 + viewer::file_cut::notice_ms - 1), 1);
    EXPECT_EQ(cut.notice(1000 + viewer::file_cut::notice_ms), nullptr);
    EXPECT_EQ(cut.notice_left_ms(1000 + viewer::file_cut::notice_ms), -1);
    // Told afresh at 5000, the notice would have its full time left, so the null below can only
    // come from the clearing.
    cut.tell(5000);
    cut.clear_notice();
    EXPECT_EQ(cut.notice(5000), nullptr) << "an event clears it before its time";
}

} // namespace

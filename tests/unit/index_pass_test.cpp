// The index pass split into parts: every entry of the joined index against a
// plain sequential reading of the display-line rule, with the seams between
// parts where the join has work to do; stopping a pass; a failed read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <random>
#include <unistd.h>

#include "platform/console.h"
#include "platform/critical.h"
#include "platform/fault_seam.h"
#include "showstrm_probe.h"
#include "tests/unit/utf8_reference.h"
#include "text/index_pass.h"
#include "text/line_table.h"

namespace {

constexpr int64_t block = engine::index_pass::block_size;

// Bytes with `seam_text` placed so that it straddles every block boundary,
// starting `before` bytes ahead of it, on lines that begin `lead` columns
// before that: the seams fall inside it whatever the part size.
std::string around_seams(const std::string& seam_text, int before, int lead, int blocks) {
    std::string s;
    for (int b = 1; b <= blocks; ++b) {
        const size_t line_start = static_cast<size_t>(b * block - before - lead);
        s.append(line_start - s.size() - 1, 'y'); // the line before, ended by an LF
        s += '\n';
        s.append(static_cast<size_t>(lead), 'a');
        s += seam_text;
    }
    return s;
}

std::string random_text(size_t size, const std::string& alphabet, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(size, ' ');
    for (char& c : s) c = alphabet[rng() % alphabet.size()];
    return s;
}

struct file_case {
    std::string name;
    std::string bytes;
};

std::vector<file_case> seam_cases() {
    std::vector<file_case> cases;
    // The seam before, between and after the bytes that lead up to a TAB,
    // from every column of an 8-column step, and after a line already wider
    // than the screen.
    for (int before = 0; before < 4; ++before)
        for (int lead = 0; lead < 90; lead += 3)
            cases.push_back({"TAB " + std::to_string(before) + " bytes after the seam, " +
                                 std::to_string(lead) + " columns in",
                             around_seams("pq\tb\t\tc\n", before, lead, 4)});
    cases.push_back({"TABs across the seam", around_seams("\t\t\t\t\t\t\t\t\t\t\t\t", 6, 70, 6)});
    cases.push_back({"CR LF split by the seam", around_seams("\r\nnext", 1, 20, 6)});
    cases.push_back({"CR LF split after a full row", around_seams("\r\n", 1, 80, 6)});
    cases.push_back({"wrap at the seam", around_seams(std::string(200, 'w') + "\n", 0, 79, 6)});
    cases.push_back({"wrap one before the seam", around_seams("ww\n", 1, 78, 6)});
    cases.push_back({"NUL bytes", std::string(3 * 1024 * 1024 + 100, '\0')});
    cases.push_back(
        {"NUL bytes with a TAB", std::string(9000, '\0') + "\t" + std::string(9000, '\0')});
    std::string long_line = random_text(10 * 1024 * 1024, "abcdefghij\r", 5);
    for (size_t i = 4096; i < long_line.size(); i += 1234567) long_line[i] = '\t';
    cases.push_back({"one line of 10 MB", long_line});
    cases.push_back({"random TABs, CRs and LFs", random_text(300000, "\t\t\r\nabcdefgh", 7)});
    cases.push_back({"LF at every seam", around_seams("\n", 0, 0, 6)});
    cases.push_back({"a short last block", random_text(5 * block + 17, "\txyz\n\r", 9)});
    return cases;
}

// The pass over `bytes` with the given split, against the reference (of
// the UTF-8 rule with `utf8`).
void expect_joined(const std::string& bytes, int64_t part_bytes, int threads, bool utf8 = false) {
    temp_file f(bytes);
    const int fd = ::open(f.path().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::vector<rule_state> want;
    if (utf8)
        for (const utf8_reference::entry& e : utf8_reference::index(bytes))
            want.push_back({e.line, e.column});
    else
        want = reference_index(bytes);
    const int64_t blocks = static_cast<int64_t>(want.size()) - 1;
    engine::line_table table;
    ASSERT_TRUE(table.reset(blocks + 2));
    engine::index_pass pass;
    pass.start(fd, static_cast<int64_t>(bytes.size()), 80, &table,
               {threads, part_bytes, engine::display_rule::of(utf8)});
    pass.finish();
    ::close(fd);
    ASSERT_TRUE(pass.done());
    EXPECT_EQ(pass.read_error(), 0);
    EXPECT_EQ(pass.entries_done(), blocks);
    for (int64_t b = 0; b <= blocks; ++b) {
        ASSERT_EQ(table.line(b), want[b].line) << "entry " << b;
        ASSERT_EQ(table.column(b), want[b].column) << "entry " << b;
    }
    EXPECT_EQ(table.line(blocks + 1), want.back().line) << "the entry after the last";
    EXPECT_EQ(table.column(blocks + 1), want.back().column);
}

// The first entry at a line or past it, against a walk up from entry 0:
// lines that repeat (long lines), that jump (short ones), before the first
// entry and past the last.
TEST(LineTable, FirstEntryAtLeastALine) {
    const int64_t lines[] = {1, 1, 1, 4, 9, 9, 10, 30};
    engine::line_table table;
    ASSERT_TRUE(table.reset(8));
    for (int64_t e = 0; e < 8; ++e) table.set(e, lines[e], 0);
    for (int64_t last : {0, 3, 7})
        for (int64_t wanted = 0; wanted <= 31; ++wanted) {
            int64_t walk = 0;
            while (walk <= last && lines[walk] < wanted) ++walk;
            EXPECT_EQ(table.first_entry_at_least(wanted, last), walk) << wanted << " " << last;
        }
}

TEST(IndexPass, JoinedPartsEqualOneSequentialPass) {
    for (const file_case& c : seam_cases()) {
        const int64_t size = static_cast<int64_t>(c.bytes.size());
        const int64_t half = (size / 2 + block - 1) / block * block;
        const struct {
            const char* split;
            int64_t part_bytes;
            int threads;
        } splits[] = {{"one part", size + block, 2},
                      {"two parts", std::max(half, block), 2},
                      {"parts of one block", block, 3},
                      {"parts of three blocks, one worker", 3 * block, 1}};
        for (const auto& s : splits) {
            SCOPED_TRACE(c.name + ", " + s.split);
            expect_joined(c.bytes, s.part_bytes, s.threads);
            if (HasFatalFailure()) return;
        }
    }
}

// By the UTF-8 rule: characters of every width and broken sequences across
// every seam and part, from every column near a row's end; rows filled just
// before a mark at a seam; parts whose first LF lies too far in to be kept.
std::vector<file_case> utf8_seam_cases() {
    std::vector<file_case> cases;
    const std::string han = "\xe4\xb8\xad", emoji = "\xf0\x9f\x98\x80", acute = "\xcc\x81";
    for (int before = 0; before < 4; ++before)
        for (int lead = 70; lead < 82; ++lead)
            cases.push_back(
                {"CJK " + std::to_string(before) + " bytes before the seam, " +
                     std::to_string(lead) + " columns in",
                 around_seams(han + emoji + "\xe4\xb8" + acute + "x\n", before, lead, 4)});
    cases.push_back(
        {"a full row before a mark at the seam", around_seams(acute + acute + "z\n", 0, 80, 6)});
    std::mt19937 rng(21);
    cases.push_back({"mixed scripts",
                     utf8_reference::random_text(rng, utf8_reference::text_kind::mixed, 200000)});
    cases.push_back({"broken sequences",
                     utf8_reference::random_text(rng, utf8_reference::text_kind::broken, 100000)});
    cases.push_back(
        {"long lines of wide characters",
         utf8_reference::random_text(rng, utf8_reference::text_kind::wide_lines, 100000)});
    std::string no_lf;
    while (no_lf.size() < 400000) no_lf += han + "a" + emoji + acute;
    cases.push_back({"400 KB without an LF", no_lf});
    cases.push_back({"an LF after 300 KB", no_lf.substr(0, 300001) + "\n" + no_lf.substr(0, 5000)});
    return cases;
}

TEST(IndexPass, Utf8JoinedPartsEqualOneSequentialPass) {
    for (const file_case& c : utf8_seam_cases()) {
        const int64_t size = static_cast<int64_t>(c.bytes.size());
        const struct {
            const char* split;
            int64_t part_bytes;
            int threads;
        } splits[] = {{"one part", size + block, 2},
                      {"parts of one block", block, 3},
                      {"parts of three blocks, one worker", 3 * block, 1},
                      {"parts of 48 blocks", 48 * block, 2}};
        for (const auto& s : splits) {
            SCOPED_TRACE(c.name + ", " + s.split);
            expect_joined(c.bytes, s.part_bytes, s.threads, true);
            if (HasFatalFailure()) return;
        }
    }
}

TEST(IndexPass, EmptyFileIsOneLine) {
    engine::line_table table;
    ASSERT_TRUE(table.reset(2));
    engine::index_pass pass;
    pass.start(-1, 0, 80, &table);
    EXPECT_TRUE(pass.done());
    EXPECT_EQ(table.line(0), 1);
    EXPECT_EQ(table.line(1), 1);
}

// 40 blocks of random text open for reading, with the reference index of
// the default rule: what the tests of holds, stops and workers start from.
struct open_text {
    explicit open_text(unsigned seed)
        : bytes(random_text(40 * block, "ab\t\n", seed)), file(bytes),
          fd(::open(file.path().c_str(), O_RDONLY)), want(reference_index(bytes)) {}
    ~open_text() { close(); }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    int64_t size() const { return static_cast<int64_t>(bytes.size()); }

    std::string bytes;
    temp_file file;
    int fd;
    std::vector<rule_state> want;
};

// A held pass is stopped: what it joined stays right, and nothing after it
// is claimed; stopping never waits for the hold.
TEST(IndexPass, StoppedPassKeepsWhatItJoined) {
    open_text t(11);
    ASSERT_GE(t.fd, 0);
    engine::line_table table;
    ASSERT_TRUE(table.reset(static_cast<int64_t>(t.want.size()) + 1));
    engine::index_pass_hook hook(3);
    engine::index_pass pass;
    pass.start(t.fd, t.size(), 80, &table, {2, 4 * block, engine::display_rule{}, &hook});
    t.close(); // the pass reads through a descriptor of its own
    while (hook.parts_joined() < 3) ::usleep(1000);
    pass.stop();
    EXPECT_FALSE(pass.done());
    EXPECT_EQ(pass.entries_done(), 12);
    EXPECT_EQ(pass.bytes_done(), 12 * block);
    for (int64_t b = 0; b <= 12; ++b) ASSERT_EQ(table.line(b), t.want[b].line) << b;
}

// A hold belongs to the passes started with its hook: another pass over the
// same file meanwhile runs to its end and reports to its own hook alone.
TEST(IndexPass, AHoldBelongsToItsOwnPasses) {
    open_text t(12);
    ASSERT_GE(t.fd, 0);
    engine::line_table held_table, free_table;
    ASSERT_TRUE(held_table.reset(static_cast<int64_t>(t.want.size()) + 1));
    ASSERT_TRUE(free_table.reset(static_cast<int64_t>(t.want.size()) + 1));
    engine::index_pass_hook held(0), watched;
    engine::index_pass held_pass, free_pass;
    held_pass.start(t.fd, t.size(), 80, &held_table, {2, 4 * block, engine::display_rule{}, &held});
    free_pass.start(t.fd, t.size(), 80, &free_table,
                    {2, 4 * block, engine::display_rule{}, &watched});
    free_pass.finish();
    EXPECT_TRUE(watched.finished());
    EXPECT_EQ(watched.parts_joined(), 10);
    for (size_t b = 0; b < t.want.size(); ++b) ASSERT_EQ(free_table.line(b), t.want[b].line) << b;
    EXPECT_FALSE(held_pass.done());
    EXPECT_EQ(held.parts_joined(), 0);
    EXPECT_FALSE(held.finished());
    held.release();
    held_pass.finish();
    EXPECT_TRUE(held.finished());
    EXPECT_EQ(held.parts_joined(), 10);
    for (size_t b = 0; b < t.want.size(); ++b) ASSERT_EQ(held_table.line(b), t.want[b].line) << b;
}

// Workers that hold back until the screen is shown never hold the pass up:
// the show, a caller waiting for it (hurry, finish) or a stop ends the hold,
// and a pass that is gone is no longer told of shows.
TEST(IndexPass, HeldWorkersNeverHoldThePassUp) {
    open_text t(13);
    ASSERT_GE(t.fd, 0);
    engine::line_table table;
    ASSERT_TRUE(table.reset(static_cast<int64_t>(t.want.size()) + 1));
    engine::index_pass_options how;
    how.threads = 3;
    how.part_bytes = 4 * block;
    how.until_shown = true;
    engine::index_pass pass;
    auto expect_whole = [&] {
        ASSERT_TRUE(pass.done());
        for (size_t b = 0; b < t.want.size(); ++b) ASSERT_EQ(table.line(b), t.want[b].line) << b;
    };

    // Held until the screen is shown.
    pass.start(t.fd, t.size(), 80, &table, how);
    EXPECT_TRUE(pass.held());
    EXPECT_EQ(pass.entries_done(), 0);
    dos::show_screen();
    EXPECT_FALSE(pass.held());
    pass.finish();
    expect_whole();

    // A stop ends the hold, and a hold of the hook's after it.
    engine::index_pass_hook held(2);
    how.hook = &held;
    pass.start(t.fd, t.size(), 80, &table, how);
    pass.stop();
    EXPECT_FALSE(pass.done());
    pass.start(t.fd, t.size(), 80, &table, how);
    dos::show_screen();
    while (held.parts_joined() < 2) ::usleep(1000);
    pass.stop();
    EXPECT_FALSE(pass.done());

    // hurry() ends the hold, and so does finish() alone.
    how.hook = nullptr;
    pass.start(t.fd, t.size(), 80, &table, how);
    EXPECT_EQ(pass.entries_done(), 0);
    pass.hurry();
    EXPECT_FALSE(pass.held());
    pass.finish();
    expect_whole();
    pass.start(t.fd, t.size(), 80, &table, how);
    pass.finish();
    expect_whole();

    // A pass that runs on the caller's thread never holds.
    how.threads = 1;
    how.part_bytes = t.size() + block;
    pass.start(t.fd, t.size(), 80, &table, how);
    EXPECT_FALSE(pass.held());
    expect_whole();

    // A pass gone before the show is not told of it.
    {
        engine::index_pass gone;
        how.threads = 3;
        how.part_bytes = 4 * block;
        gone.start(t.fd, t.size(), 80, &table, how);
        EXPECT_TRUE(gone.held());
    }
    dos::show_screen();
}

// A read that fails is handed back as its DOS code, not yet reported (the
// viewer reports it on the screen's thread), and the bytes it did not
// deliver count as NULs, as do those of the reads after it (a failing device
// is not asked again): in a file of LFs, the last part (held until the two
// before are joined, so that they are read first) has no line breaks but
// its full rows'. A worker's fault comes through the same seam as the
// viewer's own reads.
TEST(IndexPass, FailedReadIsHandedBack) {
    temp_file f(std::string(12 * block, '\n'));
    const int fd = ::open(f.path().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string as_read = std::string(8 * block, '\n') + std::string(4 * block, '\0');
    const int64_t want = reference_index(as_read)[12].line;
    struct fault_case {
        const char* name;
        int err;
        int code;
    };
    const fault_case cases[] = {
        {"a device fault", EIO, dos::e_read_fault},
        {"access refused", EACCES, dos::e_access_denied},
    };
    for (const fault_case& k : cases) {
        SCOPED_TRACE(k.name);
        static int faults_handled;
        faults_handled = 0;
        dos::harderr([](unsigned, unsigned, unsigned*) { ++faults_handled; });
        dos::fault_seam::arm_at(dos::fault_seam::on_read, dos::fault_seam::any_handle, k.err,
                                8 * block + 7);
        engine::line_table table;
        ASSERT_TRUE(table.reset(14));
        engine::index_pass_hook last_held(2);
        engine::index_pass pass;
        pass.start(fd, 12 * block, 80, &table, {2, 4 * block, engine::display_rule{}, &last_held});
        while (last_held.parts_joined() < 2) ::usleep(1000);
        last_held.release();
        pass.finish();
        dos::harderr(nullptr);
        dos::fault_seam::clear();
        EXPECT_EQ(pass.read_error(), k.code);
        EXPECT_EQ(faults_handled, 0) << "nothing is reported from the pass";
        EXPECT_EQ(table.line(12), want) << "the bytes not read count as NULs";
    }
    ::close(fd);
}

} // namespace

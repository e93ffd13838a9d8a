// The job meter on the scripted clock: nothing on the status row for the
// job's first half second, then its progress every quarter second (the
// percent of its total, held within 0 to 100) or the text said in its place;
// Esc stops the job, other keys go with it.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "platform/screen.h"
#include "viewer/job_meter.h"

namespace {

using viewer::job_meter;

constexpr int attr = 0x3F;

std::string status_row(const std::string& text) {
    std::string row = text;
    row.resize(80, ' ');
    return row;
}

// A status row no meter draws: whether a step showed anything.
const std::string untouched = status_row("untouched");

void mark_status_row() {
    uint8_t cells[160];
    for (int i = 0; i < 80; ++i) {
        cells[2 * i] = static_cast<uint8_t>(untouched[i]);
        cells[2 * i + 1] = 0x07;
    }
    dos::puttext(1, 2, 80, 2, cells);
}

TEST(JobMeter, ProgressAfterItsFirstHalfSecondThenEveryQuarter) {
    struct step_case {
        const char* name;
        int after_ms; // the clock moves on so far before the step
        int64_t done;
        const char* say;   // said before the step
        const char* shown; // the status row after it; nullptr: not drawn
    };
    const step_case steps[] = {
        {"at the start", 0, 0, nullptr, nullptr},
        {"within the first half second", 499, 100, nullptr, nullptr},
        {"at half a second", 1, 250, nullptr, " searching 25% of 1000 bytes; Esc stops"},
        {"within the quarter after", 249, 500, nullptr, nullptr},
        {"a quarter later", 1, 500, nullptr, " searching 50% of 1000 bytes; Esc stops"},
        {"past the total", 250, 2000, nullptr, " searching 100% of 1000 bytes; Esc stops"},
        {"before the start", 250, -5, nullptr, " searching 0% of 1000 bytes; Esc stops"},
        {"a text said", 250, 700, "the command is at work", "the command is at work"},
        {"the text, until its time", 100, 900, nullptr, nullptr},
        {"the text stays", 150, 900, nullptr, "the command is at work"},
    };
    job_meter meter("searching", 1000, attr);
    for (const step_case& s : steps) {
        SCOPED_TRACE(s.name);
        mark_status_row();
        dos::delay(static_cast<unsigned>(s.after_ms));
        if (s.say) meter.say(s.say);
        EXPECT_TRUE(meter.step(s.done));
        EXPECT_EQ(memplat::row_text(2), s.shown ? status_row(s.shown) : untouched);
        for (int col = 1; col <= 80; ++col)
            ASSERT_EQ(memplat::attr_at(col, 2), s.shown ? attr : 0x07) << col;
    }
    EXPECT_TRUE(meter.shown());
    EXPECT_FALSE(meter.stopped());
}

// A job with nothing to total (0 bytes) shows 0%; a job without a name
// shows nothing of its own, however long it runs.
TEST(JobMeter, NoTotalAndNoName) {
    job_meter none("copying", 0, attr);
    job_meter unnamed(nullptr, 1000, attr);
    mark_status_row();
    dos::delay(job_meter::show_after_ms);
    EXPECT_TRUE(unnamed.step(500));
    EXPECT_EQ(memplat::row_text(2), untouched);
    EXPECT_FALSE(unnamed.shown());
    EXPECT_TRUE(none.step(0));
    EXPECT_EQ(memplat::row_text(2), status_row(" copying 0% of 0 bytes; Esc stops"));
}

// On a narrow screen the meter keeps to its width: the reminder of Esc goes
// first, then the total, never the percentage.
TEST(JobMeter, ANarrowScreenKeepsThePercentage) {
    const struct {
        int cols;
        const char* doing;
        const char* shown;
    } sizes[] = {
        {60, "indexing", " indexing 42% of 1234567890123 bytes; Esc stops"},
        {40, "indexing", " indexing 42% of 1234567890123 bytes"},
        {40, "decompressing", " decompressing 42%"},
        {80, "decompressing", " decompressing 42% of 1234567890123 bytes; Esc stops"},
    };
    for (const auto& z : sizes) {
        SCOPED_TRACE(std::to_string(z.cols) + " " + z.doing);
        memplat::reset_window(z.cols);
        ASSERT_EQ(dos::screen().cols, z.cols);
        job_meter meter(z.doing, 1234567890123, attr);
        dos::delay(job_meter::show_after_ms);
        EXPECT_TRUE(meter.step(518518513852));
        std::string row = memplat::row_text(2).substr(0, static_cast<size_t>(z.cols));
        row.erase(row.find_last_not_of(' ') + 1);
        EXPECT_EQ(row, z.shown);
    }
}

// Keys typed while the job runs are taken with it; Esc among them stops it,
// for good.
TEST(JobMeter, EscStopsTheJobOtherKeysGoWithIt) {
    job_meter meter("printing", 1000, attr);
    dos::store_key(dos::key_for_ascii('x'));
    EXPECT_TRUE(meter.step(10));
    EXPECT_EQ(dos::_bios_keybrd(0x11), 0u) << "the key went with the job";
    dos::store_key(dos::key_for_ascii('y'));
    dos::store_key(dos::K_ESC);
    dos::store_key(dos::key_for_ascii('z'));
    EXPECT_FALSE(meter.step(20));
    EXPECT_TRUE(meter.stopped());
    EXPECT_EQ(dos::_bios_keybrd(0x11), dos::key_for_ascii('z')) << "keys after Esc stay";
    EXPECT_FALSE(meter.step(30)) << "stopped for good";
    EXPECT_FALSE(meter.wait_until([] { return false; }, nullptr));
}

// Work on other threads, waited for in the program's wait: the progress
// shows when due while the job runs, and a scripted Esc stops it; a job
// ready before its first half second is never seen.
TEST(JobMeter, WaitUntilShowsTheProgressAndAnswersEsc) {
    memplat::jobs_take_keys(true); // no grace: the script reaches the job at once
    {
        job_meter meter("searching", 1000, attr);
        memplat::push_pause(job_meter::show_after_ms);
        memplat::push_check([&] {
            EXPECT_EQ(memplat::row_text(2), status_row(" searching 40% of 1000 bytes; Esc stops"));
        });
        memplat::push_key(dos::K_ESC);
        EXPECT_FALSE(meter.wait_until([] { return false; }, [] { return int64_t{400}; }));
        EXPECT_TRUE(meter.stopped());
        EXPECT_EQ(memplat::script_left(), 0u);
    }
    {
        mark_status_row();
        job_meter meter("searching", 1000, attr);
        memplat::push_pause(job_meter::show_after_ms - 1);
        bool ready = false;
        memplat::push_check([&] { ready = true; });
        EXPECT_TRUE(meter.wait_until([&] { return ready; }, [] { return int64_t{0}; }));
        EXPECT_FALSE(meter.shown());
        EXPECT_EQ(memplat::row_text(2), untouched);
    }
}

} // namespace

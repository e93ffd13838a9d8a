// The ERROR box of the critical-error handler: its message for every code,
// beyond the table and for a character device, its attribute over what lies
// under it, and the screen, cursor and waiting key it leaves behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

#include "platform/console.h"
#include "platform/critical.h"
#include "platform/files.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "screen_check.h"
#include "shell/dos_error_handler.h"

namespace {

constexpr unsigned disk_c = 2, device = 0x8000;
unsigned header[1];

class ErrorBox : public ::testing::Test {
  protected:
    void SetUp() override {
        memplat::reset();
        dos::harderr(shell::dos_error_handler);
    }
    void TearDown() override { dos::harderr(nullptr); }
};

std::string box_row(int row) {
    return memplat::row_text(row).substr(9, 25);
}

// Runs the handler; returns the box's three rows as they were while it
// waited for its key (Space).
std::vector<std::string> shown_box(unsigned deverror, unsigned errcode) {
    std::vector<std::string> rows;
    memplat::push_check([&] {
        for (int r = 10; r <= 12; ++r) rows.push_back(box_row(r));
    });
    memplat::push_key(dos::K_SPACE);
    shell::dos_error_handler(deverror, errcode, header);
    while (dos::_bios_keybrd(0x11)) dos::_bios_keybrd(0x10);
    return rows;
}

std::string message_row(const std::string& message) {
    return "\xB3" + message + std::string(23 - message.size(), ' ') + "\xB3";
}

TEST_F(ErrorBox, EveryMessageOfTheTableAndCodesBeyondIt) {
    const char* const table[] = {
        "Disk write protected.",  " Unknown unit.",       " Drive not ready.",
        " Unknown command.",      " CRC error.",          " Bad request.",
        " Seek error.",           " Unknown media type.", " Sector not found.",
        " Printer out of Paper.", " Write fault.",        " Read fault.",
        " General failure.",      " Sharing violation.",  " Lock violation.",
        " Invalid disk change.",
    };
    const std::string top =
        "\xDA" + std::string(9, '\xC4') + "ERROR" + std::string(9, '\xC4') + "\xBF";
    const std::string bottom = "\xC0PRESS\xC4"
                               "ANY\xC4"
                               "KEY\xC4"
                               "TO\xC4"
                               "RESUME\xD9";
    for (unsigned code = 0; code < 16; ++code) {
        // The high byte of the code is not part of it.
        const std::vector<std::string> rows = shown_box(disk_c, 0x1200 | code);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0], top) << code;
        EXPECT_EQ(rows[1], message_row(table[code])) << code;
        EXPECT_EQ(rows[2], bottom) << code;
    }
    // A long message, then codes of their own: nothing of it is left.
    for (unsigned code : {16u, 200u, 255u}) {
        shown_box(disk_c, 9);
        EXPECT_EQ(shown_box(disk_c, code)[1],
                  message_row(" Unknown error " + std::to_string(code) + "."));
    }
}

// A fault raised through the platform: the box over Space, which closes it.
dos::fault_report raised(bool disk, int code) {
    memplat::push_key(dos::K_SPACE);
    const dos::fault_report r =
        dos::reporting([&] { return dos::critical_error(disk, 2, code); }).fault;
    while (dos::_bios_keybrd(0x11)) dos::_bios_keybrd(0x10);
    return r;
}

TEST_F(ErrorBox, DiskErrorFlag) {
    EXPECT_TRUE(raised(true, 2).disk);
    EXPECT_EQ(shown_box(device, 2)[1], message_row("Device error!"));
    EXPECT_FALSE(raised(false, 2).disk);
    // Of two faults in one call, the last one's counts.
    memplat::push_key(dos::K_SPACE);
    memplat::push_key(dos::K_SPACE);
    const dos::fault_report two = dos::reporting([] {
                                      dos::critical_error(true, 2, 2);
                                      dos::_bios_keybrd(0x10);
                                      return dos::critical_error(false, 2, 2);
                                  }).fault;
    dos::_bios_keybrd(0x10);
    EXPECT_FALSE(two.disk) << "cleared at the start of each critical error";
    EXPECT_FALSE(dos::reporting([] { return 0; }).fault.told);
}

// Through the file services: a read fault on a pipe is a character device's.
TEST_F(ErrorBox, DeviceErrorOnACharacterDevice) {
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    std::string message;
    memplat::push_check([&] { message = box_row(11); });
    memplat::push_key(dos::K_SPACE);
    memplat::fail_next(dos::fault_seam::on_read, p[0], EIO);
    char c;
    const auto r = dos::reporting([&] { return dos::read(p[0], &c, 1); });
    EXPECT_EQ(r.value, -1);
    EXPECT_EQ(message, message_row("Device error!"));
    EXPECT_TRUE(r.fault.told);
    EXPECT_FALSE(r.fault.disk);
    ::close(p[0]);
    ::close(p[1]);
}

TEST_F(ErrorBox, AttributeOverWhatLiesUnder) {
    struct attr_case {
        uint8_t under, box;
    };
    // 0x7F minus the attribute under the box; where that would draw the
    // message in its background's colour, the foreground turns away from it.
    const attr_case cases[] = {{0x07, 0x78}, {0x1E, 0x61}, {0x70, 0x0F}, {0x00, 0x7F},
                               {0x08, 0x70}, {0x19, 0x61}, {0x7F, 0x07}};
    for (const attr_case& k : cases) {
        const uint8_t cell[2] = {'x', k.under};
        dos::puttext(10, 10, 10, 10, cell);
        std::vector<uint8_t> attrs;
        memplat::push_check([&] {
            for (int r = 10; r <= 12; ++r)
                for (int c = 10; c <= 34; ++c) attrs.push_back(memplat::attr_at(c, r));
        });
        memplat::push_key(dos::K_SPACE);
        shell::dos_error_handler(disk_c, 2, header);
        dos::_bios_keybrd(0x10);
        ASSERT_EQ(attrs.size(), 75u);
        for (uint8_t a : attrs) ASSERT_EQ(a, k.box) << std::hex << int(k.under);
        EXPECT_EQ(memplat::attr_at(10, 10), k.under) << "put back";
    }
}

// The handler runs inside a failing call, maybe halfway through a page: the
// screen, the cursor and its shape are as they were, and the key that closed
// the box is still waiting, first in the queue.
TEST_F(ErrorBox, LeavesEverythingButTheKey) {
    testscreen::fill_pattern();
    dos::gotoxy(17, 11);
    dos::_setcursortype(dos::_SOLIDCURSOR);
    const std::vector<dos::cell> before = testscreen::snapshot();
    bool boxed = false;
    memplat::push_check([&] { boxed = box_row(11) == message_row(" Drive not ready."); });
    memplat::push_typeahead({dos::K_END, dos::K_DOWN});
    const dos::fault_report r =
        dos::reporting([] { return dos::critical_error(true, disk_c, 2); }).fault;
    EXPECT_TRUE(boxed);
    EXPECT_EQ(testscreen::first_difference(before, testscreen::snapshot()), "");
    EXPECT_EQ(memplat::screen().cursor_col, 17);
    EXPECT_EQ(memplat::screen().cursor_row, 11);
    EXPECT_EQ(memplat::screen().cursor_kind, dos::_SOLIDCURSOR);
    EXPECT_EQ(dos::_bios_keybrd(0x11), dos::K_END);
    EXPECT_EQ(r.key, dos::K_END);
    EXPECT_EQ(memplat::waits(), 1);
}

} // namespace

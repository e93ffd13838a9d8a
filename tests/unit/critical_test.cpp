// Critical errors: a device-level failure reaches the installed handler with
// the device and the code, and the failing call then fails, whatever the
// handler hands back.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/critical.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/mem/mem_platform.h"
#include "scratch_dir.h"

namespace {

using dos::fault_seam::any_handle;
using dos::fault_seam::on_open;
using dos::fault_seam::on_read;
using dos::fault_seam::on_write;
using testing_files::scratch_dir;

struct call {
    unsigned deverror, errcode;
    bool header;
};
// Global because the handler is a plain function pointer and can carry no state of its own;
// whoever counts faults clears it first.
std::vector<call> calls;

// As the program's handler does: ends with hardretn(0).
void handler(unsigned deverror, unsigned errcode, unsigned* devhdr) {
    calls.push_back({deverror, errcode, devhdr != nullptr});
    // The 0 is the answer the tests show to make no difference to the failing call.
    dos::hardretn(0);
}

class Critical : public ::testing::Test {
  protected:
    void SetUp() override {
        memplat::reset();
        calls.clear();
        dos::harderr(handler);
    }
    // Later tests in the same program must not find this handler still installed and add to calls.
    void TearDown() override { dos::harderr(nullptr); }
    scratch_dir d;
};

TEST_F(Critical, DeviceFaultsReachTheHandlerAndTheCallFails) {
    // The first word tells the kinds apart: the top bit for a device such as a pipe, otherwise the
    // drive in the low byte, counted from A as 0, so C is 2.
    constexpr unsigned disk_c = 2, device = 0x8000;
    enum what_t { read_file, write_file, read_pipe, write_pipe, create, open_to_write, read_open };
    // err is the errno injected below the call, errcode what the handler must be told and code
    // what the caller must get; EIO, for one, becomes 11 when reading or opening for reading and
    // 10 when writing.
    struct {
        const char* name;
        what_t what;
        int err;
        unsigned deverror, errcode;
        int code;
    } cases[] = {
        {"read fault", read_file, EIO, disk_c, 11, dos::e_read_fault},
        {"write fault", write_file, EIO, disk_c, 10, dos::e_write_fault},
        {"write protected write", write_file, EROFS, disk_c, 0, dos::e_write_protect},
        {"no medium", read_file, ENOMEDIUM, disk_c, 2, dos::e_not_ready},
        {"read fault on a pipe", read_pipe, EIO, device, 11, dos::e_read_fault},
        {"write fault on a pipe", write_pipe, EIO, device, 10, dos::e_write_fault},
        {"write protected create", create, EROFS, disk_c, 0, dos::e_write_protect},
        {"write protected open", open_to_write, EROFS, disk_c, 0, dos::e_write_protect},
        {"read fault opening", read_open, EIO, disk_c, 11, dos::e_read_fault},
    };
    std::string f = d.file("f", "some bytes");
    for (const auto& c : cases) {
        calls.clear();
        // h stays -1 in the cases that open nothing, which skips the close at the end and lets the
        // failed opens show that they store no handle.
        int h = -1, p[2] = {-1, -1}, result = 0;
        char buf[4];
        unsigned got = 0;
        switch (c.what) {
        case read_file:
            ASSERT_EQ(dos::_dos_open(f.c_str(), 0x41, &h), 0);
            // The fault is tied to this handle and used up by one call.
            memplat::fail_next(on_read, h, c.err);
            // _dos_read returns the code itself; write returns -1 and leaves it in doserrno, so
            // each case collects result its own way.
            result = dos::_dos_read(h, buf, sizeof buf, &got);
            // This read succeeds after the fault, and doserrno is still checked for the fault's
            // code at the end: a success does not clear it.
            EXPECT_EQ(dos::read(h, buf, 1), 1) << "the fault was for one call";
            break;
        case write_file:
            ASSERT_EQ(dos::_dos_open(f.c_str(), 0x44, &h), 0);
            memplat::fail_next(on_write, h, c.err);
            EXPECT_EQ(dos::write(h, "x", 1), -1) << c.name;
            result = dos::doserrno();
            break;
        case read_pipe:
        case write_pipe:
            ASSERT_EQ(::pipe(p), 0);
            if (c.what == read_pipe) {
                memplat::fail_next(on_read, p[0], c.err);
                result = dos::_dos_read(p[0], buf, sizeof buf, &got);
            } else {
                memplat::fail_next(on_write, p[1], c.err);
                EXPECT_EQ(dos::write(p[1], "x", 1), -1) << c.name;
                result = dos::doserrno();
            }
            ::close(p[0]);
            ::close(p[1]);
            break;
        case create:
            // No handle exists before the open, so the fault takes the next open whatever it is;
            // nothing else may be opened between these two lines.
            memplat::fail_next(on_open, any_handle, c.err);
            EXPECT_EQ(dos::creatnew((d / "new").c_str(), 0), -1);
            result = dos::doserrno();
            break;
        case open_to_write:
        case read_open:
            memplat::fail_next(on_open, any_handle, c.err);
            result = dos::_dos_open(f.c_str(), c.what == read_open ? 0x41 : 0x22, &h);
            EXPECT_EQ(h, -1) << c.name;
            break;
        }
        if (h >= 0) dos::close(h);
        // Fatal, because calls[0] is read next; it also shows that one failure calls the handler
        // once.
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(calls[0].deverror, c.deverror) << c.name;
        // The error number is in the low byte, and the rest of the word is not compared here.
        EXPECT_EQ(calls[0].errcode & 0xFF, c.errcode) << c.name;
        EXPECT_TRUE(calls[0].header) << c.name;
        EXPECT_EQ(result, c.code) << c.name << ": the call fails, though the handler said 0";
        EXPECT_EQ(dos::doserrno(), c.code) << c.name;
    }
}

TEST_F(Critical, OrdinaryFailuresDoNotReachTheHandler) {
    int h;
    EXPECT_EQ(dos::_dos_open((d / "missing").c_str(), 0x41, &h), dos::e_file_not_found);
    ASSERT_EQ(dos::_dos_open(d.file("f").c_str(), 0x44, &h), 0);
    // A full disk is an answer from a working device, so it becomes a code and no critical error.
    memplat::fail_next(on_write, h, ENOSPC);
    EXPECT_EQ(dos::write(h, "x", 1), -1);
    EXPECT_EQ(dos::doserrno(), dos::e_disk_full);
    dos::close(h);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Critical, WithoutAHandlerTheCallStillFails) {
    dos::harderr(nullptr);
    int h;
    ASSERT_EQ(dos::_dos_open(d.file("f", "abc").c_str(), 0x41, &h), 0);
    memplat::fail_next(on_read, h, EIO);
    char c;
    EXPECT_EQ(dos::read(h, &c, 1), -1);
    EXPECT_EQ(dos::doserrno(), dos::e_read_fault);
    dos::close(h);
}

TEST_F(Critical, DrivesWithoutAMediumAreNotReady) {
    struct {
        const char* name;
        // Each must give -1 on failure; _dos_open returns an error code instead, so its lambda
        // turns any nonzero result into -1.
        int (*touch)();
        unsigned drive;
    } cases[] = {
        {"findfirst A:/*.*",
         [] {
             dos::ffblk f;
             return dos::findfirst("A:/*.*", &f, 0);
         },
         0},
        {"open B:x",
         [] {
             int h;
             return dos::_dos_open("B:x", 0x41, &h) ? -1 : 0;
         },
         1},
        {"chdir a:/", [] { return dos::chdir("a:/"); }, 0},
        {"creatnew b:new", [] { return dos::creatnew("b:new", 0); }, 1},
    };
    for (const auto& c : cases) {
        calls.clear();
        EXPECT_EQ(c.touch(), -1) << c.name;
        EXPECT_EQ(dos::doserrno(), dos::e_not_ready) << c.name;
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(calls[0].deverror, c.drive) << c.name << ": a disk, its drive in the low byte";
        EXPECT_EQ(calls[0].errcode, 2u) << c.name;
    }
}

} // namespace

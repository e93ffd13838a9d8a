// SIGINT, SIGTERM and SIGHUP end the whole program through its normal end,
// from whatever loop it is in (a pop-up, a prompt, a wait for the index pass
// with its workers running): the colours changed are saved, and the process
// dies of the signal. Each run is a child process; the signal is noted as
// the terminal's handler notes it.
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "platform/signal_end.h"
#include "qob_run.h"
#include "scratch_dir.h"
#include "showstrm_probe.h"
#include "text/index_pass_hook.h"

namespace {

using testing_files::file_bytes;
using testing_files::scratch_dir;

// The colour defaults with the scroll bar's background turned once.
const std::string turned("\x3E\x3F\x07\x3E\x04\x34\x2E", 7);

struct loop_case {
    const char* name;
    int sig;
    std::vector<uint16_t> keys;  // after the colour change, into the loop
    bool large;                  // a file whose index pass is held at its first part
    std::vector<int> again = {}; // signals that come after it, before its end has run
};

TEST(QobSignal, EndsThroughTheNormalEndFromAnyLoop) {
    const uint16_t c = dos::key_for_ascii('c');
    const loop_case cases[] = {
        {"the Colors menu", SIGTERM, {}, false},
        {"the go-to prompt", SIGINT, {dos::K_ESC, dos::K_F6, '1'}, false},
        {"the help box", SIGHUP, {dos::K_ESC, dos::K_F1}, false},
        {"a wait for the index pass", SIGTERM, {dos::K_ESC, dos::K_END}, true},
        // Closing a terminal sends SIGHUP twice; a request is a request.
        {"SIGHUP twice, then SIGTERM", SIGHUP, {dos::K_ESC}, false, {SIGHUP, SIGTERM}},
    };
    temp_file small("some text\n");
    temp_file large("line 1\n");
    ASSERT_EQ(::truncate(large.path().c_str(), int64_t{64} << 20), 0);
    for (const loop_case& k : cases) {
        SCOPED_TRACE(k.name);
        scratch_dir dir;
        const std::string cfg = dir / "qob.cfg";
        const pid_t pid = ::fork();
        if (pid == 0) {
            memplat::reset();
            ::setenv("QOB_CONFIG", cfg.c_str(), 1);
            engine::index_pass_hook hook(k.large ? 1 : -1);
            memplat::push_keys({c, dos::K_UP, dos::K_ENTER});
            for (uint16_t key : k.keys)
                memplat::push_key(key < 0x100 ? dos::key_for_ascii(char(key)) : key);
            const int sig = k.sig;
            const std::vector<int> again = k.again;
            memplat::push_check([sig, again] {
                dos::note_signal_end(sig);
                for (int s : again) dos::note_signal_end(s);
            });
            qob_run::run({k.large ? large.path() : small.path()}, &hook);
            ::_exit(99); // the run went on after the signal
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == k.sig)
            << "exit status " << WEXITSTATUS(status) << ", signal " << WTERMSIG(status);
        EXPECT_EQ(file_bytes(cfg), turned) << "the colours changed are saved";
    }
}

} // namespace

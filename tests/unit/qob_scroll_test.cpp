// The movement keys through the whole program: each reaches its command from
// the main loop, with or without its character byte, in both views.
#include <gtest/gtest.h>

#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "page_model.h"
#include "qob_run.h"
#include "showstrm_probe.h"

namespace {

TEST(QobScroll, MovementKeysReachTheirCommands) {
    std::string bytes;
    for (int i = 1; i <= 100; ++i) bytes += "line " + std::to_string(i) + "\n";
    temp_file f(bytes, "keys.txt");
    memplat::reset();
    struct step {
        uint16_t key;
        const char* byte;
        const char* line;
    };
    // 792 bytes, 101 display lines of 23-row pages; hex pages of 368 bytes.
    const step steps[] = {
        {dos::K_PGDN, "176", "24"}, {dos::K_SPACE, "360", "47"}, {0x5100, "544", "70"},
        {dos::K_PGUP, "360", "47"}, {dos::K_DOWN, "368", "48"},  {0x4800, "360", "47"},
        {dos::K_END, "624", "80"},  {dos::K_END, "624", "80"},   {dos::K_HOME, "1", "1"},
        {dos::K_F5, "1", "N/A"},    {dos::K_PGDN, "368", "N/A"}, {dos::K_DOWN, "384", "N/A"},
        {dos::K_UP, "368", "N/A"},  {dos::K_PGUP, "1", "N/A"},   {dos::K_END, "464", "N/A"},
        {dos::K_HOME, "1", "N/A"},  {dos::K_F5, "1", "1"},
    };
    for (const step& s : steps) {
        memplat::push_key(s.key);
        memplat::push_check([&s] {
            EXPECT_EQ(page_model::shown_byte(), s.byte) << std::hex << s.key;
            EXPECT_EQ(page_model::shown_line(), s.line) << std::hex << s.key;
        });
    }
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(qob_run::run({f.path()}), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
}

} // namespace

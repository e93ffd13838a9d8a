// The manual page lists exactly the keys the main loop has commands for.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "shell/qob.h"

namespace {

// The key names the page uses, with their scan codes.
const std::map<std::string, uint16_t> key_names = {
    {"Esc", 0x0100},   {"E", 0x1200},    {"Home", 0x4700}, {"End", 0x4F00}, {"PgDn", 0x5100},
    {"Space", 0x3900}, {"PgUp", 0x4900}, {"Down", 0x5000}, {"Up", 0x4800},  {"F1", 0x3B00},
    {"F2", 0x3C00},    {"F3", 0x3D00},   {"F4", 0x3E00},   {"F5", 0x3F00},  {"F6", 0x4000},
    {"F7", 0x4100},    {"F8", 0x4200},   {"F9", 0x4300},   {"F10", 0x4400}, {"F11", 0x8500},
    {"F12", 0x8600},   {"O", 0x1800},    {"H", 0x2300},    {"C", 0x2E00},   {"D", 0x2000},
    {"F", 0x2100},     {"U", 0x1600},
};

// The tags of the KEYS section: the line after each .TP, its macro dropped,
// split at quotes and commas ('.BR Esc ", " E' names Esc and E).
std::multiset<std::string> manual_keys() {
    std::ifstream page(QOB_SOURCE_DIR "/doc/qob.1");
    std::multiset<std::string> keys;
    std::string line;
    bool in_keys = false, tag = false;
    while (std::getline(page, line)) {
        if (line.rfind(".SH", 0) == 0) in_keys = line == ".SH KEYS";
        if (!in_keys) continue;
        if (tag) {
            std::string words = line.substr(line.find(' ') + 1);
            for (char& c : words)
                if (c == '"' || c == ',') c = ' ';
            std::istringstream in(words);
            for (std::string w; in >> w;) keys.insert(w);
        }
        tag = line == ".TP";
    }
    return keys;
}

TEST(Manual, ListsEveryKeyOfTheMainLoopOnce) {
    std::multiset<std::string> listed = manual_keys();
    ASSERT_FALSE(listed.empty()) << "no KEYS section in doc/qob.1";
    std::set<uint16_t> from_page;
    for (const std::string& name : listed) {
        EXPECT_EQ(listed.count(name), 1u) << name << " is listed more than once";
        auto it = key_names.find(name);
        ASSERT_NE(it, key_names.end()) << "the page lists a key the test does not know: " << name;
        from_page.insert(it->second);
    }
    std::vector<uint16_t> table = qob_keys();
    EXPECT_EQ(from_page, std::set<uint16_t>(table.begin(), table.end()));
}

} // namespace

// Clicks on the menu line: every mouse column against the labels as the
// viewer draws them.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "viewer/top_line_keys.h"

namespace {

TEST(TopLineKeys, EveryColumn) {
    // The drawn line, 0-based as mouse columns are; '^' and 'v' stand for the
    // arrows at screen columns 62 and 64.
    const std::string line = " Files Drive Options Colors Help Exit     PgUp PgDn Home End ^ v";
    const std::map<std::string, unsigned> keys = {
        {"Files", 0x2100}, {"Drive", 0x2000}, {"Options", 0x1800}, {"Colors", 0x2E00},
        {"Help", 0x2300},  {"Exit", 0x1200},  {"PgUp", 0x4900},    {"PgDn", 0x5100},
        {"Home", 0x4700},  {"End", 0x4F00},   {"^", 0x4800},       {"v", 0x5000}};
    for (int column = -8; column < 90; ++column) {
        unsigned expected = 0;
        if (column >= 0 && column < static_cast<int>(line.size()) && line[column] != ' ') {
            const size_t first = line.rfind(' ', column) + 1;
            const std::string word = line.substr(first, line.find(' ', column) - first);
            expected = keys.at(word);
        }
        EXPECT_EQ(top_line_key(column), expected) << "mouse column " << column;
    }
    // The blanks the table names, spot-checked by hand.
    for (int blank : {0, 6, 12, 20, 27, 32, 37, 41, 46, 51, 56, 60, 62, 64, 79})
        EXPECT_EQ(top_line_key(blank), 0u) << blank;
}

} // namespace

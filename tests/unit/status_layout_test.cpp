// The status line's layout for numbers of every width: each number whole, in
// order, apart from its neighbours, within 80 columns; the fixed columns
// while the numbers fit.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "viewer/status_layout.h"

namespace {

std::string layout(const std::string& name, const std::string& byte, const std::string& line,
                   const std::string& total, const std::string& length) {
    char out[80];
    viewer::status_layout({name.c_str(), byte.c_str(), line.c_str(), total.c_str(), length.c_str()},
                          out);
    return std::string(out, 80);
}

std::string digits(int n, char first = '1') {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(i == 0 ? first : '0' + (i * 7 + 3) % 10);
    return s;
}

// The runs of digits of a row, each checked to stand apart: a blank or '='
// before it, a blank or the row's end after it.
std::vector<std::string> numbers_in(const std::string& row) {
    std::vector<std::string> found;
    for (size_t i = 0; i < row.size();) {
        if (!std::isdigit(static_cast<unsigned char>(row[i]))) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < row.size() && std::isdigit(static_cast<unsigned char>(row[j]))) ++j;
        EXPECT_TRUE(i > 0 && (row[i - 1] == ' ' || row[i - 1] == '=')) << "[" << row << "]";
        EXPECT_TRUE(j == row.size() || row[j] == ' ' || row[j] == '\0') << "[" << row << "]";
        found.push_back(row.substr(i, j - i));
        i = j;
    }
    return found;
}

// The row as it stands while every number fits its field.
std::string fixed_row(const std::string& name, const std::string& byte, const std::string& line,
                      const std::string& total, const std::string& length) {
    std::string row =
        "               Byte         Line       Total Lines=         Filelength=        ";
    row += '\0';
    auto put = [&](int column, const std::string& text) {
        row.replace(column - 1, text.size(), text);
    };
    put(2, name);
    put(21, byte);
    put(34, line);
    put(52, total);
    put(72, length);
    return row;
}

TEST(StatusLayout, NumbersThatFitKeepTheFixedColumns) {
    struct fits {
        const char *name, *byte, *line, *total, *length;
    };
    const fits cases[] = {
        {"a.txt", "1", "1", "4", "31"},
        {"empty", "1", "1", "1", "0"},
        {"thirteen_char", "1234567", "12345", "12345678", "123456789"},
        {"", "9", "2", "3", "9"},
    };
    for (const fits& c : cases)
        EXPECT_EQ(layout(c.name, c.byte, c.line, c.total, c.length),
                  fixed_row(c.name, c.byte, c.line, c.total, c.length))
            << c.byte << " " << c.line << " " << c.total << " " << c.length;
}

// Every width from 1 to 19 digits (the widest 64-bit number), alone and all
// together, with a short and a full-length name: the four numbers whole and
// in order, and the name kept while the labels can go instead.
TEST(StatusLayout, EveryWidthStandsWholeAndInOrder) {
    for (const std::string name : {"a", "thirteen_char"})
        for (int d = 1; d <= 19; ++d) {
            const std::string n = digits(d, '9');
            const std::string rows[][4] = {
                {n, "1", "1", "1"}, {"1", n, n, "1"},
                {"1", "1", n, "1"}, {"1", "1", "1", n},
                {n, n, n, n},       {n, digits(d > 2 ? d - 2 : 1), digits(d > 2 ? d - 2 : 1), n},
            };
            for (const auto& r : rows) {
                const std::string row = layout(name, r[0], r[1], r[2], r[3]);
                ASSERT_EQ(row.size(), 80u);
                EXPECT_EQ(numbers_in(row), std::vector<std::string>(r, r + 4)) << "[" << row << "]";
                // 4 x 19 digits and their blanks fill the row: only then may
                // the name give way.
                if (d < 15) {
                    EXPECT_EQ(row.substr(1, name.size()), name) << "[" << row << "]";
                }
            }
        }
}

// The long labels give way first, then the rest keeps its columns where it
// can: the two cases from files seen in use.
TEST(StatusLayout, LongLabelsGiveWayFirst) {
    auto row = [](const char* text) {
        std::string r = std::string(text) + std::string(80 - std::strlen(text), ' ');
        r[79] = '\0'; // the row's terminator, shown as a blank
        return r;
    };
    std::string big = row(" big.bin       Byte 10737418241 Line 134217729 Lines=134217729 "
                          "Size=10737418240");
    std::string mid =
        row(" log.txt       Byte 536334044 Line 11626787 Lines=11638364  Size=536870912");
    EXPECT_EQ(layout("big.bin", "10737418241", "134217729", "134217729", "10737418240"), big);
    EXPECT_EQ(layout("log.txt", "536334044", "11626787", "11638364", "536870912"), mid);
    // Pushed right, with room for the long labels.
    std::string pushed =
        row(" log.txt       Byte 53633404 Line 123456 Total Lines=123456 Filelength=5368709");
    EXPECT_EQ(layout("log.txt", "53633404", "123456", "123456", "5368709"), pushed);
}

} // namespace

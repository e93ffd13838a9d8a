// The shell's menu and help texts: the rows and items that are fixed word
// for word, and the shape of the rest.
#include <gtest/gtest.h>

#include <string>

#include "shell/shell_texts.h"

namespace {

// Rows are numbered from 1 and lie back to back without separators, so row 33 begins 32 widths
// into the text. The number is not checked here: a caller must pass a row that exists.
std::string help_row(int row) { // 1-based
    return std::string(shell::helptext + (row - 1) * shell::help_width, shell::help_width);
}

// The text must not be longer than help_width. The subtraction is unsigned, so a longer one would
// wrap to a huge count and the string constructor would throw.
std::string padded(const std::string& s) {
    return s + std::string(shell::help_width - s.size(), ' ');
}

std::string rules(int n, char c = '\xC4') {
    return std::string(static_cast<size_t>(n), c);
}

TEST(HelpText, QuotedRows) {
    EXPECT_EQ(help_row(1).substr(0, 5), " HELP");
    EXPECT_NE(help_row(1).find("QOB"), std::string::npos) << "the title line names the program";
    EXPECT_EQ(help_row(2), padded(std::string(20, ' ') + "Version 1.5"));
    // Compared without padding, so it also holds the row width to 60: any other help_width would
    // make the lengths differ.
    EXPECT_EQ(help_row(3), rules(60, '\xCD'));
    EXPECT_EQ(help_row(4), padded(""));
    EXPECT_EQ(help_row(5), padded("COMMAND KEYS"));
    EXPECT_EQ(help_row(6), padded(rules(12)));
    const char* keys[] = {
        "PgUp - Moves display up one screen in the file.",
        "PgDn - Moves display down one screen in the file.",
        " Up  - Moves the cursor up one line in the file.",
        "Down - Moves the cursor down one line in the file.",
        " ->  - Moves the cursor to the right in Mark Block mode.",
        " <-  - Moves the cursor to the left in Mark Block mode.",
        "Home - Moves the cursor to the beginning of the file.",
        "End  - Moves the cursor to the end of the file.",
        "Space Bar - Moves the display down one screen in the file.",
        "Esc  - Remove the menu or quit the program.",
        "",
        "F1   - Pops up the Help Screen.",
        "F2   - Prompts user for anycase text search string.",
        "F3   - Prompts user for exact case text search string.",
        "F4   - Repeats last search.",
        "F5   - Switches to Hexadecimal mode or back to Text mode.",
        "F6   - Prompts user for a byte number to go to.",
        "F7   - Prompts user for a line number to go to.",
        "F8   - Set start and end points for marking a block of text.",
        "F9   - Unmarks highlighted block.",
        "F10  - Sends current marked block to the printer.",
        "F11  - Requests for a file name to write a marked block to.",
        "       Block will be APPENDED to the file if it exists.",
        "F12  - Switches display between 43/50 and 25 line mode.",
        "U    - Switches the UTF-8 text mode on or off.",
    };
    // Entry k belongs to row 7 + k, so the 25 entries cover rows 7 to 31, and keys[18] is row 25.
    // The limit is written out by hand and must change together with the list.
    for (int k = 0; k < 25; ++k) EXPECT_EQ(help_row(7 + k), padded(keys[k])) << "row " << 7 + k;
    EXPECT_EQ(help_row(25), std::string(keys[18])) << "the F8 row fills the box exactly";
    EXPECT_EQ(help_row(125), padded("The Help area is where you are now."));
    EXPECT_EQ(help_row(126), padded("For more information read the file QOB.DOC"));
    // 45 rules, the 11 characters of the title and 4 more rules make 60, so this row needs no
    // padding either.
    EXPECT_EQ(help_row(127), rules(45) + "End of Help" + rules(4));
}

// Each section starts at its row, a blank row before it; the plain sections
// are underlined as long as their titles, the last five are boxed.
TEST(HelpText, Sections) {
    struct section {
        int row;
        const char* title;
        bool boxed;
    };
    const section sections[] = {
        {33, "Menu Line Hot Keys", false},
        {41, "Convenience Keys", false},
        {49, "Status Line", false},
        {55, "Mouse Usage", false},
        {72, "FILES Menu", true},
        {89, "DRIVE Menu", true},
        {97, "OPTIONS Menu", true},
        {107, "COLORS Menu", true},
        {122, "HELP", true},
    };
    for (const section& s : sections) {
        SCOPED_TRACE(s.title);
        const std::string title = s.title;
        const int width = static_cast<int>(title.size());
        EXPECT_EQ(help_row(s.row - 1), padded("")) << "blank row before it";
        if (s.boxed) {
            // The frame is two wider than the title because a blank stands on each side of it.
            // HELP has 4 letters, so 6 rules between two corners give 8 columns, as wide as the
            // title row below.
            EXPECT_EQ(help_row(s.row), padded("\xDA" + rules(width + 2) + "\xBF"));
            EXPECT_EQ(help_row(s.row + 1), padded("\xB3 " + title + " \xB3"));
            EXPECT_EQ(help_row(s.row + 2), padded("\xC0" + rules(width + 2) + "\xD9"));
        } else {
            EXPECT_EQ(help_row(s.row), padded(title));
            EXPECT_EQ(help_row(s.row + 1), padded(rules(width)));
        }
    }
    // No NUL or line end anywhere: the box shows every byte as a character.
    for (int k = 0; k < shell::helptext_len; ++k) {
        // The offset in a failure message leads back to the row: offset / help_width + 1.
        const char c = shell::helptext[k];
        EXPECT_TRUE(c != 0 && c != '\n' && c != '\r') << "offset " << k;
    }
}

TEST(MenuTexts, ItemsEndWithTheirKeys) {
    for (int item = 1; item <= 12; ++item) {
        // Items are 20 characters each with no terminator between them, so the length has to be
        // given.
        const std::string text(shell::option_menu + (item - 1) * 20, 20);
        const std::string key = "f" + std::to_string(item);
        // The key's length varies: "f9" is compared from offset 18, "f12" from 17. The blank
        // tested next, just before the key, keeps it apart from the label.
        EXPECT_EQ(text.substr(20 - key.size()), key) << text;
        EXPECT_EQ(text[20 - key.size() - 1], ' ') << text;
    }
    // The fourteenth item, at offset 13 * 28 = 364, is checked alone because it has no colour
    // label like the thirteen before it.
    const std::string last(shell::color_menu + 13 * 28, 28);
    EXPECT_EQ(last, " EXIT" + std::string(23, ' '));
    for (int item = 1; item <= 13; ++item) {
        const std::string text(shell::color_menu + (item - 1) * 28, 28);
        // The label is 8 characters, its blanks included, and so fills offsets 20 to 27, the end
        // of the item.
        EXPECT_EQ(text.substr(20), " Colour ") << text;
    }
}

} // namespace

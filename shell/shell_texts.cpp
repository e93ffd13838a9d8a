// The shell's fixed texts.
#include "shell/shell_texts.h"

namespace shell {

const char helpmessage[] =
    "\nQOB  [filename] [-s] [-?]    - where    filename is path/file to load\n\r"
    "                                        -s enables piping\n\r"
    "                                        -? displays this screen\n\r\n\r"
    "QOB without parameters will load a scrollable menu of the current directory fromwhich "
    "a file may be selected.\n\r";
static_assert(sizeof helpmessage - 1 == 309, "the usage text keeps its length");

const char open_failed[] = "\nCouldn't open file!\n\r";

const char option_menu[] = "Help              f1"
                           "Search (anycase)  f2"
                           "Search (exact)    f3"
                           "Repeat Search     f4"
                           "Toggle Hex Mode   f5"
                           "Goto Byte         f6"
                           "Goto Line         f7"
                           "Mark Block        f8"
                           "Unmark Block      f9"
                           "Print Block      f10"
                           "Write Block      f11"
                           "25/43-50 Lines   f12";
static_assert(sizeof option_menu - 1 == option_menu_len, "12 items of 20");

const char color_menu[] = " Top Line-Foreground Colour "
                          " Top Line-Background Colour "
                          " Top Line Key Foreg. Colour "
                          " 2nd Line-Foreground Colour "
                          " 2nd Line-Background Colour "
                          " Text Area-Foregrnd. Colour "
                          " Text Area-Backgrnd. Colour "
                          " Menu Box-Foreground Colour "
                          " Menu Box-Background Colour "
                          " Menu Border Foregd. Colour "
                          " Menu Border Backgd. Colour "
                          " Scrollbar Foregrnd. Colour "
                          " Scrollbar Backgrnd. Colour "
                          " EXIT                       ";
static_assert(sizeof color_menu - 1 == color_menu_len, "14 items of 28");

namespace {

// One row of the help text: `left`, `rules` rule characters, `right`, then
// `trail` rule characters, blank-padded to the row's width.
struct help_row {
    const char* left;
    int rules = 0;
    const char* right = "";
    int trail = 0;
    char rule = '\xC4'; // single line; 0xCD is the double one
};

constexpr help_row help_source[] = {
    {" HELP              QOB, the file viewer  -  2026"},             // 1
    {"                    Version 1.5"},                              // 2
    {"", 60, "", 0, '\xCD'},                                          // 3
    {""},                                                             // 4
    {"COMMAND KEYS"},                                                 // 5
    {"", 12},                                                         // 6
    {"PgUp - Moves display up one screen in the file."},              // 7
    {"PgDn - Moves display down one screen in the file."},            // 8
    {" Up  - Moves the cursor up one line in the file."},             // 9
    {"Down - Moves the cursor down one line in the file."},           // 10
    {" ->  - Moves the cursor to the right in Mark Block mode."},     // 11
    {" <-  - Moves the cursor to the left in Mark Block mode."},      // 12
    {"Home - Moves the cursor to the beginning of the file."},        // 13
    {"End  - Moves the cursor to the end of the file."},              // 14
    {"Space Bar - Moves the display down one screen in the file."},   // 15
    {"Esc  - Remove the menu or quit the program."},                  // 16
    {""},                                                             // 17
    {"F1   - Pops up the Help Screen."},                              // 18
    {"F2   - Prompts user for anycase text search string."},          // 19
    {"F3   - Prompts user for exact case text search string."},       // 20
    {"F4   - Repeats last search."},                                  // 21
    {"F5   - Switches to Hexadecimal mode or back to Text mode."},    // 22
    {"F6   - Prompts user for a byte number to go to."},              // 23
    {"F7   - Prompts user for a line number to go to."},              // 24
    {"F8   - Set start and end points for marking a block of text."}, // 25
    {"F9   - Unmarks highlighted block."},                            // 26
    {"F10  - Sends current marked block to the printer."},            // 27
    {"F11  - Requests for a file name to write a marked block to."},  // 28
    {"       Block will be APPENDED to the file if it exists."},      // 29
    {"F12  - Switches display between 43/50 and 25 line mode."},      // 30
    {""},                                                             // 31
    {"Menu Line Hot Keys"},                                           // 32
    {"", 18},                                                         // 33
    {"The top line of the screen is the menu line. Each name on"},    // 34
    {"it has a highlighted letter, its hot key: F for Files, D for"}, // 35
    {"Drive, O for Options, C for Colors, H for Help, E for Exit."},  // 36
    {"PgUp, PgDn, Home, End and the arrows are keys too. A mouse"},   // 37
    {"click on a name or a key on this line acts as that key."},      // 38
    {""},                                                             // 39
    {"Convenience Keys"},                                             // 40
    {"", 16},                                                         // 41
    {"The Space Bar pages down, as PgDn does. The right mouse"},      // 42
    {"button moves the cursor down one line, as Down does, and"},     // 43
    {"goes on while it is held down. The wheel scrolls a line."},     // 44
    {"Esc leaves any menu, prompt or box; at the page itself it"},    // 45
    {"ends the program."},                                            // 46
    {""},                                                             // 47
    {"Status Line"},                                                  // 48
    {"", 11},                                                         // 49
    {"The second line shows the name of the file, the byte and"},     // 50
    {"the line at the top of the page, the total number of lines"},   // 51
    {"and the length of the file in bytes."},                         // 52
    {""},                                                             // 53
    {"Mouse Usage"},                                                  // 54
    {"", 11},                                                         // 55
    {"Click a name on the menu line with the left button to open"},   // 56
    {"its menu or box, or a key name (PgUp, PgDn, Home, End) or an"}, // 57
    {"arrow to act as that key. Hold the button down on a key name"}, // 58
    {"or an arrow and the key repeats until you let go."},            // 59
    {""},                                                             // 60
    {"In a menu, click an item with the left button to choose it."},  // 61
    {"Blocks with an up or a down arrow on the top border of a"},     // 62
    {"menu or a box show that there is more above or below; click"},  // 63
    {"them to move a page at a time."},                               // 64
    {""},                                                             // 65
    {"A click outside a menu closes it without a choice. A click"},   // 66
    {"in a box such as this one, anywhere but on its arrow blocks,"}, // 67
    {"closes it. The wheel moves the bar of a menu, or the text of"}, // 68
    {"a box, up and down."},                                          // 69
    {""},                                                             // 70
    {"\xDA", 12, "\xBF"},                                             // 71
    {"\xB3 FILES Menu \xB3"},                                         // 72
    {"\xC0", 12, "\xD9"},                                             // 73
    {"Files lists the current directory, sorted by name, with"},      // 74
    {"the size, date and attributes of every file. The directories"}, // 75
    {"below it are listed too, and '..' comes first: it leads to"},   // 76
    {"the directory above."},                                         // 77
    {""},                                                             // 78
    {"Move the bar with the cursor keys, PgUp, PgDn, Home and End."}, // 79
    {"Press Enter, or click with the left button, to view the file"}, // 80
    {"under the bar or to enter the directory and list it. Esc"},     // 81
    {"leaves the list and keeps the file you were viewing."},         // 82
    {""},                                                             // 83
    {"Started without a file name, QOB opens this list first, so"},   // 84
    {"that a file can be chosen; leaving it there ends QOB."},        // 85
    {"The list can be scrolled as any menu can."},                    // 86
    {""},                                                             // 87
    {"\xDA", 12, "\xBF"},                                             // 88
    {"\xB3 DRIVE Menu \xB3"},                                         // 89
    {"\xC0", 12, "\xD9"},                                             // 90
    {"Drive lists the drives that were found when QOB was loaded."},  // 91
    {"Choose one with Enter or a click and the file list of that"},   // 92
    {"drive opens. A drive that is not ready shows the ERROR box;"},  // 93
    {"press a key, then choose another drive or leave with Esc."},    // 94
    {""},                                                             // 95
    {"\xDA", 14, "\xBF"},                                             // 96
    {"\xB3 OPTIONS Menu \xB3"},                                       // 97
    {"\xC0", 14, "\xD9"},                                             // 98
    {"Options offers the features of the function keys by name:"},    // 99
    {"help, the two searches and the repeated one, hex mode, going"}, // 100
    {"to a byte or a line, marking, unmarking, printing and"},        // 101
    {"writing a block, and 25 or 43/50 lines. Choose one with"},      // 102
    {"Enter or a click; the key shown beside it does the same."},     // 103
    {"Another key closes the menu and then acts as itself."},         // 104
    {""},                                                             // 105
    {"\xDA", 13, "\xBF"},                                             // 106
    {"\xB3 COLORS Menu \xB3"},                                        // 107
    {"\xC0", 13, "\xD9"},                                             // 108
    {"Colors sets the colour of every part of the screen: the menu"}, // 109
    {"line and its hot keys, the status line, the text area, the"},   // 110
    {"menu boxes, their borders and the bar on the chosen item."},    // 111
    {""},                                                             // 112
    {"Each line of the menu moves one colour on through the"},        // 113
    {"palette, a step each time it is chosen. If the text"},          // 114
    {"vanishes (the same colour in front and behind), choose the"},   // 115
    {"line again until it comes back."},                              // 116
    {""},                                                             // 117
    {"The colours are kept for the next time QOB runs. Choose"},      // 118
    {"EXIT, or press Esc, to leave the menu."},                       // 119
    {""},                                                             // 120
    {"\xDA", 6, "\xBF"},                                              // 121
    {"\xB3 HELP \xB3"},                                               // 122
    {"\xC0", 6, "\xD9"},                                              // 123
    {"The Help area is where you are now."},                          // 124
    {"For more information read the file QOB.DOC"},                   // 125
    {"", 45, "End of Help", 4},                                       // 126
};
static_assert(sizeof help_source / sizeof help_source[0] == help_rows, "126 rows");

constexpr int length(const char* s) {
    int n = 0;
    while (s[n]) ++n;
    return n;
}

constexpr bool rows_fit() {
    for (const help_row& r : help_source)
        if (length(r.left) + r.rules + length(r.right) + r.trail > help_width) return false;
    return true;
}
static_assert(rows_fit(), "no help row is longer than the box is wide");

struct help_chars {
    char c[helptext_len];
};

constexpr help_chars build_help() {
    help_chars h{};
    int at = 0;
    for (const help_row& r : help_source) {
        const int end = at + help_width;
        for (const char* p = r.left; *p; ++p) h.c[at++] = *p;
        for (int k = 0; k < r.rules; ++k) h.c[at++] = r.rule;
        for (const char* p = r.right; *p; ++p) h.c[at++] = *p;
        for (int k = 0; k < r.trail; ++k) h.c[at++] = r.rule;
        while (at < end) h.c[at++] = ' ';
    }
    return h;
}

constexpr help_chars help_built = build_help();

} // namespace

const char* const helptext = help_built.c;

} // namespace shell

// The shell's fixed texts.
#include "shell/shell_texts.h"

namespace shell {

// The \n\r pairs move down and back to column 1 even where the terminal does not turn a line feed
// into both. In the last paragraph "from" ends exactly in column 80, so on an 80-column screen
// "which" begins the next row and needs no blank before it; changing an earlier word of that
// sentence moves this break.
const char helpmessage[] =
    "\nQOB  [filename] [-s] [-?]    - where    filename is path/file to load\n\r"
    "                                        -s enables piping\n\r"
    "                                        -? displays this screen\n\r\n\r"
    "QOB without parameters will load a scrollable menu of the current directory fromwhich "
    "a file may be selected.\n\r";
// sizeof counts the closing NUL, hence the minus 1. An edit that changes the text's length stops
// the build until the number is changed with it.
static_assert(sizeof helpmessage - 1 == 309, "the usage text keeps its length");

// err_exit passes this to early_end when the picker is left without a file. A message there means
// a failed run, so err_exit sets end_status back to 0 afterwards; a chosen file that cannot be
// opened goes through cannot_open instead.
const char open_failed[] = "\nCouldn't open file!\n\r";

// No length is asserted here, so lines can be added freely as long as each ends in \n\r. The
// defaults and the order of the variables are plain text: nothing in the build ties them to the
// code that reads the environment, so a change there has to be repeated here by hand.
const char long_help[] =
    "\n\r"
    "Options:\n\r"
    "  FILE          the file to view; a FIFO is shown as its data comes, a\n\r"
    "                compressed file (gzip, bzip2, xz, zstd) as its data\n\r"
    "  -s, -S        view the data piped into standard input, as it comes\n\r"
    "  --utf8        start in the UTF-8 text mode (it may stand anywhere)\n\r"
    "  --raw         show a compressed file's own bytes (it may stand anywhere)\n\r"
    "  -?            print the usage text above and end\n\r"
    "  --help        print this text and end\n\r"
    "  --version     print the program's name and version and end\n\r"
    "\n\r"
    "Environment:\n\r"
    "  QOB_CONFIG        the configuration file (the colours); else\n\r"
    "  XDG_CONFIG_HOME   (when absolute) $XDG_CONFIG_HOME/qob/qob.cfg; else\n\r"
    "  HOME              ~/.config/qob/qob.cfg\n\r"
    "  QOB_PRINTER       where printed blocks go: a file or device, or |command;\n\r"
    "                    set but empty: no printer; unset: lp or lpr\n\r"
    "  QOB_UTF8          anything but empty or 0: start in the UTF-8 text mode\n\r"
    "  QOB_NOMOUSE       set and not empty: the mouse is not used\n\r"
    "  QOB_READ_AHEAD    how much piped data is read ahead of the user: bytes,\n\r"
    "                    or with K, M or G after them (1G)\n\r"
    "  NO_COLOR          set and not empty: the screen is monochrome\n\r"
    "  TMPDIR            where piped data is held while it is viewed (/tmp)\n\r"
    "  TERM              the terminal's type\n\r"
    "  LC_ALL, LC_CTYPE, LANG   whether the terminal takes UTF-8\n\r"
    "\n\r"
    "The keys: F1 in the program. More in its manual: man qob\n\r";

// The items stand end to end with no separator, 20 characters each, the width options_command
// gives make_menu. Item n starts at 20 * (n - 1), so "Goto Byte", item 6, starts at 100. The order
// is tied to option_keys, where item n runs the key at n - 1; moving a line here without moving
// its key there makes the menu run another command. The three-character names f10 to f12 take one
// blank less before them.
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
// Only the total, 12 * 20 = 240, is checked. One item a character short and another a character
// long still pass, yet every item between them is shifted, so count each edited line by itself.
static_assert(sizeof option_menu - 1 == option_menu_len, "12 items of 20");

// Same layout as option_menu, with 28 characters an item. colors_command takes item n from
// colour_items[n - 1]: item 6, the text area's foreground, is entry 5, {text, false}. EXIT is item
// 14, the value of colors_exit, and has no entry in that table. A new colour therefore needs its
// line here, its entry there at the same place, a larger colors_exit and a larger item count in
// the make_menu call. Item 2 is also tested by number in that command.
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
// 14 * 28 = 392. The blanks after EXIT count too: they fill the last item to its full width.
static_assert(sizeof color_menu - 1 == color_menu_len, "14 items of 28");

namespace {

// One row of the help text: `left`, `rules` rule characters, `right`, then
// `trail` rule characters, blank-padded to the row's width.
struct help_row {
    // The one member without a default, so an empty row is written {""}. With plain {} this would
    // be a null pointer, which length and build_help would follow.
    const char* left;
    // In a frame this is the inner width: {"\xDA", 12, "\xBF"} makes 1 + 12 + 1 = 14 columns, as
    // wide as the FILES Menu row between its two bars. Under a heading it equals the heading's
    // length, such as 12 for COMMAND KEYS. Change the text and this number together.
    int rules = 0;
    // Empty rather than null by default, since it is read up to its NUL for every row.
    const char* right = "";
    // Used by the last row only, where 45 rules, the 11 characters of "End of Help" and 4 more
    // rules fill 60 columns.
    int trail = 0;
    // Serves both runs of rules in a row. As the last member it can be set only after the other
    // four are written out, as row 3 does.
    char rule = '\xC4'; // single line; 0xCD is the double one
};

// The line-drawing characters are single bytes of the PC character set, so one byte is one column
// and counting bytes gives the width. A hex escape takes in every hex digit that follows it: the
// blank after \xB3 is what ends the escape, and without it the F of FILES would become part of the
// number.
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
    {"U    - Switches the UTF-8 text mode on or off."},               // 31
    {""},                                                             // 32
    {"Menu Line Hot Keys"},                                           // 33
    {"", 18},                                                         // 34
    {"The top line of the screen is the menu line. Each name on"},    // 35
    {"it has a highlighted letter, its hot key: F for Files, D for"}, // 36
    {"Drive, O for Options, C for Colors, H for Help, E for Exit."},  // 37
    {"PgUp, PgDn, Home, End and the arrows are keys too. A mouse"},   // 38
    {"click on a name or a key on this line acts as that key."},      // 39
    {""},                                                             // 40
    {"Convenience Keys"},                                             // 41
    {"", 16},                                                         // 42
    {"The Space Bar pages down, as PgDn does. The right mouse"},      // 43
    {"button moves the cursor down one line, as Down does, and"},     // 44
    {"goes on while it is held down. The wheel scrolls a line."},     // 45
    {"Esc leaves any menu, prompt or box; at the page itself it"},    // 46
    {"ends the program."},                                            // 47
    {""},                                                             // 48
    {"Status Line"},                                                  // 49
    {"", 11},                                                         // 50
    {"The second line shows the name of the file, the byte and"},     // 51
    {"the line at the top of the page, the total number of lines"},   // 52
    {"and the length of the file in bytes."},                         // 53
    {""},                                                             // 54
    {"Mouse Usage"},                                                  // 55
    {"", 11},                                                         // 56
    {"Click a name on the menu line with the left button to open"},   // 57
    {"its menu or box, or a key name (PgUp, PgDn, Home, End) or an"}, // 58
    {"arrow to act as that key. Hold the button down on a key name"}, // 59
    {"or an arrow and the key repeats until you let go."},            // 60
    {""},                                                             // 61
    {"In a menu, click an item with the left button to choose it."},  // 62
    {"Blocks with an up or a down arrow on the top border of a"},     // 63
    {"menu or a box show that there is more above or below; click"},  // 64
    {"them to move a page at a time."},                               // 65
    {""},                                                             // 66
    {"A click outside a menu closes it without a choice. A click"},   // 67
    {"in a box such as this one, anywhere but on its arrow blocks,"}, // 68
    {"closes it. The wheel moves the bar of a menu, or the text of"}, // 69
    {"a box, up and down."},                                          // 70
    {""},                                                             // 71
    {"\xDA", 12, "\xBF"},                                             // 72
    {"\xB3 FILES Menu \xB3"},                                         // 73
    {"\xC0", 12, "\xD9"},                                             // 74
    {"Files lists the current directory, sorted by name, with"},      // 75
    {"the size, date and attributes of every file. The directories"}, // 76
    {"below it are listed too, and '..' comes first: it leads to"},   // 77
    {"the directory above."},                                         // 78
    {""},                                                             // 79
    {"Move the bar with the cursor keys, PgUp, PgDn, Home and End."}, // 80
    {"Press Enter, or click with the left button, to view the file"}, // 81
    {"under the bar or to enter the directory and list it. Esc"},     // 82
    {"leaves the list and keeps the file you were viewing."},         // 83
    {""},                                                             // 84
    {"Started without a file name, QOB opens this list first, so"},   // 85
    {"that a file can be chosen; leaving it there ends QOB."},        // 86
    {"The list can be scrolled as any menu can."},                    // 87
    {""},                                                             // 88
    {"\xDA", 12, "\xBF"},                                             // 89
    {"\xB3 DRIVE Menu \xB3"},                                         // 90
    {"\xC0", 12, "\xD9"},                                             // 91
    {"Drive lists the drives that were found when QOB was loaded."},  // 92
    {"Choose one with Enter or a click and the file list of that"},   // 93
    {"drive opens. A drive that is not ready shows the ERROR box;"},  // 94
    {"press a key, then choose another drive or leave with Esc."},    // 95
    {""},                                                             // 96
    {"\xDA", 14, "\xBF"},                                             // 97
    {"\xB3 OPTIONS Menu \xB3"},                                       // 98
    {"\xC0", 14, "\xD9"},                                             // 99
    {"Options offers the features of the function keys by name:"},    // 100
    {"help, the two searches and the repeated one, hex mode, going"}, // 101
    {"to a byte or a line, marking, unmarking, printing and"},        // 102
    {"writing a block, and 25 or 43/50 lines. Choose one with"},      // 103
    {"Enter or a click; the key shown beside it does the same."},     // 104
    {"Another key closes the menu and then acts as itself."},         // 105
    {""},                                                             // 106
    {"\xDA", 13, "\xBF"},                                             // 107
    {"\xB3 COLORS Menu \xB3"},                                        // 108
    {"\xC0", 13, "\xD9"},                                             // 109
    {"Colors sets the colour of every part of the screen: the menu"}, // 110
    {"line and its hot keys, the status line, the text area, the"},   // 111
    {"menu boxes, their borders and the bar on the chosen item."},    // 112
    {""},                                                             // 113
    {"Each line of the menu moves one colour on through the"},        // 114
    {"palette, a step each time it is chosen. If the text"},          // 115
    {"vanishes (the same colour in front and behind), choose the"},   // 116
    {"line again until it comes back."},                              // 117
    {""},                                                             // 118
    {"The colours are kept for the next time QOB runs. Choose"},      // 119
    {"EXIT, or press Esc, to leave the menu."},                       // 120
    {""},                                                             // 121
    {"\xDA", 6, "\xBF"},                                              // 122
    {"\xB3 HELP \xB3"},                                               // 123
    {"\xC0", 6, "\xD9"},                                              // 124
    {"The Help area is where you are now."},                          // 125
    {"For more information read the file QOB.DOC"},                   // 126
    {"", 45, "End of Help", 4},                                       // 127
};
// The division counts the table's rows. Adding or removing one means changing help_rows as well,
// since the built text is sized by a constant, not by this table.
static_assert(sizeof help_source / sizeof help_source[0] == help_rows, "127 rows");

// Used in place of strlen, which the standard does not make usable in constant expressions. An
// empty string gives 0, "End of Help" gives 11.
constexpr int length(const char* s) {
    int n = 0;
    while (s[n]) ++n;
    return n;
}

// Adds up the four parts in the way build_help writes them, so the two must change together. A
// shorter row is fine, as it is padded later; row 3 with its 60 rules is among the widest.
constexpr bool rows_fit() {
    for (const help_row& r : help_source)
        if (length(r.left) + r.rules + length(r.right) + r.trail > help_width) return false;
    return true;
}
// build_help relies on this. A longer row would leave its index past the row's end, the padding
// loop would do nothing, and all the rows after it would be shifted.
static_assert(rows_fit(), "no help row is longer than the box is wide");

// A function cannot return a plain array, so the array is wrapped in a struct that build_help can
// return by value.
struct help_chars {
    // No closing NUL is written by build_help, so readers must go by helptext_len, as
    // build_pop_ups does when it makes the help box.
    char c[helptext_len];
};

// Lays the rows end to end without separators, so row n starts at (n - 1) * help_width. At 60
// columns the FILES Menu row, number 73, starts at 72 * 60 = 4320.
constexpr help_chars build_help() {
    // The braces set the whole array to zero; before C++20 a constexpr function may not leave a
    // local variable uninitialised.
    help_chars h{};
    // Runs on through all the rows and is never set back, which is why each row must end exactly
    // on its boundary.
    int at = 0;
    for (const help_row& r : help_source) {
        // Fixed before anything of the row is written, as the four loops below move the index. The
        // frame row 72 writes 14 characters and the padding adds the other 46 of 60.
        const int end = at + help_width;
        for (const char* p = r.left; *p; ++p) h.c[at++] = *p;
        for (int k = 0; k < r.rules; ++k) h.c[at++] = r.rule;
        for (const char* p = r.right; *p; ++p) h.c[at++] = *p;
        // After the last row's four closing rules the index already equals the end, so no blank is
        // added.
        for (int k = 0; k < r.trail; ++k) h.c[at++] = r.rule;
        while (at < end) h.c[at++] = ' ';
    }
    return h;
}

// Being constexpr, the text is built during compilation, and a write outside the array would stop
// the build instead of damaging memory. It has static storage, so pointers into it stay valid for
// the whole run.
constexpr help_chars help_built = build_help();

} // namespace

// A pointer, not an array like the menu texts: sizeof gives the size of the pointer here, so the
// length has to come from helptext_len. Its initialiser is a constant address, so it is set before
// any code runs, whatever the order of initialisation among the program's files.
const char* const helptext = help_built.c;

} // namespace shell

// The shell's fixed texts: the usage text, the exit messages, and the texts
// of the pop-ups (menus and help) that the shell owns.
#pragma once

namespace shell {

// The usage text, with '-' as the switch character ('/' begins every absolute
// path here). Line ends are "\n\r".
extern const char helpmessage[];
extern const char open_failed[]; // "\nCouldn't open file!\n\r"
// What --help adds after the usage text: every option and every
// environment variable the program reads.
extern const char long_help[];

// The Options menu: 12 items of 20 characters, back to back.
constexpr int option_menu_len = 240;
extern const char option_menu[];

// The Colors menu: 14 items of 28 characters, back to back; the last is EXIT.
constexpr int color_menu_len = 392;
extern const char color_menu[];

// The help box's text, code page 437: 127 rows of 60 characters, back to
// back, no line ends.
constexpr int help_width = 60;
constexpr int help_rows = 127;
constexpr int helptext_len = help_width * help_rows;
extern const char* const helptext;

} // namespace shell

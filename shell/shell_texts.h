// The shell's fixed texts: the usage text, the exit messages, and the texts
// of the pop-ups (menus and help) that the shell owns.
#pragma once

namespace shell {

// The usage text, with '-' as the switch character ('/' begins every absolute
// path here). Line ends are "\n\r".
extern const char helpmessage[];
extern const char open_failed[]; // "\nCouldn't open file!\n\r"

} // namespace shell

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

} // namespace shell

// The character class table.
#include "platform/char_class.h"

namespace dos {

#include "platform/char_class_table.inc"

static_assert(char_class_block == 128, "class_of indexes blocks of 128 code points");

} // namespace dos

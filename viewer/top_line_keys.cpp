// The menu line's labels by mouse column, as the viewer draws the line:
// " Files Drive Options Colors Help Exit     PgUp PgDn Home End" and the two
// arrows at screen columns 62 and 64.
#include "viewer/top_line_keys.h"

namespace {

struct label {
    int first, last; // mouse columns
    unsigned key;
};

constexpr label labels[] = {
    {1, 5, 0x2100},   // Files
    {7, 11, 0x2000},  // Drive
    {13, 19, 0x1800}, // Options
    {21, 26, 0x2E00}, // Colors
    {28, 31, 0x2300}, // Help
    {33, 36, 0x1200}, // Exit
    {42, 45, 0x4900}, // PgUp
    {47, 50, 0x5100}, // PgDn
    {52, 55, 0x4700}, // Home
    {57, 59, 0x4F00}, // End
    {61, 61, 0x4800}, // up arrow
    {63, 63, 0x5000}, // down arrow
};

} // namespace

unsigned top_line_key(int mouse_column) {
    for (const label& l : labels)
        if (mouse_column >= l.first && mouse_column <= l.last) return l.key;
    return 0;
}

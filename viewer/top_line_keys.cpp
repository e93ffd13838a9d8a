// The menu line's labels by mouse column, as the viewer draws the line:
// " Files Drive Options Colors Help Exit     PgUp PgDn Home End" and the two
// arrows at screen columns 62 and 64.
#include "viewer/top_line_keys.h"

#include "platform/keycodes.h"

namespace {

struct label {
    int first, last; // mouse columns
    unsigned key;
};

constexpr label labels[] = {
    {1, 5, dos::S_F},      // Files
    {7, 11, dos::S_D},     // Drive
    {13, 19, dos::S_O},    // Options
    {21, 26, dos::S_C},    // Colors
    {28, 31, dos::S_H},    // Help
    {33, 36, dos::S_E},    // Exit
    {42, 45, dos::S_PGUP}, // PgUp
    {47, 50, dos::S_PGDN}, // PgDn
    {52, 55, dos::S_HOME}, // Home
    {57, 59, dos::S_END},  // End
    {61, 61, dos::S_UP},   // up arrow
    {63, 63, dos::S_DOWN}, // down arrow
};

} // namespace

unsigned top_line_key(int mouse_column) {
    for (const label& l : labels)
        if (mouse_column >= l.first && mouse_column <= l.last) return l.key;
    return 0;
}

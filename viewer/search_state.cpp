// The search's remembered text.
#include "viewer/search_state.h"

#include <cstdio>
#include <cstring>

namespace viewer {

void search_state::set_text(const char* text) {
    std::snprintf(last_text, sizeof last_text, "%s", text);
    // Measured on the cut copy, so a 200-byte text gives 127.
    text_length = static_cast<int>(std::strlen(last_text));
}

// Leaves case_ignored as it was; set_any_case changes that.
void search_state::start(const char* text, int64_t from) {
    next_from = from;
    set_text(text);
}

} // namespace viewer

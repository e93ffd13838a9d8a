// What the search remembers between commands: the last text looked for, its
// case, where again goes on, and the find the page shows.
#pragma once

#include <cstdint>

namespace viewer {

// One search: a new one looks for `text` from the page's first byte, again
// looks for the last text after the last find. Again keeps the last case.
struct search_request {
    const char* text;
    bool any_case;
    bool again;
};

class search_state {
  public:
    static constexpr int text_bytes = 128;

    search_state() { last_text[0] = 0; }

    const char* text() const { return last_text; }
    int length() const { return text_length; }
    bool any_case() const { return case_ignored; }
    // An offset: again looks from byte from() + 1 on.
    int64_t from() const { return next_from; }
    void set_from(int64_t offset) { next_from = offset; }
    void set_any_case(bool on) { case_ignored = on; }
    // A new search's text (cut to text_bytes - 1 bytes), to be looked for
    // from offset `from` on.
    void start(const char* text, int64_t from);
    // The text as the probe or a search sets it, its length counted anew.
    void set_text(const char* text);

    // The find the next pages show: `length` bytes from the page's first
    // byte on, lit until hide_find.
    void show_find(int length) {
        showing = true;
        text_length = length;
    }
    void hide_find() { showing = false; }
    bool find_shown() const { return showing; }

  private:
    char last_text[text_bytes];
    int text_length = 0;
    int64_t next_from = 0;
    bool case_ignored = false;
    bool showing = false;
};

} // namespace viewer

// The text of a prompt's field while it is typed: whole characters, each
// with its bytes and the cells it shows in, and the cursor between them.
// Bytes from 0x80 up arrive one key at a time and are gathered into the
// UTF-8 characters they make; a byte that makes none is a character of its
// own, shown as its code page 437 character. The field's length counts
// cells, so a wide character takes two places of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"

namespace viewer {

class prompt_field {
  public:
    // What became of what was typed.
    enum class result {
        taken,   // in the field
        pending, // the first bytes of a character: its next byte is awaited
        filled,  // in the field, which it filled (inserting, that beeps)
        full,    // refused, silently: the cursor is at the end of a full field
        refused, // refused with a beep: it does not fit, or joins nothing
    };

    prompt_field(int max_cells, int max_bytes);

    // The text to start from (the name entered last): the characters that fit.
    void set(const std::string& text);
    // A typed character byte: printable ASCII, or a byte from 0x80 up. A
    // zero-width character (a combining mark) joins the character before the
    // cursor.
    result type(uint8_t b, bool insert);
    // The bytes of a character begun but cut short by another key, each as a
    // character of its own; `taken` when there were none.
    result flush(bool insert);

    // The editing keys, by whole characters.
    void home() { cursor_ = 0; }
    void end() { cursor_ = chars_.size(); }
    void left();
    void right();
    void del();       // the character at the cursor
    void backspace(); // the character before the cursor

    int cells() const;
    int cursor_cells() const;
    size_t count() const { return chars_.size(); }
    size_t cursor() const { return cursor_; }
    std::string text() const;
    // The field's cells() cells, in `attr`.
    std::vector<dos::text_cell> shown(uint8_t attr) const;

  private:
    struct character {
        std::string bytes;
        std::vector<dos::text_cell> look; // its cells, with the marks that join it
    };
    static character make(const std::string& bytes);
    result put(const character& c, bool insert);
    result put_bytes(const std::string& bytes, bool insert);
    size_t byte_count() const;

    std::vector<character> chars_;
    size_t cursor_ = 0;
    std::string pending_; // bytes of a character not yet whole
    int max_cells_;
    int max_bytes_;
};

} // namespace viewer

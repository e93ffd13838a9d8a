// A menu text cut into items of a fixed width: where each item starts, and
// the cells that show it.
#pragma once

#include <vector>

#include "platform/screen.h"

namespace widgets {

// An item is the next `width` characters. A line feed ends an item early and
// belongs to it; a carriage return is neither shown nor counted; characters
// left after the last full item make one more, shorter item. A CR and an LF
// right after a full item belong to it, so that a text whose full-width lines
// end in line breaks has no empty items between them. Painting shows each
// item of the table, so item numbers and rows always agree.
class item_table {
  public:
    // The text is the caller's and must outlive the table.
    void build(const unsigned char* text, int length, int width);
    bool built() const { return !start.empty(); }
    int count() const { return built() ? static_cast<int>(start.size()) - 1 : 0; }
    // Offset in the text of item k's first character (k = count() is the end).
    int offset(int k) const { return start[static_cast<size_t>(k)]; }
    // Fills `width` cells with item k (blanks where it has no character, and
    // for k outside the table), every cell in `attr`.
    void fill(int k, int width, int attr, dos::cell* out) const;

  private:
    const unsigned char* text = nullptr;
    std::vector<int> start; // count() + 1 entries, entry 0 is 0
};

} // namespace widgets

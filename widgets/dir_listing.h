// The entries of one directory: the 46-character line shown for each, its
// exact name and kind, in the order the directory menu lists them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/directory.h"

namespace widgets {

constexpr int entry_width = 46;
constexpr int name_field = 12;
// Stands in the last place of a name field too short for its name.
constexpr unsigned char cut_mark = 0xAF;

// The line of one search record: name field (files in lower case), size or
// <DIR>, date, time on a 12-hour clock, attribute letters. `out` gets 46
// characters, not terminated.
void format_dirlist(const dos::ffblk& rec, char* out);
// The line above the entries: the path at position 2, or, when longer than
// `room` characters (42: positions 2 to 43; less in a narrow window), its
// root, five dots, '/', a blank and its last component.
constexpr int path_room = 42;
void format_path_line(const std::string& path, char* out, int room = path_room);

// The path line in the UTF-8 text mode: names as their characters (wcwidth
// cells), cut at a whole character, laid out as above.
void path_cells(const std::string& path, uint8_t attr, dos::text_cell* out /* 46 */,
                int room = path_room);

// How many of an entry's 46 columns a picker `width` columns wide inside
// shows: its fields that fit whole (name, size, date, time, attributes), so
// that a narrow window drops the last ones rather than cut one.
int entry_columns_shown(int width);

class dir_listing {
  public:
    // Formats and keeps one record; the entry named "." is left out (the
    // menu lists "..", and every other name, hidden ones included).
    void add(const dos::ffblk& rec);
    // Adds every entry of the current directory, as the system reports them.
    // going_on, when given, is told how many entries have been read, every
    // so often (a folder of 100,000 entries takes a while); false from it
    // stops the reading: read_current then returns false.
    bool read_current(const std::function<bool(int entries)>& going_on = nullptr);
    // Stable order by the name field as shown, each character a signed byte,
    // so that directories (upper case) come before files (lower case).
    void sortmenu();

    int count() const { return static_cast<int>(names.size()); }
    const char* entry(int i) const { return text.data() + static_cast<size_t>(i) * entry_width; }
    const std::string& name(int i) const { return names[static_cast<size_t>(i)]; }
    bool is_directory(int i) const {
        return (attribs[static_cast<size_t>(i)] & dos::FA_DIREC) != 0;
    }
    // Entry i's line in the UTF-8 text mode: the name field shows the
    // name's characters (files with A-Z in lower case), the rest as entry(i).
    void cells_of(int i, uint8_t attr, dos::text_cell* out /* 46 */) const;

  private:
    std::vector<char> text; // count() lines of entry_width characters
    std::vector<std::string> names;
    std::vector<unsigned char> attribs;
};

} // namespace widgets

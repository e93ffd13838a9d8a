// What the viewer tests need: files to view, a viewer on them, a look at the
// viewer's members, and a plain reading of the display-line rule.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/files.h"
#include "viewer/showstrm.h"

// The viewer's state for tests (a friend of showstrm): read through getters,
// set only through the setters below, each of which leaves a state a command
// could leave, so that regrouping the members touches this file alone.
struct showstrm_probe {
    showstrm& v;
    int64_t pos() const { return v.place.pos; }
    int64_t top_pos() const { return v.place.top_pos; }
    int64_t line() const { return v.place.line; }
    int64_t block() const { return v.window.block(); }
    int64_t offset() const { return v.window.offset(); }
    int64_t mark_start() const { return v.mark.first(); }
    int64_t mark_end() const { return v.mark.last(); }
    bool block_marked() const { return v.mark.marked(); }
    int search_len() const { return v.search.length(); }
    const char* search_text() const { return v.search.text(); }
    int64_t search_from() const { return v.search.from(); }
    bool found_shown() const { return v.search.find_shown(); }
    int status() const { return v.status; }
    const char* last_file_name() const { return v.entries.last_file_name(); }
    unsigned view_flags() const { return v.view_flags; }
    unsigned ui_flags() const { return v.ui_flags; }
    int64_t block_count() const { return v.run.blocks; }
    int64_t tail_size() const { return v.tail_size; }
    int text_rows() const { return v.geo.text_rows; }
    int wrap() const { return v.geo.wrap; }
    int mark_attr() const { return v.colours.mark; }
    int key_attr() const { return v.colours.key; }
    int64_t row_start(int r) const { return v.place.row_start(r); }
    int64_t index_line(int64_t b) const { return v.run.lines.line(b); }
    int index_column(int64_t b) const { return v.run.lines.column(b); }
    // The window holds the bytes the window's place says it does.
    bool window_matches(const std::string& file) const;

    // The page's first byte and the window's place at `byte`, line and
    // column those of that byte, as go-to-byte leaves them; nothing drawn.
    void go_to_byte(int64_t byte) {
        v.place.pos = v.place.top_pos = byte;
        v.start_at_byte();
    }
    // Bytes first .. last marked, as a finished marking leaves them.
    void mark_block(int64_t first, int64_t last) { v.mark.set(first, last); }
    // The text of the last search (again goes on from byte from + 1).
    void set_search(const char* text, int64_t from) { v.search.start(text, from); }
    // The next pages show `len` bytes from byte `first` as a search's find;
    // hide_found ends it.
    void show_found(int64_t first, int len) {
        v.search.show_find(len);
        v.place.top_pos = first;
    }
    void hide_found() { v.search.hide_find(); }
    void set_last_file_name(const char* name) { v.entries.set_last_file_name(name); }
    void clear_status() { v.status = 0; }
    // The status line's numbers as the next show_bbanner finds them.
    void set_byte_text(const char* text) { v.banner.set(viewer::banner::byte, text); }
    void set_length_text(const char* text) { v.banner.set(viewer::banner::length, text); }
    void showpage() { v.showpage(); }
    // The line index holds no more than `most` entries from now on, as if
    // the memory for more could not be had.
    void cap_index(int64_t most) { v.run.lines.cap(most); }
};

// A file in a private temporary directory, removed with the object.
class temp_file {
  public:
    explicit temp_file(const std::string& bytes, const std::string& name = "view.txt");
    ~temp_file();
    const std::string& path() const { return path_; }
    void replace(const std::string& bytes) const; // new content, same file
    void append(const std::string& bytes) const;

  private:
    std::string dir_, path_;
};

// A temporary file open for reading through the platform.
struct opened {
    temp_file file;
    int handle = -1;
    explicit opened(const std::string& bytes) : file(bytes) {
        if (dos::_dos_open(file.path().c_str(), dos::O_READ, &handle) != 0) std::abort();
    }
    ~opened() { dos::close(handle); }
};

// A viewer as the shell builds it (colour defaults, 25 rows) on a file.
struct viewed {
    temp_file file;
    int handle = -1;
    std::unique_ptr<showstrm> v;
    explicit viewed(const std::string& bytes, const std::string& name = "view.txt", int mode = 3);
    ~viewed();
    showstrm_probe probe() { return showstrm_probe{*v}; }
};

// Colour defaults of the shell for a start mode.
std::unique_ptr<showstrm> make_viewer(int mode);

// The display-line rule written out plainly: the file's display lines as the
// byte ranges [first, end) of each.
struct display_line {
    size_t first, end; // end excludes the LF that ended the line
};
std::vector<display_line> reference_lines(const std::string& bytes, int width = 80);
// The 80 characters of the row that shows a display line.
std::string reference_row(const std::string& bytes, const display_line& l);
// Line and column after every 2048-byte block: entries 0 .. block count.
struct rule_state {
    int64_t line;
    int column;
};
std::vector<rule_state> reference_index(const std::string& bytes, int width = 80);

inline bool showstrm_probe::window_matches(const std::string& file) const {
    const viewer::file_window& w = v.window;
    const int64_t start = viewer::file_window::byte_at(w.block(), 0) - 1;
    for (unsigned i = 0; i < w.count(); ++i)
        if (start + i >= static_cast<int64_t>(file.size()) ||
            w.data()[i] != static_cast<uint8_t>(file[start + i]))
            return false;
    return v.place.pos == w.byte();
}

namespace test_files {
inline void write_fd(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) std::abort();
        done += static_cast<size_t>(n);
    }
}
inline void write_all(const std::string& path, const std::string& bytes, int flags) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | flags, 0644);
    if (fd < 0) std::abort();
    write_fd(fd, bytes);
    ::close(fd);
}
} // namespace test_files

inline temp_file::temp_file(const std::string& bytes, const std::string& name) {
    char tmpl[] = "/tmp/qob_test_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    dir_ = tmpl;
    path_ = dir_ + "/" + name;
    replace(bytes);
}

inline temp_file::~temp_file() {
    ::unlink(path_.c_str());
    ::rmdir(dir_.c_str());
}

inline void temp_file::replace(const std::string& bytes) const {
    test_files::write_all(path_, bytes, O_TRUNC);
}
inline void temp_file::append(const std::string& bytes) const {
    test_files::write_all(path_, bytes, O_APPEND);
}

inline std::unique_ptr<showstrm> make_viewer(int mode) {
    bool colour = mode == 3 || mode == 64;
    return std::make_unique<showstrm>(colour ? 0x3E : 0x07, colour ? 0x3F : 0x70, 0x07,
                                      colour ? 0x3E : 0x70, colour ? 0x04 : 0x0F,
                                      static_cast<unsigned char>(mode), 25, 25, 80);
}

inline viewed::viewed(const std::string& bytes, const std::string& name, int mode)
    : file(bytes, name), v(make_viewer(mode)) {
    if (dos::_dos_open(file.path().c_str(), dos::O_READ, &handle) != 0) std::abort();
    v->open(file.path().c_str(), handle);
}

inline viewed::~viewed() {
    v.reset();
    if (handle >= 0) dos::close(handle);
}

inline std::vector<display_line> reference_lines(const std::string& bytes, int width) {
    std::vector<display_line> lines;
    display_line cur{0, 0};
    int column = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b == '\n') {
            cur.end = i;
            lines.push_back(cur);
            cur = {i + 1, 0};
            column = 0;
            continue;
        }
        if (b == '\r') continue;
        column = b == '\t' ? (column / 8 + 1) * 8 : column + 1;
        if (column >= width) {
            cur.end = i + 1;
            lines.push_back(cur);
            cur = {i + 1, 0};
            column = 0;
        }
    }
    cur.end = bytes.size();
    lines.push_back(cur);
    return lines;
}

inline std::string reference_row(const std::string& bytes, const display_line& l) {
    std::string row;
    for (size_t i = l.first; i < l.end; ++i) {
        char b = bytes[i];
        if (b == '\r') continue;
        if (b == '\t')
            row.append(8 - row.size() % 8, ' ');
        else
            row += b;
    }
    row.resize(80, ' ');
    return row;
}

inline std::vector<rule_state> reference_index(const std::string& bytes, int width) {
    std::vector<rule_state> index{{1, 0}};
    rule_state s{1, 0};
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b == '\n') {
            ++s.line;
            s.column = 0;
        } else if (b != '\r') {
            s.column = b == '\t' ? (s.column / 8 + 1) * 8 : s.column + 1;
            if (s.column >= width) {
                ++s.line;
                s.column = 0;
            }
        }
        if ((i + 1) % 2048 == 0 || i + 1 == bytes.size()) index.push_back(s);
    }
    return index;
}

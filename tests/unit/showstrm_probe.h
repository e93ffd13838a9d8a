// What the viewer tests need: files to view, a viewer on them, a look at the
// viewer's members, and a plain reading of the display-line rule.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/files.h"
#include "viewer/showstrm.h"

// The viewer's members, for tests (a friend of showstrm).
struct showstrm_probe {
    showstrm& v;
    int64_t& pos() { return v.pos; }
    int64_t& top_pos() { return v.top_pos; }
    int64_t& line() { return v.line; }
    int64_t block() const { return v.window.block(); }
    int64_t offset() const { return v.window.offset(); }
    int64_t& mark_start() { return v.mark_start; }
    int64_t& mark_end() { return v.mark_end; }
    int& search_len() { return v.search_len; }
    char* search_text() { return v.search_text; }
    int64_t& search_from() { return v.search_from; }
    int& status() { return v.status; }
    char* last_file_name() { return v.last_file_name; }
    unsigned& view_flags() { return v.view_flags; }
    unsigned& ui_flags() { return v.ui_flags; }
    unsigned buf_count() const { return v.window.count(); }
    int64_t block_count() const { return v.block_count; }
    int64_t tail_size() const { return v.tail_size; }
    int text_rows() const { return v.text_rows; }
    int mark_attr() const { return v.mark_attr; }
    int key_attr() const { return v.key_attr; }
    int64_t row_start(int r) const { return v.row_starts[r]; }
    int64_t index_line(int64_t b) const { return v.line_index.line(b); }
    int index_column(int64_t b) const { return v.line_index.column(b); }
    char* byte_text() { return v.byte_text; }
    char* length_text() { return v.length_text; }
    void showpage() { v.showpage(); }
    void start_at_byte() { v.start_at_byte(); }
    // The window holds the bytes the position members say it does.
    bool window_matches(const std::string& file) const;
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
std::vector<display_line> reference_lines(const std::string& bytes);
// The 80 characters of the row that shows a display line.
std::string reference_row(const std::string& bytes, const display_line& l);
// Line and column after every 2048-byte block: entries 0 .. block count.
struct rule_state {
    int64_t line;
    int column;
};
std::vector<rule_state> reference_index(const std::string& bytes);

inline bool showstrm_probe::window_matches(const std::string& file) const {
    const viewer::file_window& w = v.window;
    const int64_t start = viewer::file_window::byte_at(w.block(), 0) - 1;
    for (unsigned i = 0; i < w.count(); ++i)
        if (start + i >= static_cast<int64_t>(file.size()) ||
            w.data()[i] != static_cast<uint8_t>(file[start + i]))
            return false;
    return v.pos == w.byte();
}

namespace test_files {
inline void write_all(const std::string& path, const std::string& bytes, int flags) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | flags, 0644);
    if (fd < 0) std::abort();
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) std::abort();
        done += static_cast<size_t>(n);
    }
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

inline std::vector<display_line> reference_lines(const std::string& bytes) {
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
        if (column >= 80) {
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

inline std::vector<rule_state> reference_index(const std::string& bytes) {
    std::vector<rule_state> index{{1, 0}};
    rule_state s{1, 0};
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b == '\n') {
            ++s.line;
            s.column = 0;
        } else if (b != '\r') {
            s.column = b == '\t' ? (s.column / 8 + 1) * 8 : s.column + 1;
            if (s.column >= 80) {
                ++s.line;
                s.column = 0;
            }
        }
        if ((i + 1) % 2048 == 0 || i + 1 == bytes.size()) index.push_back(s);
    }
    return index;
}

// Formatting directory records into menu lines, and their sort order.
#include "widgets/dir_listing.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "platform/cell_line.h"
#include "platform/cp437.h"

namespace widgets {

namespace {

// Two digits of v at out[0..1]: a leading `pad` when v < 10.
void put2(char* out, int v, char pad) {
    // The modulo keeps the tens to one digit, so v = 7 with a blank pad gives " 7" and v = 25
    // gives "25".
    out[0] = v >= 10 ? static_cast<char>('0' + v / 10 % 10) : pad;
    out[1] = static_cast<char>('0' + v % 10);
}

// The size field holds 11 characters. Sizes of 100 GB and more, which a
// 64-bit file can have, are shown in K, M, G, T or P (of 1024) so that they
// never run into the date.
void put_size(char* out, int64_t size) {
    static const char units[] = "KMGTP";
    char digits[24];
    int n = std::snprintf(digits, sizeof digits, "%" PRId64, size);
    // The suffix counts towards the 11 characters, and each division drops the remainder:
    // 123456789012 has 12 digits and becomes "120563270K". Even the largest int64_t fits by the
    // third step, as "8589934591G".
    for (int u = 0; n > 11 && u < 5; ++u) {
        size /= 1024;
        n = std::snprintf(digits, sizeof digits, "%" PRId64 "%c", size, units[u]);
    }
    // Only the n characters are copied, without the terminator, so the blanks already in the line
    // fill the rest of the field. Eleven characters from column 13 end at column 23, right before
    // the month.
    std::memcpy(out, digits, static_cast<size_t>(std::min(n, 11)));
}

} // namespace

void format_dirlist(const dos::ffblk& rec, char* out) {
    std::memset(out, ' ', entry_width);
    bool dir = (rec.ff_attrib & dos::FA_DIREC) != 0;
    // A UTF-8 name shows its characters, not the bytes that encode them.
    const std::string name = dos::name_to_cp437(rec.ff_name);
    size_t len = name.size();
    // A name of exactly 12 characters is shown whole; one of 13 keeps its first 11 and gets the
    // mark in the twelfth place.
    size_t shown = len <= name_field ? len : name_field - 1;
    for (size_t i = 0; i < shown; ++i) {
        char c = name[i];
        // sortmenu compares these bytes, so changing the case rule here also changes the order of
        // the menu.
        out[i] = !dir && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (len > name_field) out[name_field - 1] = static_cast<char>(cut_mark);
    if (dir)
        std::memcpy(out + 13, "<DIR>", 5);
    else
        put_size(out + 13, rec.ff_fsize);

    unsigned date = rec.ff_fdate, time = rec.ff_ftime;
    // The date packs the day in bits 0 to 4, the month in bits 5 to 8 and the years since 1980
    // above them: 0x5A67 gives " 3-07-25".
    put2(out + 24, (date >> 5) & 0x0F, ' ');
    out[26] = '-';
    put2(out + 27, date & 0x1F, '0');
    out[29] = '-';
    put2(out + 30, static_cast<int>((1980 + (date >> 9)) % 100), '0');
    int hour = static_cast<int>(time >> 11);
    put2(out + 34, hour > 12 ? hour - 12 : hour, ' ');
    out[36] = ':';
    put2(out + 37, (time >> 5) & 0x3F, '0');
    out[39] = hour > 12 ? 'p' : 'a';
    // Each letter has its own column, so a missing attribute leaves a blank and the others do not
    // shift.
    if (rec.ff_attrib & dos::FA_RDONLY) out[41] = 'R';
    if (rec.ff_attrib & dos::FA_HIDDEN) out[42] = 'H';
    if (rec.ff_attrib & dos::FA_SYSTEM) out[43] = 'S';
    if (rec.ff_attrib & dos::FA_ARCH) out[44] = 'A';
}

int entry_columns_shown(int width) {
    // Where each field ends, the blank after it included.
    for (int end : {entry_width, 45, 40, 32, 24, 12})
        if (end <= width) return end;
    return std::max(width, 0);
}

void format_path_line(const std::string& system_path, char* out, int room_cols) {
    std::memset(out, ' ', entry_width);
    const std::string path = dos::name_to_cp437(system_path.c_str());
    // The lower bound of 12 leaves at least 4 characters after the 8 of the lead, so the unsigned
    // subtractions below cannot wrap. The upper bound keeps the text inside the 46 characters of
    // `out`.
    const size_t room = static_cast<size_t>(std::clamp(room_cols, 12, path_room));
    if (path.size() <= room) {
        std::memcpy(out + 2, path.data(), path.size());
        return;
    }
    std::memcpy(out + 2, "/...../ ", 8);
    size_t slash = path.rfind('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t last_room = room - 8;
    if (last.size() <= last_room) {
        std::memcpy(out + 10, last.data(), last.size());
    } else {
        std::memcpy(out + 10, last.data(), last_room - 1);
        out[10 + last_room - 1] = static_cast<char>(cut_mark);
    }
}

namespace {

// `cells` at out[0 .. room): cut to room - 1 cells and the cut mark when
// longer, blank-padded to `room`.
void put_cells(std::vector<dos::text_cell> cells, int room, uint8_t attr, dos::text_cell* out) {
    if (static_cast<int>(cells.size()) > room) {
        cells = dos::cut_cells(cells, room - 1, false);
        cells.push_back(dos::text_cell::of_byte(cut_mark, attr));
    }
    // The mark follows the last cell kept, and blanks fill whatever is left, so all `room` cells
    // are overwritten whatever they held before.
    for (int k = 0; k < room; ++k) {
        out[k] = k < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(k)]
                                                    : dos::text_cell::of_byte(' ', attr);
        out[k].attr = attr;
    }
}

} // namespace

void path_cells(const std::string& path, uint8_t attr, dos::text_cell* out, int room_cols) {
    for (int k = 0; k < entry_width; ++k) out[k] = dos::text_cell::of_byte(' ', attr);
    const std::vector<dos::text_cell> cells = dos::utf8_cells(path, attr);
    const int room = std::clamp(room_cols, 12, path_room);
    // The limit counts screen cells here, not the bytes of the UTF-8 path.
    if (static_cast<int>(cells.size()) <= room) {
        put_cells(cells, room, attr, out + 2);
        return;
    }
    const char lead[] = "/...../ ";
    for (int k = 0; k < 8; ++k) out[2 + k] = dos::text_cell::of_byte(lead[k], attr);
    const size_t slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    put_cells(dos::utf8_cells(last, attr), room - 8, attr, out + 10);
}

void dir_listing::cells_of(int i, uint8_t attr, dos::text_cell* out) const {
    const char* line = entry(i);
    for (int k = 0; k < entry_width; ++k)
        out[k] = dos::text_cell::of_byte(static_cast<uint8_t>(line[k]), attr);
    std::string shown = name(i);
    if (!is_directory(i))
        for (char& c : shown)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    put_cells(dos::utf8_cells(shown, attr), name_field, attr, out);
}

void dir_listing::add(const dos::ffblk& rec) {
    if (std::strcmp(rec.ff_name, ".") == 0) return;
    size_t at = text.size();
    text.resize(at + entry_width);
    // The pointer is taken after the resize, which may move the buffer. Text, names and attribs
    // each grow by one entry per record, so one index serves all three.
    format_dirlist(rec, text.data() + at);
    names.emplace_back(rec.ff_name, strnlen(rec.ff_name, sizeof rec.ff_name));
    attribs.push_back(rec.ff_attrib);
}

bool dir_listing::read_current(const std::function<bool(int entries)>& going_on) {
    constexpr int tell_every = 64;
    dos::ffblk rec;
    // A first search that finds nothing counts as a finished reading, not a stopped one.
    if (dos::findfirst("*.*", &rec, 0x3F) != 0) return true;
    int read = 0;
    do {
        add(rec);
        // `read` counts records, "." among them, while going_on receives the entries kept. A
        // directory of fewer than 64 records never calls it, and entries added before a stop
        // remain.
        if (going_on && ++read % tell_every == 0 && !going_on(count())) return false;
    } while (dos::findnext(&rec) == 0);
    return true;
}

void dir_listing::sortmenu() {
    std::vector<int> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    // Each character counts as a signed byte: 0x80 to 0xFF before all others.
    auto less = [this](int a, int b) {
        const char* ka = entry(a);
        const char* kb = entry(b);
        // Names that differ only past the cut compare equal: "longfilename1" and "longfilename2"
        // both show "longfilenam" and the mark, and the stable sort leaves them in the order they
        // were added.
        for (int i = 0; i < name_field; ++i) {
            int ca = static_cast<signed char>(ka[i]), cb = static_cast<signed char>(kb[i]);
            if (ca != cb) return ca < cb;
        }
        return false;
    };
    std::stable_sort(order.begin(), order.end(), less);
    std::vector<char> sorted_text(text.size());
    std::vector<std::string> sorted_names(names.size());
    std::vector<unsigned char> sorted_attribs(attribs.size());
    for (size_t k = 0; k < order.size(); ++k) {
        size_t from = static_cast<size_t>(order[k]);
        std::memcpy(sorted_text.data() + k * entry_width, entry(order[k]), entry_width);
        sorted_names[k] = std::move(names[from]);
        sorted_attribs[k] = attribs[from];
    }
    // The swaps wait until the loop is done, because entry() reads the old text throughout it.
    text.swap(sorted_text);
    names.swap(sorted_names);
    attribs.swap(sorted_attribs);
}

} // namespace widgets

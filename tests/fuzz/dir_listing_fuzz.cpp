// Any names (any bytes a file name may hold, up to 255 of them), sizes,
// dates, times and attributes: each menu line keeps every field in its own
// columns, shows the name as its characters (by a plain decoding of its
// own, cut with a mark when too long), and holds no byte that reaches the
// terminal as a control character; the sort is stable by the signed name
// field and keeps each name with its line;
// the menu draws those lines, returns the exact name of the one chosen, and
// puts the screen back.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "tests/unit/utf8_reference.h"
#include "widgets/dir_listing.h"
#include "widgets/dirmenu.h"

namespace {

using widgets::entry_width;
using widgets::name_field;

[[noreturn]] void fail(const std::string& what, const char* line = nullptr) {
    std::fprintf(stderr, "dir listing: %s\n", what.c_str());
    if (line) std::fprintf(stderr, "[%.*s]\n", entry_width, line);
    std::abort();
}

struct record {
    std::string name;
    unsigned char attrib;
    uint16_t date, time;
    int64_t size;
};

void fill(dos::ffblk& f, const record& r) {
    std::memset(f.ff_name, 0, sizeof f.ff_name);
    std::memcpy(f.ff_name, r.name.data(), r.name.size());
    f.ff_attrib = r.attrib;
    f.ff_fdate = r.date;
    f.ff_ftime = r.time;
    f.ff_fsize = r.size;
}

bool digit_or_blank(char c) {
    return c == ' ' || (c >= '0' && c <= '9');
}
bool digit(char c) {
    return c >= '0' && c <= '9';
}

// A cell the terminal is sent: as Unicode, or as ASCII where it has none.
void check_shown(const char* line, int width) {
    for (int i = 0; i < width; ++i) {
        const auto b = static_cast<uint8_t>(line[i]);
        const char32_t u = dos::cp437_to_unicode(b);
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) fail("a control character on the screen", line);
        const char a = dos::cp437_to_ascii(b);
        if (a < 0x20 || a > 0x7E) fail("a control character on an ASCII screen", line);
    }
}

// The PC's byte for a character, from the table of what each byte shows
// (the first byte that shows it; printable ASCII as itself), then the
// look-alikes other systems type for a PC character; -1 for none.
int pc_byte(char32_t u) {
    if (u >= 0x20 && u < 0x7F) return static_cast<int>(u);
    for (int b = 1; b < 256; ++b)
        if (dos::cp437_to_unicode(static_cast<uint8_t>(b)) == u) return b;
    const struct {
        char32_t u;
        int b;
    } look_alikes[] = {{0x03B2, 0xE1}, {0x03BC, 0xE6}, {0x2126, 0xEA},
                       {0x2208, 0xEE}, {0x2205, 0xED}, {0x03D5, 0xED}};
    for (const auto& a : look_alikes)
        if (a.u == u) return a.b;
    return -1;
}

// A name as the PC's characters, written out plainly: each well-formed UTF-8
// sequence (the reference decoder of the tests) its PC byte or '?', every
// other byte as it is.
std::string pc_name(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size();) {
        const size_t len = utf8_reference::sequence_at(name, i);
        if (len == 0) {
            out += name[i++];
            continue;
        }
        const int b = pc_byte(utf8_reference::code_point(name, i, len));
        out += b > 0 ? static_cast<char>(b) : '?';
        i += len;
    }
    return out;
}

void check_line(const record& r, const char* line) {
    const bool dir = r.attrib & dos::FA_DIREC;
    // The name field: the name's characters, files in lower case, cut with
    // the mark in its last place when longer than the field.
    std::string name = pc_name(r.name);
    if (!dir)
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (name.size() > name_field) {
        name.resize(name_field - 1);
        name += static_cast<char>(widgets::cut_mark);
    }
    name.resize(name_field, ' ');
    if (std::memcmp(line, name.data(), name_field) != 0) fail("the name field", line);
    if (line[12] != ' ') fail("the name runs into the size", line);

    // The size field: <DIR>, or the size in digits with a unit of 1024
    // when it needs one, then blanks.
    std::string size(line + 13, 11);
    if (dir) {
        if (size != "<DIR>      ") fail("the directory mark", line);
    } else {
        const std::string number = size.substr(0, size.find_first_not_of("0123456789"));
        if (number.empty()) fail("a size without digits", line);
        size_t rest = number.size();
        int64_t value = r.size;
        if (rest < size.size() && size[rest] != ' ') {
            static const char units[] = "KMGTP";
            const char* unit = std::strchr(units, size[rest]);
            if (!unit || !*unit) fail("a size unit that is none", line);
            for (const char* u = units; u <= unit; ++u) value /= 1024;
            ++rest;
        } else if (std::to_string(r.size).size() > 11) {
            fail("a size too long for its field without a unit", line);
        }
        if (number != std::to_string(value)) fail("the size is not the file's", line);
        if (size.find_first_not_of(' ', rest) != std::string::npos)
            fail("the size runs into the date", line);
    }
    // Date, time and attribute letters in their own columns.
    const char* l = line;
    if (!digit_or_blank(l[24]) || !digit(l[25]) || l[26] != '-' || !digit(l[27]) || !digit(l[28]) ||
        l[29] != '-' || !digit(l[30]) || !digit(l[31]))
        fail("the date", line);
    if (l[32] != ' ' || l[33] != ' ' || !digit_or_blank(l[34]) || !digit(l[35]) || l[36] != ':' ||
        !digit(l[37]) || !digit(l[38]) || (l[39] != 'a' && l[39] != 'p') || l[40] != ' ')
        fail("the time", line);
    const char letters[] = "RHSA";
    const unsigned bits[] = {dos::FA_RDONLY, dos::FA_HIDDEN, dos::FA_SYSTEM, dos::FA_ARCH};
    for (int i = 0; i < 4; ++i)
        if (l[41 + i] != ((r.attrib & bits[i]) ? letters[i] : ' ')) fail("the attributes", line);
    if (l[45] != ' ') fail("the last column", line);
    check_shown(line, entry_width);
}

record make_record(FuzzedDataProvider& in) {
    record r;
    r.attrib = in.ConsumeIntegral<uint8_t>();
    r.date = in.ConsumeIntegral<uint16_t>();
    r.time = in.ConsumeIntegral<uint16_t>();
    r.size = in.ConsumeIntegral<int64_t>() & INT64_MAX;
    if (in.ConsumeBool()) r.size %= 100000;
    // Any byte a name may hold: all but NUL and '/'.
    r.name = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(1, 255));
    for (char& c : r.name)
        if (c == 0 || c == '/') c = '_';
    if (r.name.empty()) r.name = "_";
    return r;
}

// The entry rows the menu shows: consecutive entries of the listing.
void check_menu(const dirmenu& m, int column, int row, int rows) {
    const widgets::dir_listing& list = m.listing();
    const int shown = std::min(rows, list.count());
    auto drawn = [&](int r) {
        std::string s;
        for (int c = 0; c < entry_width; ++c)
            s += static_cast<char>(memplat::char_at(column + 1 + c, row + 2 + r));
        return s;
    };
    std::string path;
    for (int c = 0; c < entry_width; ++c)
        path += static_cast<char>(memplat::char_at(column + 1 + c, row + 1));
    if (std::memcmp(path.data(), m.path_line(), entry_width) != 0) fail("the path line");
    for (int first = 0; first + shown <= list.count(); ++first) {
        int r = 0;
        while (r < shown && drawn(r) == std::string(list.entry(first + r), entry_width)) ++r;
        if (r == shown) return;
    }
    fail("the menu rows are not the listing's");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string path = in.ConsumeRandomLengthString(600);
    std::vector<record> records;
    widgets::dir_listing list;
    for (int n = in.ConsumeIntegralInRange(0, 24); n > 0 && in.remaining_bytes() > 0; --n) {
        records.push_back(make_record(in));
        dos::ffblk f;
        fill(f, records.back());
        char line[entry_width];
        widgets::format_dirlist(f, line);
        check_line(records.back(), line);
        list.add(f);
    }

    char path_line[entry_width];
    widgets::format_path_line(path, path_line);
    if (path_line[0] != ' ' || path_line[1] != ' ' || path_line[44] != ' ' || path_line[45] != ' ')
        fail("the path runs into the frame", path_line);
    check_shown(path_line, entry_width);

    // Sorted: by the name field as signed characters, equal fields in the
    // order reported, each name still with its own line.
    std::vector<record> kept;
    for (const record& r : records)
        if (r.name != ".") kept.push_back(r);
    dirmenu m(std::move(list), path);
    const widgets::dir_listing& sorted = m.listing();
    if (sorted.count() != static_cast<int>(kept.size())) fail("entries lost or added");
    std::vector<bool> used(kept.size());
    for (int i = 0; i < sorted.count(); ++i) {
        // The earliest unused record of this name and kind gives this line:
        // records alike in both have the same name field and keep their order.
        auto same = [&](const record& r) {
            return r.name == sorted.name(i) &&
                   bool(r.attrib & dos::FA_DIREC) == sorted.is_directory(i);
        };
        size_t k = 0;
        while (k < kept.size() && (used[k] || !same(kept[k]))) ++k;
        if (k == kept.size()) fail("a name not in the directory");
        used[k] = true;
        check_line(kept[k], sorted.entry(i));
        if (i == 0) continue;
        const char *a = sorted.entry(i - 1), *b = sorted.entry(i);
        for (int c = 0; c < name_field; ++c) {
            const int x = static_cast<signed char>(a[c]), y = static_cast<signed char>(b[c]);
            if (x < y) break;
            if (x > y) fail("out of order", b);
        }
    }

    // The menu on the screen, driven by keys from the input.
    memplat::reset();
    const std::string before = memplat::screen_text();
    const int rows = in.ConsumeIntegralInRange(1, 19);
    const int column = in.ConsumeIntegralInRange(1, 80 - entry_width - 1);
    const int row = in.ConsumeIntegralInRange(1, 25 - rows - 2);
    for (int n = in.ConsumeIntegralInRange(0, 12); n > 0; --n) {
        memplat::push_check([&] { check_menu(m, column, row, rows); });
        memplat::push_key(in.PickValueInArray(
            {dos::K_DOWN, dos::K_UP, dos::K_PGDN, dos::K_PGUP, dos::K_HOME, dos::K_END}));
    }
    memplat::push_check([&] { check_menu(m, column, row, rows); });
    memplat::push_key(in.ConsumeBool() ? dos::K_ENTER : dos::K_ESC);
    const char* chosen = m.make_menu(rows, column, row, 0x70, 0x1F, 0x74);
    if (m.chosen() >= 0) {
        if (std::memcmp(chosen, sorted.entry(m.chosen()), entry_width) != 0)
            fail("the line returned is not the one chosen");
        if (m.chosen_name() != sorted.name(m.chosen())) fail("the name returned is not exact");
    } else if (*chosen || !m.chosen_name().empty()) {
        fail("a choice where there is none");
    }
    m.erase_menu();
    if (memplat::screen_text() != before) fail("the screen under the menu is not back");
    return 0;
}

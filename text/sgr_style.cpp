// Select Graphic Rendition parameters to a style, and a style to a PC
// attribute.
#include "text/sgr_style.h"

#include <cstring>

#include "text/styled_rule.h"

namespace engine {

namespace {

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// to the PC's (black, blue, green, cyan, red, magenta, brown, grey).
const int pc_of_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The PC's 16 colours as a VGA shows them.
const uint8_t pc_rgb[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                               {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                               {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                               {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

// The parameters of a sequence: groups split by ';', each of sub-parameters
// split by ':' (an empty one is 0). Only the first `count` are set (a
// sequence is parsed for every colour change drawn: nothing else is
// cleared).
struct params {
    static constexpr int most = 32;
    int value[most];
    bool sub[most]; // joined to the one before by ':'
    int count = 0;
};

void parse(const uint8_t* seq, size_t len, params& p) {
    int v = 0;
    bool sub = false;
    for (size_t i = 2; i < len; ++i) {
        const uint8_t b = seq[i];
        if (b >= '0' && b <= '9') {
            v = v < 100000 ? v * 10 + (b - '0') : v;
            continue;
        }
        if (p.count < params::most) {
            p.value[p.count] = v;
            p.sub[p.count] = sub;
            ++p.count;
        }
        v = 0;
        sub = b == ':';
    }
}

int clamp_byte(int v) {
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

} // namespace

int nearest_pc_colour(int r, int g, int b) {
    int best = 0;
    long best_d = -1;
    for (int c = 0; c < 16; ++c) {
        const long dr = r - pc_rgb[c][0], dg = g - pc_rgb[c][1], db = b - pc_rgb[c][2];
        const long d = dr * dr + dg * dg + db * db;
        if (best_d < 0 || d < best_d) {
            best = c;
            best_d = d;
        }
    }
    return best;
}

int pc_colour_of_256(int n) {
    if (n < 0 || n > 255) return -1;
    if (n < 8) return pc_of_ansi[n];
    if (n < 16) return pc_of_ansi[n - 8] + 8;
    if (n < 232) {
        static const int level[6] = {0, 95, 135, 175, 215, 255};
        const int i = n - 16;
        return nearest_pc_colour(level[i / 36], level[i / 6 % 6], level[i % 6]);
    }
    const int v = 8 + 10 * (n - 232);
    return nearest_pc_colour(v, v, v);
}

void sgr_style::apply(const uint8_t* seq, size_t len) {
    params p;
    parse(seq, len, p);
    for (int i = 0; i < p.count; ++i) {
        const int v = p.value[i];
        // The sub-parameters that follow this one.
        int subs = 0;
        while (i + 1 + subs < p.count && p.sub[i + 1 + subs]) ++subs;
        if (v == 38 || v == 48) {
            int colour = -1, used = 0;
            const int* a = p.value + i + 1;
            const int left = subs > 0 ? subs : p.count - i - 1;
            if (left >= 2 && a[0] == 5) {
                colour = pc_colour_of_256(a[1]);
                used = 2;
            } else if (left >= 4 && a[0] == 2) {
                // 38:2:id:r:g:b names a colour space first; 38;2;r;g;b does not.
                const int skip = subs >= 5 ? 1 : 0;
                colour = nearest_pc_colour(clamp_byte(a[1 + skip]), clamp_byte(a[2 + skip]),
                                           clamp_byte(a[3 + skip]));
                used = 4 + skip;
            }
            if (colour >= 0) (v == 38 ? fg : bg) = colour;
            i += subs > 0 ? subs : used;
            continue;
        }
        if (v == 0) {
            *this = sgr_style{};
        } else if (v == 1) {
            bold = true;
        } else if (v == 3) {
            italic = true;
        } else if (v == 4 || v == 21) {
            underline = !(subs > 0 && p.value[i + 1] == 0);
        } else if (v == 7) {
            reverse = true;
        } else if (v == 22) {
            bold = false;
        } else if (v == 23) {
            italic = false;
        } else if (v == 24) {
            underline = false;
        } else if (v == 27) {
            reverse = false;
        } else if (v >= 30 && v <= 37) {
            fg = pc_of_ansi[v - 30];
        } else if (v == 39) {
            fg = -1;
        } else if (v >= 40 && v <= 47) {
            bg = pc_of_ansi[v - 40];
        } else if (v == 49) {
            bg = -1;
        } else if (v >= 90 && v <= 97) {
            fg = pc_of_ansi[v - 90] + 8;
        } else if (v >= 100 && v <= 107) {
            bg = pc_of_ansi[v - 100] + 8;
        }
        i += subs;
    }
}

uint8_t sgr_style::attr(uint8_t base, bool over_bold, bool over_underline) const {
    int f = fg >= 0 ? fg : base & 0x0F;
    // Eight backgrounds: the attribute's top bit marks found text.
    int b = (bg >= 0 ? bg : base >> 4) & 7;
    if ((underline || italic || over_underline) && fg < 0) f = (f & 8) | (b == 1 ? 3 : 1);
    if (bold || over_bold) f |= 8;
    if (reverse) {
        const int t = f & 7;
        f = b | (f & 8);
        b = t;
    }
    return static_cast<uint8_t>(b << 4 | f);
}

void sgr_style::apply_all(const uint8_t* p, size_t to) {
    for (size_t i = 0; i < to;) {
        const void* e = std::memchr(p + i, 0x1B, to - i);
        if (!e) break;
        i = static_cast<size_t>(static_cast<const uint8_t*>(e) - p);
        const size_t len = sgr_length(p + i, to - i);
        if (len) apply(p + i, len);
        i += len ? len : 1;
    }
}

sgr_style style_before(const uint8_t* p, size_t to) {
    sgr_style s;
    s.apply_all(p, to);
    return s;
}

} // namespace engine

// Building and drawing box images.
#include "widgets/box_image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/console.h"

namespace widgets {

// Each row puts both sides even when width is below 2, so width must be at least 2 for the rows to
// keep their length in `out`.
void make_box(char* out, int width, std::initializer_list<const char*> inner) {
    auto put_row = [&](char left, const char* text, char fill, char right) {
        *out++ = left;
        // A null text counts as empty, so the whole inside becomes `fill`; a text longer than
        // width - 2 is cut where the loop ends.
        size_t len = text ? std::strlen(text) : 0;
        for (int i = 0; i < width - 2; ++i) *out++ = static_cast<size_t>(i) < len ? text[i] : fill;
        *out++ = right;
    };
    const char h = '\xC4', v = '\xB3';
    put_row('\xDA', nullptr, h, '\xBF');
    for (const char* text : inner) put_row(v, text, ' ', v);
    put_row('\xC0', nullptr, h, '\xD9');
}

void draw_box(int left, int top, int width, int count, const char* image, int attr) {
    // The upper limit on width keeps a row's character and attribute pairs within `cells`.
    if (width < 1 || width > dos::screen_width || count < 1 || !image) return;
    uint8_t cells[2 * dos::screen_width];
    for (int i = 0; i < count; i += width) {
        // The last row may be short: 25 characters at width 10 give rows of 10, 10 and 5.
        const int n = std::min(width, count - i);
        for (int k = 0; k < n; ++k) {
            cells[2 * k] = static_cast<uint8_t>(image[i + k]);
            cells[2 * k + 1] = static_cast<uint8_t>(attr);
        }
        const int row = top + i / width;
        dos::puttext(left, row, left + n - 1, row, cells);
    }
}

} // namespace widgets

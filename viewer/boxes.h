// The boxes the viewer draws over its page: where each stands and its size,
// the one place that says so, and their images, built once to fit.
#pragma once

namespace viewer {

struct box_place {
    int left, top, width, height;
    constexpr int cells() const { return width * height; }
};
constexpr box_place byte_box_at{13, 3, 20, 4};
constexpr box_place line_box_at{39, 3, 20, 4};
constexpr box_place search_box_at{23, 18, 34, 4};
constexpr box_place fail_box_at{28, 12, 25, 3};
constexpr box_place mark_box_at{22, 12, 35, 7};
constexpr box_place file_box_at{23, 19, 34, 6};

// The left column of a box `width` wide meant for column `left`, on a screen
// `cols` wide: its own where it fits, else the screen's left edge.
constexpr int box_left(int left, int width, int cols) {
    return left + width - 1 > cols ? 1 : left;
}
// The top row of a box `height` high meant for row `top`, on a screen `rows`
// high: its own where it fits, else as low as it fits (a short window keeps
// every box whole on the screen, its field included).
constexpr int box_top(int top, int height, int rows) {
    return top + height - 1 <= rows ? top : rows - height + 1 < 1 ? 1 : rows - height + 1;
}

// A box to draw: its place and its image, place.cells() characters.
struct box {
    const box_place& at;
    const char* image;
};

// The images, framed and padded to their places. Built on first use and
// never changed after, so every viewer shares them.
class boxes {
  public:
    static const boxes& images();

    box byte_entry() const { return {byte_box_at, byte_image}; }
    box line_entry() const { return {line_box_at, line_image}; }
    box search_entry() const { return {search_box_at, search_image}; }
    box not_found(bool any_case) const {
        return {fail_box_at, any_case ? anycase_fail_image : exact_fail_image};
    }
    box mark_help() const { return {mark_box_at, mark_image}; }
    box file_entry() const { return {file_box_at, file_image}; }

  private:
    boxes();
    char byte_image[byte_box_at.cells()];
    char line_image[line_box_at.cells()];
    char search_image[search_box_at.cells()];
    char anycase_fail_image[fail_box_at.cells()];
    char exact_fail_image[fail_box_at.cells()];
    char mark_image[mark_box_at.cells()];
    char file_image[file_box_at.cells()];
};

} // namespace viewer

// The two views of the file, text and hex, as tables of the same moves: the
// commands go to the current view's, so no command asks which view is on.
#include "viewer/showstrm.h"

const showstrm::view_moves showstrm::text_view = {
    &showstrm::text_aheadscreen, &showstrm::text_backscreen,      &showstrm::text_aheadaline,
    &showstrm::text_backaline,   &showstrm::text_gotostart,       &showstrm::text_gotoend,
    &showstrm::text_refresh,     &showstrm::text_page_around_pos,
};

// A hex page places its window itself: the page at pos is its refresh.
const showstrm::view_moves showstrm::hex_view = {
    &showstrm::hex_aheadscreen, &showstrm::hex_backscreen, &showstrm::hex_aheadaline,
    &showstrm::hex_backaline,   &showstrm::hex_gotostart,  &showstrm::hex_gotoend,
    &showstrm::hex_refresh,     &showstrm::hex_refresh,
};

int showstrm::aheadscreen() {
    return (this->*view().ahead_screen)();
}
int showstrm::backscreen() {
    return (this->*view().back_screen)();
}
int showstrm::aheadaline() {
    return (this->*view().ahead_line)();
}
int showstrm::backaline() {
    return (this->*view().back_line)();
}
int showstrm::gotostart() {
    return (this->*view().to_start)();
}
int showstrm::end_page() {
    return (this->*view().to_end)();
}
int showstrm::refreshscreen() {
    return (this->*view().refresh)();
}
int showstrm::page_around_pos() {
    return (this->*view().around_pos)();
}

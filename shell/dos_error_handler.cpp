// The ERROR box of the critical-error handler and its message table.
#include "shell/dos_error_handler.h"

#include <cstring>

#include "platform/console.h"
#include "platform/critical.h"
#include "platform/input_event.h"
#include "widgets/box_image.h"

namespace shell {

namespace {

constexpr int box_left = 10, box_top = 10, box_right = 34, box_bottom = 12;
constexpr int box_width = box_right - box_left + 1;
constexpr int box_cells = box_width * (box_bottom - box_top + 1);
constexpr int message_width = box_width - 2;

// The box image; row 2's 23 message characters are rewritten by every call.
char error_box[] = "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
                   "ERROR"
                   "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF"
                   "\xB3                       \xB3"
                   "\xC0PRESS\xC4"
                   "ANY\xC4"
                   "KEY\xC4"
                   "TO\xC4"
                   "RESUME\xD9";
static_assert(sizeof error_box - 1 == box_cells, "three rows of 25 characters");

// The screen under the box.
dos::text_cell error_save[box_cells]; // the screen under the box, exactly

// By the critical-error code (the low byte of errcode).
const char* const messages[16] = {
    "Disk write protected.", " Unknown unit.",         " Drive not ready.", " Unknown command.",
    " CRC error.",           " Bad request.",          " Seek error.",      " Unknown media type.",
    " Sector not found.",    " Printer out of Paper.", " Write fault.",     " Read fault.",
    " General failure.",     " Sharing violation.",    " Lock violation.",  " Invalid disk change.",
};
constexpr char device_message[] = "Device error!";
constexpr char unknown_message[] = " Unknown error ";

// Codes beyond the table: " Unknown error N." with the code in decimal.
void unknown_code(char* out, unsigned code) {
    std::memcpy(out, unknown_message, sizeof unknown_message - 1);
    out += sizeof unknown_message - 1;
    char digits[3];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + code % 10);
        code /= 10;
    } while (code != 0 && n < 3);
    while (n > 0) *out++ = digits[--n];
    *out = '.';
}

} // namespace

int error_box_attribute(int under) {
    int attr = (0x7F - under) & 0xFF;
    if ((attr & 0x0F) == ((attr >> 4) & 0x07)) attr ^= 0x07;
    return attr;
}

void dos_error_handler(unsigned deverror, unsigned errcode, unsigned* /* devhdr */) {
    dos::gettext_cells(box_left, box_top, box_right, box_bottom, error_save);
    const int attr = error_box_attribute(error_save[0].attr);

    char* message = error_box + box_width + 1;
    std::memset(message, ' ', message_width);
    const bool disk = !(deverror & 0x8000);
    const unsigned code = errcode & 0xFF;
    if (!disk)
        std::memcpy(message, device_message, sizeof device_message - 1);
    else if (code < 16)
        std::memcpy(message, messages[code], std::strlen(messages[code]));
    else
        unknown_code(message, code);
    widgets::draw_box(box_left, box_top, box_width, box_cells, error_box, attr);

    // The key stays waiting: whatever reads the keyboard next takes it.
    dos::input_event in;
    while (in.kind != dos::input_event::key)
        in = dos::next_input(dos::input_wait{-1, dos::input_wait::leave});

    dos::puttext_cells(box_left, box_top, box_right, box_bottom, error_save);
    dos::hardretn(0);
}

} // namespace shell

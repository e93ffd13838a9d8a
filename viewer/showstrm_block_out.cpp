// Sending the marked block to the printer and appending it to a file, and
// the boxes that say why one did not happen. The viewed file is read through
// the viewer's own handle, whose position is put back afterwards, and is
// never written.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/critical.h"
#include "platform/files.h"
#include "platform/keycodes.h"
#include "platform/outputs.h"
#include "platform/printer.h"
#include "widgets/box_image.h"
#include "viewer/job_meter.h"
#include "viewer/showstrm.h"

namespace {

constexpr char not_printed[] = "The block was not printed.";
constexpr char not_printed_whole[] = "The block was not printed whole.";
constexpr char not_written[] = "The block was not written.";
constexpr char not_written_whole[] = "The block was not written whole.";
constexpr char unreadable[] = "The viewed file cannot be read.";

// Block output files: write only, others barred from writing meanwhile.
constexpr unsigned open_write_exclusive = dos::O_WRITE | dos::O_DENYWRITE;

constexpr int printer_ready = dos::PRN_NOT_BUSY | dos::PRN_SELECTED;

// Why the output file could not be had, by the DOS code of the failure.
const char* open_problem(int code) {
    switch (code) {
    case dos::e_path_not_found:
        return "Its folder does not exist.";
    case dos::e_access_denied:
        return "Access to that file is denied.";
    case dos::e_sharing_violation:
        return "Another program is writing that file.";
    case dos::e_pipe_not_connected:
        return "Nobody is reading that FIFO.";
    default:
        return "That file cannot be opened or created.";
    }
}

const char* write_problem(int code) {
    switch (code) {
    case dos::e_disk_full:
        return "The disk is full.";
    case dos::e_broken_pipe:
        return "Its reader stopped reading.";
    default:
        return "That file cannot be written.";
    }
}
// Esc while a pipe or FIFO took nothing more: its reader is there, but idle.
constexpr char not_taken[] = "Its reader is not reading.";

// Esc while the printer took nothing more.
constexpr char printer_stalled[] = "The printer took no more of it.";
// Shown while a print command that has every byte is still at work.
constexpr char command_at_work[] =
    " Printing: the print command is at work. Esc leaves it to finish.";

// Until the printer is ready (true) or has failed (false), waiting in the
// meter while it is busy; *stalled once Esc gave a busy printer up.
bool printer_takes(int st, viewer::job_meter& meter, int64_t done, bool* stalled) {
    while (!(st & printer_ready)) {
        bool output = false;
        const int waits_on = dos::printer_wait_handle(&output);
        if (!meter.wait_handle(waits_on, output, done)) {
            *stalled = true;
            dos::printer_give_up(printer_stalled);
            return false;
        }
        st = dos::biosprint(2, 0, 0);
    }
    return !(st & dos::PRN_IO_ERROR);
}

// Ends the printout in the meter: bytes still to go are waited for (Esc gives
// them up); a command that has every byte is waited for with a notice, and
// Esc leaves it to finish on its own.
void end_printout(viewer::job_meter& meter, int64_t done, bool* stalled) {
    for (;;) {
        const dos::printout_end e = dos::printer_end_step();
        if (e == dos::printout_end::done) return;
        if (e == dos::printout_end::printing) meter.say(command_at_work);
        bool output = false;
        const int waits_on = dos::printer_wait_handle(&output);
        if (meter.wait_handle(waits_on, output, done)) continue;
        if (e == dos::printout_end::printing) {
            dos::printer_leave_running();
        } else {
            *stalled = true;
            dos::printer_give_up(printer_stalled);
        }
        return;
    }
}

} // namespace

// After a block's printing or writing: the failure's box, unless the call
// showed one already (a device error is told in the ERROR box), and the page.
int showstrm::block_out_done(const dos::reported<block_out_end>& done, bool redraw_whole) {
    const block_out_end& end = done.value;
    if (end.stopped) return refreshscreen();
    if (end.headline) {
        if (!done.fault.told) message_box(end.headline, end.reason);
        refreshscreen();
        return status;
    }
    clear_mark();
    if (redraw_whole) refreshscreen();
    return status;
}

int showstrm::printblock() {
    // The block stays painted until the next redraw.
    return block_out_done(dos::reporting([this] { return print_marked(); }), false);
}

showstrm::block_out_end showstrm::print_marked() {
    viewer::job_meter ending_meter("printing", mark.last() - mark.first() + 1,
                                   colours.bottom_banner, [this] { show_bbanner(); });
    bool stalled = false; // Esc while the printer took nothing more
    bool printing = printer_takes(dos::biosprint(1, 0, 0), ending_meter, 0, &stalled);
    // The bytes go exactly as they stand in the file, then one line feed.
    copy_end end = copy_end::whole;
    int64_t sent = 0;
    if (printing && mark.first() > 0)
        end = each_piece(
            mark.first(), mark.last(),
            [&](const uint8_t* bytes, unsigned n, viewer::job_meter& meter) {
                for (unsigned i = 0; i < n && printing; ++i, ++sent)
                    printing = printer_takes(dos::biosprint(0, bytes[i], 0), meter, sent, &stalled);
                return printing;
            },
            "printing");
    if (printing && end == copy_end::whole)
        printing = printer_takes(dos::biosprint(0, '\n', 0), ending_meter, sent, &stalled);
    // Whether the printout arrived is known once it has been delivered.
    job_on_status = true;
    if (end != copy_end::stopped) end_printout(ending_meter, sent, &stalled);
    job_on_status = false;
    ending_meter.end();
    // Stopped with Esc: what went stays printed, its command left to finish.
    dos::printer_leave_running();
    const char* problem = dos::printer_problem();
    const bool read_whole = end != copy_end::unreadable;
    // Stopped with Esc: what went stays printed, and the block marked.
    if (end == copy_end::stopped && !problem) return {nullptr, nullptr, true};
    if (problem || !read_whole)
        return {read_whole && !stalled ? not_printed : not_printed_whole,
                read_whole ? problem : unreadable, false};
    return {};
}

int showstrm::writeblock() {
    displaybox(viewer::boxes::images().file_entry());
    const char* name = user_input(30, 25, 21, entry::file_name);
    // Esc, or Enter on an empty name: nothing is written.
    if (status != 0 || !*name) {
        dos::_setcursortype(dos::_NOCURSOR);
        refreshscreen();
        return status;
    }
    return block_out_done(dos::reporting([&] { return write_marked(name); }), true);
}

showstrm::block_out_end showstrm::write_marked(const char* name) {
    // Never the viewed file or the terminal, whatever name or link leads there.
    if (const char* why = dos::output_refused(name)) return block_out_end{not_written, why, false};
    int code = dos::_dos_open(name, open_write_exclusive, &out_handle);
    if (code == dos::e_file_not_found) {
        out_handle = dos::creatnew(name, 0);
        code = out_handle < 0 ? dos::doserrno() : 0;
    }
    if (code != 0 || out_handle < 0) return block_out_end{not_written, open_problem(code), false};
    // The file opened is what counts: a name that came to lead elsewhere
    // meanwhile, or a terminal known only once it is open.
    if (const char* why = dos::output_refused(out_handle)) {
        dos::close(out_handle);
        out_handle = -1;
        return block_out_end{not_written, why, false};
    }
    // Appended after the file's last byte.
    dos::lseek(out_handle, 0, SEEK_END);
    int write_code = 0;
    bool stalled = false; // Esc while the output took nothing
    copy_end end = copy_end::whole;
    if (mark.first() > 0)
        end = each_piece(
            mark.first(), mark.last(),
            [&](const uint8_t* bytes, unsigned n, viewer::job_meter& meter) {
                // A pipe or FIFO takes what its reader makes room for; the
                // copy waits for more room in the program's wait, where Esc
                // still works.
                while (n > 0) {
                    unsigned wrote = 0;
                    write_code = dos::write_some(out_handle, bytes, n, &wrote);
                    if (write_code != 0) return false;
                    bytes += wrote;
                    n -= wrote;
                    if (n > 0 && !meter.wait_handle(out_handle, true, 0)) {
                        stalled = true;
                        return false;
                    }
                }
                return true;
            },
            "writing");
    if (dos::close(out_handle) != 0 && write_code == 0) write_code = dos::doserrno();
    out_handle = -1;
    if (write_code != 0) return block_out_end{not_written_whole, write_problem(write_code), false};
    if (stalled) return block_out_end{not_written_whole, not_taken, false};
    if (end == copy_end::unreadable) return block_out_end{not_written_whole, unreadable, false};
    // Stopped with Esc: what went stays appended, and the block marked.
    if (end == copy_end::stopped) return {nullptr, nullptr, true};
    return {};
}

showstrm::copy_end showstrm::each_piece(int64_t first, int64_t last, const piece_taker& take,
                                        const char* doing) {
    last = std::min(last, file_length);
    if (handle < 0 || first < 1 || last < first) return copy_end::whole;
    copy_end end = copy_end::whole;
    const int64_t total = last - first + 1;
    viewer::job_meter meter(doing, total, colours.bottom_banner, [this] { show_bbanner(); });
    job_on_status = doing != nullptr;
    for (int64_t left = total; left > 0;) {
        const unsigned want = static_cast<unsigned>(std::min<int64_t>(left, scan_size));
        unsigned got = 0;
        // A read fault is told in the ERROR box first, as the window's are.
        const int64_t at = last - left; // the next byte's offset: first - 1 at the start
        if (window.reader().read(at, scan_buffer.get(), want, &got) != 0 || got == 0) {
            end = copy_end::unreadable;
            break;
        }
        left -= got;
        if (!take(scan_buffer.get(), got, meter)) break;
        if (left > 0 && !meter.step(total - left)) break;
    }
    if (meter.stopped()) end = copy_end::stopped;
    job_on_status = false;
    meter.end();
    return end;
}

void showstrm::message_box(const char* headline, const char* reason) {
    constexpr int most = 76; // the widest text a box on an 80-column row holds
    char first[most + 1], second[most + 1];
    std::snprintf(first, sizeof first, " %s", headline);
    std::snprintf(second, sizeof second, " %s", reason);
    const int width = static_cast<int>(std::max(std::strlen(first), std::strlen(second))) + 3;
    char image[(most + 4) * 4];
    widgets::make_box(image, width, {first, second});
    displaybox((geo.cols - width) / 2 + 1, 11, width, width * 4, image);
    wait_key_or_click();
}

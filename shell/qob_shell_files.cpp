// Files and drives: the drive list and its menu, the file picker, the Files
// and Drive commands, and the fatal exit when no file can be had.
#include "shell/qob_shell.h"

#include <cstdio>
#include <vector>

#include "platform/decompress_job.h"
#include "platform/dos.h"
#include "shell/shell_texts.h"
#include "viewer/job_meter.h"
#include "viewer/showstrm.h"
#include "widgets/dirmenu.h"
#include "widgets/t_menu.h"

namespace {

const char drive_letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Read only; the sharing bits ask for nothing to be barred to others.
constexpr unsigned open_read_shared = dos::O_READ | dos::O_DENYNONE;

// The current directory, or "" when the system cannot say (it was removed).
std::string current_directory() {
    std::vector<char> buf(dos::MAXPATH);
    return dos::getcwd(buf.data(), static_cast<int>(buf.size())) ? std::string(buf.data())
                                                                 : std::string();
}

} // namespace

void qob_shell::find_drives() {
    // A and B are always listed, and every letter up to the highest drive
    // that answers from C on. When none answers, A and B alone.
    const int n = dos::setdisk(orgdrive); // the drive stays the current one
    int last = 2;
    char dir[dos::MAXPATH];
    for (int d = 3; d <= n && d <= 26; ++d)
        if (dos::getcurdir(d, dir, sizeof dir) == 0) last = d;
    drives.clear();
    for (int k = 0; k < last; ++k) drives += std::string(" ") + drive_letters[k] + ": ";
    drive_menu_size = static_cast<int>(drives.size());
}

void qob_shell::build_drive_menu() {
    drive_menu.reset(new t_menu(drives.data(), drive_menu_size));
}

// One pass after another of the directory menu, through ".." and into
// sub-directories, until a file is chosen (newfile) or the menu is left
// (newfile empty). The directory it ends in stays current.
void qob_shell::getafile() {
    for (;;) {
        dos::drop_typed_keys();
        // A current directory that has gone (removed meanwhile) lists
        // nothing, not even "..": start again from the root.
        if (current_directory().empty()) dos::chdir("/");
        std::string name;
        bool directory = false;
        {
            // A folder of many entries takes a while to read: its progress
            // on the status row, and Esc leaves the picker meanwhile.
            dos::text_cell status_row[80];
            const int meter_cols = viewer::job_meter::row_width();
            const bool saved = dos::gettext_cells(1, 2, meter_cols, 2, status_row) != 0;
            char said[81];
            viewer::job_meter meter("reading the folder", 0, cfg_info[1], [&] {
                if (saved) dos::puttext_cells(1, 2, meter_cols, 2, status_row);
            });
            dirmenu working([&](int entries) {
                std::snprintf(said, sizeof said, " reading the folder: %d entries; Esc stops",
                              entries);
                meter.say(said);
                return meter.step(entries);
            });
            meter.end();
            if (working.stopped()) {
                newfile.clear();
                return;
            }
            if (mouse) working.use_mouse();
            working.utf8_names(fin->utf8());
            working.make_menu(screen - 6, 2, 3, cfg_info[3], cfg_info[6], cfg_info[5]);
            name = working.chosen_name(); // the exact name, whatever its length
            directory = working.chosen_is_directory();
            working.erase_menu();
        }
        if (name.empty() || !directory) {
            newfile = name;
            return;
        }
        // A directory that cannot be entered (or has vanished) leaves the
        // picker where it was, ".." included.
        const std::string path = current_directory();
        if (name == "..") {
            const size_t cut = path.rfind('/');
            if (cut != std::string::npos) dos::chdir(cut == 0 ? "/" : path.substr(0, cut).c_str());
        } else {
            dos::chdir((path == "/" ? path + name : path + "/" + name).c_str());
        }
    }
}

bool qob_shell::open_picked_file() {
    // Data piped in (or a file on standard input) is what the user means to
    // see, as `ls -l | qob` shows the listing.
    if (!dos::isatty(0)) return take_standard_input();
    getafile();
    if (newfile.empty()) {
        err_exit();
        return false;
    }
    if (!open_viewed(newfile)) {
        err_exit(newfile);
        return false;
    }
    return true;
}

bool qob_shell::open_viewed(const std::string& name) {
    errorcode = dos::_dos_open(name.c_str(), open_read_shared, &newhandle);
    if (errorcode != 0 || newhandle == -1) return false;
    // A compressed file is viewed as its data, as it is decompressed.
    if (!raw_bytes && (errorcode = dos::open_decompressed(&newhandle)) != 0) return false;
    viewed_name = name;
    errorcode = fin->open(viewed_name.c_str(), newhandle);
    return true;
}

void qob_shell::err_exit(const std::string& name) {
    // 1. The colour record is kept.
    write_config();
    // 2. The pointer off the screen.
    hide_pointer();
    // 3. Back where the user was.
    if (orgdrive >= 0) dos::setdisk(orgdrive);
    if (orgdir[0]) dos::chdir(orgdir);
    // 4. The screen as it was.
    dos::textmode(orgmode);
    dos::clrscr();
    // 5. Why, and how to start the program; 6. the cursor as the shell has
    // it; 7. the mouse driver as it was. Leaving the picker is the user's
    // choice: status 0; a file chosen that cannot be opened is a failure.
    if (name.empty()) {
        early_end(shell::open_failed);
        end_status = 0;
    } else {
        cannot_open(name);
    }
    fatal = true;
}

qob_shell::then qob_shell::files_command() {
    show_pointer();
    getafile();
    if (!newfile.empty()) {
        forget_fallback();
        const int shown = newhandle;
        std::string shown_name = viewed_name;
        if (!open_viewed(newfile)) {
            dos::close(shown);
            err_exit(newfile);
            return then::poll;
        }
        if (fin->waiting_for_data()) { // a FIFO with no writer yet
            fallback_handle = shown;
            fallback_name = std::move(shown_name);
        } else {
            dos::close(shown);
        }
        errorcode = fin->gotostart();
    }
    return then::poll;
}

// The FIFO has data now, or another file was chosen: the file shown before
// it is let go.
void qob_shell::forget_fallback() {
    if (fallback_handle >= 0) dos::close(fallback_handle);
    fallback_handle = -1;
}

qob_shell::then qob_shell::drive_command() {
    show_pointer();
    const int item =
        drive_menu->make_menu(4, drive_menu_size / 4, 7, 3, cfg_info[3], cfg_info[6], cfg_info[5]);
    drive_menu->erase_menu();
    if (item == 0) return then::poll;
    const char letter = drives[static_cast<size_t>(4 * (item - 1) + 1)];
    dos::setdisk(letter - 'A');
    // Touch the drive: a drive without a medium raises its critical error
    // here, and the picker is not opened on it.
    const std::string drivename = std::string(1, letter) + ":/*.*";
    // Only a disk error shown by this look counts, not one shown earlier (a
    // block written to A:).
    dos::ffblk entry;
    const dos::fault_report looked =
        dos::reporting([&] { return dos::findfirst(drivename.c_str(), &entry, 0); }).fault;
    if (looked.told && looked.disk) return then::poll;
    return files_command();
}

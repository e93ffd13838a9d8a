// Start-up, command line, main loop and shutdown, in the order the program
// depends on.
#include "shell/qob_shell.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mouse/t_mouse.h"
#include "platform/copy_out.h"
#include "platform/decompress_job.h"
#include "platform/dos.h"
#include "platform/keycodes.h"
#include "platform/signal_end.h"
#include "platform/spool.h"
#include "shell/pager_copy.h"
#include "shell/shell_texts.h"
#include "viewer/showstrm.h"
#include "widgets/t_info.h"
#include "widgets/t_menu.h"

namespace {

constexpr char nothing_piped[] =
    "\nNothing is piped in: -s views data piped into QOB, as in  ls -l | qob -s\n\r";
constexpr char pipe_failed[] = "\nCouldn't read the piped data!\n\r";
constexpr char no_memory[] = "\nNot enough memory for the line index of this file!\n\r";
constexpr char piped_name[] = "piped file";

constexpr unsigned char mono_defaults[7] = {0x07, 0x70, 0x07, 0x70, 0x0F, 0x70, 0x07};
constexpr unsigned char colour_defaults[7] = {0x3E, 0x3F, 0x07, 0x3E, 0x04, 0x34, 0x1E};

} // namespace

template <int (showstrm::*command)()> qob_shell::then qob_shell::viewer_command() {
    errorcode = (fin.get()->*command)();
    return then::discard_keys;
}

// One row per key.
const qob_shell::dispatch_row qob_shell::dispatch_table[] = {
    {dos::S_ESC, &qob_shell::quit_command},
    {dos::S_E, &qob_shell::quit_command},
    {dos::S_HOME, &qob_shell::viewer_command<&showstrm::gotostart>},

    // Paging, scrolling and the hexadecimal view.
    {dos::S_SPACE, &qob_shell::viewer_command<&showstrm::aheadscreen>},
    {dos::S_PGDN, &qob_shell::viewer_command<&showstrm::aheadscreen>},
    {dos::S_PGUP, &qob_shell::viewer_command<&showstrm::backscreen>},
    {dos::S_DOWN, &qob_shell::viewer_command<&showstrm::aheadaline>},
    {dos::S_UP, &qob_shell::viewer_command<&showstrm::backaline>},
    {dos::S_END, &qob_shell::viewer_command<&showstrm::gotoend>},
    {dos::S_F5, &qob_shell::viewer_command<&showstrm::hexmode>},
    {dos::S_U, &qob_shell::viewer_command<&showstrm::utf8mode>}, // the UTF-8 text mode

    // Go to a byte or a line; search in any case, exactly, and again.
    {dos::S_F6, &qob_shell::viewer_command<&showstrm::jumptobyte>},
    {dos::S_F7, &qob_shell::viewer_command<&showstrm::jumptoline>},
    {dos::S_F2, &qob_shell::viewer_command<&showstrm::anycase_search>},
    {dos::S_F3, &qob_shell::viewer_command<&showstrm::do_search>},
    {dos::S_F4, &qob_shell::viewer_command<&showstrm::repeat_search>},

    // Blocks: mark, unmark, print, write.
    {dos::S_F8, &qob_shell::mark_command},
    {dos::S_F9, &qob_shell::viewer_command<&showstrm::unmarkblock>},
    {dos::S_F10, &qob_shell::viewer_command<&showstrm::printblock>},
    {dos::S_F11, &qob_shell::viewer_command<&showstrm::writeblock>},

    // 25 or 43/50 rows.
    {dos::S_F12, &qob_shell::screen_mode_command},

    // The pop-ups: Options, help, Colors, Drive and Files.
    {dos::S_O, &qob_shell::options_command},
    {dos::S_H, &qob_shell::help_command},
    {dos::S_F1, &qob_shell::help_command},
    {dos::S_C, &qob_shell::colors_command},
    {dos::S_D, &qob_shell::drive_command},
    {dos::S_F, &qob_shell::files_command},
};

std::vector<uint16_t> qob_shell::keys() {
    std::vector<uint16_t> k;
    for (const dispatch_row& r : dispatch_table) k.push_back(r.key);
    return k;
}

qob_shell::qob_shell() {
    std::memcpy(cfg_info, mono_defaults, sizeof cfg_info);
    orgdir[0] = 0;
}

namespace {
// The shell whose run a signal ends; one runs at a time.
qob_shell* running = nullptr;
} // namespace

// The error handler and the signals' end go with the run that installed them.
qob_shell::~qob_shell() {
    dos::harderr(nullptr);
    if (running == this) {
        dos::at_signal_end(nullptr);
        running = nullptr;
    }
}

namespace {

// QOB_UTF8 set to anything but nothing or 0.
bool utf8_from_environment() {
    const char* v = std::getenv("QOB_UTF8");
    return v && *v && std::strcmp(v, "0") != 0;
}

} // namespace

int qob_shell::run(int argc_given, char** argv_given) {
    // The arguments without --utf8 and --raw, read as if they had never
    // been there.
    utf8_text = utf8_from_environment();
    std::vector<char*> args;
    for (int i = 0; i < argc_given; ++i) {
        if (i > 0 && std::strcmp(argv_given[i], "--utf8") == 0)
            utf8_text = true;
        else if (i > 0 && std::strcmp(argv_given[i], "--raw") == 0)
            raw_bytes = true;
        else
            args.push_back(argv_given[i]);
    }
    const int argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    char** argv = args.data();
    // The usage text and the version need no terminal: they are printed
    // from cron, CI or a pipe as well.
    if (argc >= 2 && argv[1][0] == '-' && argv[1][1] != 's' && argv[1][1] != 'S') {
        if (std::strcmp(argv[1], "--version") == 0)
            dos::cprintf("%s %s\n\r", QOB_PROGRAM, QOB_VERSION);
        else if (std::strcmp(argv[1], "--help") == 0)
            dos::cprintf("%s%s", shell::helpmessage, shell::long_help);
        else
            early_end(nullptr); // -? and any other switch
        return 0;
    }
    // Standard output a pipe or a file: nothing is shown; what would be
    // shown goes there, as a pager's does.
    if (const int out = dos::pager_output(); out >= 0)
        return pager_copy(argc, argv, out, raw_bytes);
    std::string why;
    if (dos::console_open(&why) != 0) {
        std::fprintf(stderr, "%s: %s\n", QOB_PROGRAM, why.c_str());
        return 1;
    }
    // SIGINT, SIGTERM and SIGHUP end the run through its own end.
    running = this;
    dos::at_signal_end(&qob_shell::end_by_signal);
    // An end during start-up, or the fatal exit, leaves end_status.
    int status = 0;
    if (start_up(argc, argv)) {
        // A file that opens but whose first page cannot be read is a file
        // that cannot be opened; its error code stays the exit status.
        const bool unreadable = errorcode != 0;
        main_loop();
        // The fatal exit has put everything back and told the user.
        if (!fatal) {
            shut_down();
            if (unreadable) {
                dos::cprintf_error("%s", shell::open_failed);
                dos::cprintf_error("%s", shell::helpmessage);
            }
            status = errorcode;
        } else {
            status = end_status;
        }
    } else {
        status = end_status;
    }
    dos::at_signal_end(nullptr);
    running = nullptr;
    // A display that could not be set up ended the run as if Esc had been
    // pressed: that is not a success.
    if (dos::console_close() != 0 && status == 0) status = 1;
    tell_colours_lost();
    // A signal that came while the run was ending ends it still, by itself.
    dos::end_if_signalled();
    return status;
}

void qob_shell::end_by_signal(int) {
    qob_shell* shell = running;
    if (!shell) return;
    // The fatal exit has put everything back already.
    if (!shell->fatal) shell->put_back();
    dos::console_close();
    shell->tell_colours_lost();
}

bool qob_shell::start_up(int argc, char** argv) {
    // 1. Device errors show their box from now on.
    install_error_handler();
    // 2. The screen as it is now.
    dos::gettextinfo(&vid_info);
    txtmode = orgmode = vid_info.currmode;
    screen = vid_info.screenheight;
    // 3. Colour modes get the colour defaults; all others keep monochrome.
    if (orgmode == dos::C4350 || orgmode == dos::C80)
        std::memcpy(cfg_info, colour_defaults, sizeof cfg_info);
    // 4. Where the user was.
    if (!dos::getcwd(orgdir, sizeof orgdir)) orgdir[0] = 0;
    orgdrive = dos::getdisk();
    newhandle = -1;
    // 5. The colour record from the configuration file.
    read_config();
    // 6. The drive list.
    find_drives();
    // 7. The Drive, Options and Colors menus, the help box and the mouse
    //    object, in this order.
    build_drive_menu();
    build_pop_ups();
    // 8. The mouse, and the pop-ups prepared for it.
    detect_mouse();
    // 9. The one viewer, told of the mouse.
    fin.reset(new showstrm(cfg_info[0], cfg_info[1], cfg_info[2], cfg_info[3], cfg_info[4], txtmode,
                           screen, screen, vid_info.screenwidth));
    if (mouse) fin->use_mouse();
    fin->index_in_background(true); // every key works while a large file is indexed
    fin->index_hook(pass_hook);
    fin->set_utf8(utf8_text);
    // 10. The file to view.
    if (!command_line(argc, argv)) return false;
    // 11. The first page.
    errorcode = fin->gotostart();
    // 12. The mouse's range, and its pointer.
    set_mouse_range();
    show_pointer();
    return true;
}

bool qob_shell::command_line(int argc, char** argv) {
    if (argc < 2) {
        // The file picker, or what standard input brings.
        if (!open_picked_file()) return false;
    } else if (argv[1][0] == '-') { // -s: the other switches ended the run before it began
        // Keys come from the terminal itself, so a terminal on standard input
        // would only wait for typing: say how -s is meant.
        if (dos::isatty(0)) {
            early_end(nothing_piped);
            return false;
        }
        if (!take_standard_input()) return false;
    } else if (!open_viewed(argv[1])) { // further arguments are ignored
        cannot_open(argv[1]);
        return false;
    }
    // A file whose line index does not fit in memory cannot be viewed.
    if (errorcode != 0) {
        early_end(no_memory);
        return false;
    }
    return true;
}

bool qob_shell::take_standard_input() {
    newhandle = dos::dup(0);
    if (newhandle == -1) {
        // The data came, but its copy could not be kept: say where, and why.
        const char* problem = dos::spool_problem();
        early_end(problem ? ("\n" + std::string(problem) + "\n\r").c_str() : pipe_failed);
        return false;
    }
    dos::close(0);
    // A compressed file redirected to standard input is read as its data.
    if (!raw_bytes && dos::open_decompressed(&newhandle) != 0) {
        const std::string why = dos::open_failure();
        early_end(("\n" + why + "\n\r").c_str());
        return false;
    }
    errorcode = fin->pipe(newhandle, piped_name);
    return true;
}

// The configuration file is not written here: only the fatal exit, which
// ends this way too, writes it first.
void qob_shell::early_end(const char* message) {
    if (message) {
        dos::cprintf_error("%s", message);
        dos::cprintf_error("%s", shell::helpmessage);
        end_status = 1;
    } else {
        dos::cprintf("%s", shell::helpmessage);
    }
    dos::_setcursortype(dos::_NORMALCURSOR);
    release_mouse();
    if (newhandle >= 0) dos::close(newhandle);
    newhandle = -1;
}

void qob_shell::cannot_open(const std::string& name) {
    const std::string why = dos::open_failure();
    early_end(shell::open_failed);
    dos::cprintf_error("%s: %s: %s\n", QOB_PROGRAM, name.c_str(),
                       why.empty() ? "It cannot be opened" : why.c_str());
}

void qob_shell::main_loop() {
    while (!quit && errorcode == 0 && !fatal) {
        // 1. Wait for a key, or a click that stands for one; sleep meanwhile.
        unsigned key = 0;
        dos::input_wait in{dos::input_wait::no_wait, dos::input_wait::take};
        for (;;) {
            // A window that changed size, here or under a pop-up, has the
            // page drawn again at its size before the next key.
            fit_screen();
            const dos::input_event e = dos::next_input(in);
            if (e.kind == dos::input_event::key) {
                // 2. Take it.
                key = e.code;
                stop_repeat();
                break;
            }
            if (mouse && mouse_poll()) {
                key = poll_key; // a waiting key stays queued
                break;
            }
            // The index pass's progress reaches the status line from the
            // wait itself, whichever loop waits; a file that has grown is
            // shown here, where no pop-up covers the page.
            fin->follow_growth();
            if (fallback_handle >= 0 && !fin->waiting_for_data()) forget_fallback();
            in.timeout_ms = mouse ? mouse_wait_timeout() : -1;
        }
        // 3. The pointer stays off the screen while the command draws.
        hide_pointer();
        // 4. Only the scan code counts: Shift, Ctrl, Alt and NumLock do not.
        const unsigned scan = dos::scan_of(key);
        // 5. The command of the key's row; a key without a row does nothing.
        //    An ERROR box shown during it comes back with it (one shown
        //    before keeps no key).
        const dos::reported<then> done = dos::reporting([&] { return dispatch(scan); });
        // 6. Commands that opened a pop-up go straight back to polling, so the
        //    key that closed it is the next command.
        if (done.value == then::discard_keys) after_command(done.fault.key);
    }
}

qob_shell::then qob_shell::dispatch(unsigned scan) {
    for (const dispatch_row& r : dispatch_table)
        if (r.key == scan) return (this->*r.command)();
    return then::discard_keys;
}

void qob_shell::after_command(uint16_t kept) {
    show_pointer();
    // The key that closed an ERROR box during the command is the next
    // command; the keys typed behind it go with the others.
    const dos::input_event next =
        dos::next_input(dos::input_wait{dos::input_wait::no_wait, dos::input_wait::leave});
    const bool keep = kept != 0 && next.kind == dos::input_event::key && next.code == kept;
    if (keep) dos::next_input(dos::input_wait{dos::input_wait::no_wait, dos::input_wait::take});
    // Keys typed while the command ran; never those that come later.
    if (dos::drop_typed_keys() > 0) stop_repeat();
    if (keep) dos::store_key(kept);
}

void qob_shell::shut_down() {
    put_back();
    // 6. The mouse object (which puts the driver back), the help box and the
    //    Colors, Options and Drive menus, in this order.
    release_mouse();
    help_box.reset();
    colors_menu.reset();
    options_menu.reset();
    drive_menu.reset();
}

void qob_shell::put_back() {
    // 1. The colour record back to the configuration file.
    write_config();
    // 2. The viewed file.
    forget_fallback();
    if (newhandle >= 0) dos::close(newhandle);
    newhandle = -1;
    // 3. Back where the user was.
    if (orgdrive >= 0) dos::setdisk(orgdrive);
    if (orgdir[0]) dos::chdir(orgdir);
    // 4. The pointer off the screen.
    hide_pointer();
    // 5. The screen as it was.
    dos::textmode(orgmode);
    dos::_setcursortype(dos::_NORMALCURSOR);
    dos::clrscr();
}

qob_shell::then qob_shell::quit_command() {
    if (fallback_handle >= 0 && fin->waiting_for_data()) {
        // Esc on a FIFO chosen in the picker that nobody writes: back to the
        // file shown before, at its first page.
        dos::close(newhandle);
        newhandle = fallback_handle;
        fallback_handle = -1;
        viewed_name = fallback_name;
        errorcode = fin->open(viewed_name.c_str(), newhandle);
        if (errorcode == 0) errorcode = fin->gotostart();
        return then::discard_keys;
    }
    quit = true;
    return then::discard_keys;
}

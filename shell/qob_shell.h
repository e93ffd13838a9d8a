// The program shell's state and its run: start-up, command line, main loop
// with its dispatch table, shutdown. Private to the shell's own files; the
// class's work is split by topic over qob_shell*.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "shell/config_file.h"

namespace engine {
class index_pass_hook;
}
class showstrm;
class t_menu;
class t_info;
class t_mouse;

class qob_shell {
  public:
    qob_shell();
    ~qob_shell();
    qob_shell(const qob_shell&) = delete;
    qob_shell& operator=(const qob_shell&) = delete;

    // The whole program; returns its exit status. --utf8, wherever it
    // stands, turns the UTF-8 text mode on and is no argument otherwise;
    // --raw the same way shows a compressed file's own bytes.
    int run(int argc, char** argv);
    // For tests: the viewer's index passes use `hook` (before run).
    void index_hook(engine::index_pass_hook* hook) { pass_hook = hook; }
    // The scan codes of the dispatch table's rows.
    static std::vector<uint16_t> keys();

  private:
    // What the main loop does once a command has run.
    enum class then { discard_keys, poll };
    struct dispatch_row {
        uint16_t key; // scan code (dos::scan_of)
        then (qob_shell::*command)();
    };
    static const dispatch_row dispatch_table[];

    // The colour record: topbanner, botbanner, text, help, key, border and
    // scrollbar colours.
    unsigned char cfg_info[7];
    dos::text_info vid_info{};
    std::unique_ptr<showstrm> fin; // the one viewer
    engine::index_pass_hook* pass_hook = nullptr;
    unsigned char txtmode = 0;
    unsigned char orgmode = 0;
    unsigned char screen = 25;
    int errorcode = 0;
    int newhandle = -1;
    char orgdir[4096];
    int orgdrive = -1;
    bool quit = false;
    bool utf8_text = false; // --utf8 or QOB_UTF8: the viewer starts in the UTF-8 text mode
    bool raw_bytes = false; // --raw: a compressed file shows its own bytes, not its data

    // The configuration file (qob_shell_colors.cpp): where the colour record
    // came from at start-up, and whether it goes back there at the end; why
    // changed colours could not be saved, told once the screen is gone.
    config_file cfgfile;
    std::string colours_lost;

    // The long-lived pop-ups and the mouse object, in the order they are
    // built; destroyed in the opposite order.
    std::unique_ptr<t_menu> drive_menu;   // qob_shell_files.cpp
    std::unique_ptr<t_menu> options_menu; // qob_shell_options.cpp
    std::unique_ptr<t_menu> colors_menu;  // qob_shell_colors.cpp
    std::unique_ptr<t_info> help_box;     // qob_shell_options.cpp
    std::unique_ptr<t_mouse> mouse_obj;   // qob_shell_mouse.cpp
    int mouse = 0;                        // 1 when a mouse driver was found

    // The mouse poll of the main loop (qob_shell_mouse.cpp): the event mask
    // of the newest event while it is a press that stands for a key (0: no
    // such press), its ring slot, and the key code the poll stands for.
    // While a button is held, its command repeats at repeat_at (console
    // clock; 0: the next repeat is not timed yet), and `repeats` counts the
    // repeats of this press.
    int held_code = 0;
    int slot = 0;
    unsigned poll_key = 0;
    int64_t repeat_at = 0;
    int repeats = 0;

    // The file picker and the drive list (qob_shell_files.cpp).
    std::string newfile;     // the chosen entry's exact name; empty: none chosen
    std::string viewed_name; // the name the viewer was given; it keeps a pointer to it
    // A FIFO chosen in the picker that no writer has opened yet: the file
    // shown before it stays open, and Esc goes back to it until data comes.
    int fallback_handle = -1;
    std::string fallback_name;
    std::string drives; // the Drive menu's text: " A: " per drive
    int drive_menu_size = 0;

    // Start-up and shutdown (qob_shell.cpp). start_up returns false when the
    // program ends during start-up (with end_status).
    bool start_up(int argc, char** argv);
    bool command_line(int argc, char** argv);
    bool take_standard_input(); // -s, or no file name with data piped in
    // The usage text for the user's terminal, after `message` when the run
    // failed (the text then goes to standard error, and the run ends with
    // status 1); the cursor and the mouse driver put back, the file closed.
    void early_end(const char* message);
    // The run ends as the file `name` cannot be opened: the message and the
    // usage text, then which file and why, as other programs say it.
    void cannot_open(const std::string& name);
    // The exit status of a run that ends during start-up or by the fatal
    // exit: 0, or 1 when it failed.
    int end_status = 0;
    void main_loop();
    // Runs the command of a key's row (scan code); a code without a row does
    // nothing and ends with the after-command step.
    then dispatch(unsigned scan);
    // `kept`: the key that closed an ERROR box during the command, or 0.
    void after_command(uint16_t kept);
    void shut_down();
    // Shutdown steps 1 to 5: the record saved, the file closed, the folder,
    // pointer and screen as the user had them.
    void put_back();
    // The running shell's end by SIGINT, SIGTERM or SIGHUP, from whatever
    // loop noticed it: the normal end's steps that reach outside the program,
    // then the terminal back; the platform then ends the process by the
    // signal. The pop-ups and the viewer are left to the process's end.
    static void end_by_signal(int sig);

    // Critical errors and the screen mode (qob_shell_screen.cpp).
    void install_error_handler(); // start-up step 1
    void set_mode();
    then screen_mode_command(); // F12
    // After the window changed size: the screen is its size again and the
    // page is drawn anew at it. False when the screen's size stands.
    bool fit_screen();

    // Colours and the configuration file (qob_shell_colors.cpp).
    void read_config();       // start-up step 5
    void write_config();      // shutdown step 1 and the fatal exit
    void tell_colours_lost(); // after the terminal is given back
    then colors_command();    // C

    // Options, help (qob_shell_options.cpp); the Options and Colors menus,
    // the help box and the mouse object built at start-up step 7.
    void build_pop_ups();
    then options_command(); // O
    then help_command();    // H, F1

    // The mouse in the main loop (qob_shell_mouse.cpp).
    void detect_mouse();      // start-up step 8
    void set_mouse_range();   // start-up step 12, after a new screen mode
    void show_pointer();      // driver function 1, when there is a mouse
    void hide_pointer();      // driver function 2, when there is a mouse
    bool mouse_poll();        // one poll: true when it stands for a key (poll_key)
    int mouse_wait_timeout(); // how long the main loop may sleep: -1 none
    // A key ends a held button's repeat: a release that never comes (the
    // terminal lost it) would otherwise repeat the command for ever.
    void stop_repeat();
    void release_mouse(); // every end: the driver as it was
    then mark_command();  // F8: marking takes the mouse, so the pointer shows

    // Files and drives (qob_shell_files.cpp).
    void find_drives();      // start-up step 6
    void build_drive_menu(); // start-up step 7, the first of the pop-ups
    void getafile();
    bool open_picked_file(); // start-up without a file name
    // Opens `name` read-only and hands it to the viewer (errorcode: the
    // viewer's result); false, with errorcode set, when it cannot be opened.
    bool open_viewed(const std::string& name);
    // The fatal exit: the configuration written, the terminal restored, the
    // message and the usage text; the run then ends as soon as the caller
    // returns (fatal is set), with status 0 when no file was chosen, 1 when
    // the one chosen cannot be opened (`name`; which and why are said too).
    void err_exit(const std::string& name = std::string());
    bool fatal = false;
    then files_command(); // F
    then drive_command(); // D

    then quit_command();
    void forget_fallback();
    template <int (showstrm::*command)()> then viewer_command();
};

// The program shell's state and its run: start-up, command line, main loop
// with its dispatch table, shutdown. Private to the shell's own files.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/console.h"

class showstrm;

class qob_shell {
  public:
    qob_shell();
    ~qob_shell();
    qob_shell(const qob_shell&) = delete;
    qob_shell& operator=(const qob_shell&) = delete;

    // The whole program; returns its exit status.
    int run(int argc, char** argv);

  private:
    // What the main loop does once a command has run.
    enum class then { discard_keys, poll };
    struct dispatch_row {
        uint16_t key; // scan code: key code & key_mask
        then (qob_shell::*command)();
    };
    static const dispatch_row dispatch_table[];
    static constexpr unsigned key_mask = 0xFF00;

    // The colour record: topbanner, botbanner, text, help, key, border and
    // scrollbar colours.
    unsigned char cfg_info[7];
    dos::text_info vid_info{};
    std::unique_ptr<showstrm> fin; // the one viewer
    unsigned char txtmode = 0;
    unsigned char orgmode = 0;
    unsigned char screen = 25;
    int errorcode = 0;
    int newhandle = -1;
    char orgdir[4096];
    int orgdrive = -1;
    bool quit = false;

    // Returns false when the program ends during start-up (*status: how).
    bool start_up(int argc, char** argv, int* status);
    bool command_line(int argc, char** argv, int* status);
    void early_end(const char* message);
    void main_loop();
    void after_command();
    void shut_down();

    then quit_command();
    template <int (showstrm::*command)()> then viewer_command();
};

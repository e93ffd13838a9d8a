// The BIOS printer service: finds the destination and runs one print_job per
// printout.
#include "platform/printer.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/print_job.h"

namespace dos {

namespace {

// The end of the program waits this long at most for a printout to finish.
constexpr int finish_bound_ms = 5000;
constexpr int status_ready = PRN_NOT_BUSY | PRN_SELECTED;
constexpr int status_busy = 0; // neither bit: the caller polls on
constexpr int status_failed = PRN_SELECTED | PRN_IO_ERROR | PRN_TIMEOUT;
const char* const no_printer = "There is no printer: set QOB_PRINTER or install lp.";

struct destination {
    bool exists = false;
    print_job::kind_t kind = print_job::to_file;
    std::string target;
};

print_job job;
bool failed = false;           // the printout in progress was given up
const char* problem = nullptr; // of the last printout
bool overridden = false;
std::string override_spec;
int give_up_ms = 0; // 0: a busy printer is never given up by time
bool exit_hook = false;

// A program of that name on PATH (an empty PATH entry is the current directory).
std::string on_path(const char* name) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string all(path);
    for (size_t start = 0;;) {
        size_t end = all.find(':', start);
        std::string dir = all.substr(start, end == std::string::npos ? end : end - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        struct stat st;
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos) return {};
        start = end + 1;
    }
}

destination find_destination() {
    destination d;
    const char* spec = overridden ? override_spec.c_str() : std::getenv("QOB_PRINTER");
    if (spec) {
        d.kind = spec[0] == '|' ? print_job::to_shell : print_job::to_file;
        d.target = spec[0] == '|' ? spec + 1 : spec;
        d.exists = d.target.find_first_not_of(' ') != std::string::npos;
        return d;
    }
    for (const char* name : {"lp", "lpr"}) {
        d.target = on_path(name);
        if (!d.target.empty()) {
            d.kind = print_job::to_program;
            d.exists = true;
            return d;
        }
    }
    return d;
}

void take_failure() {
    if (job.problem() && !failed) {
        failed = true;
        problem = job.problem();
    }
}

// Ends the printout in progress. The job keeps its problem, and the failed
// status stays, until the next printout starts.
void end_printout() {
    if (!job.active()) return;
    job.finish(give_up_ms > 0 ? give_up_ms : finish_bound_ms);
    take_failure();
}

void start_printout() {
    end_printout();
    failed = false;
    problem = nullptr;
    destination d = find_destination();
    if (!d.exists) {
        failed = true;
        problem = no_printer;
    } else if (!job.start(d.kind, d.target, give_up_ms)) {
        failed = true;
        problem = job.problem();
    }
}

int status() {
    if (failed) return status_failed;
    if (job.active()) {
        const bool busy = job.busy();
        take_failure();
        return failed ? status_failed : busy ? status_busy : status_ready;
    }
    return find_destination().exists ? status_ready : status_failed;
}

} // namespace

int biosprint(int command, int byte, int port) {
    if (!exit_hook) {
        exit_hook = true;
        std::atexit(printer_finish);
    }
    if (port != 0) return status_failed;
    if (command == 1) {
        start_printout();
    } else if (command == 0 && !failed) {
        if (!job.active()) start_printout(); // a byte with no initialisation
        if (job.active() && !job.put(static_cast<unsigned char>(byte))) take_failure();
    }
    return status();
}

void printer_finish() {
    end_printout();
}

const char* printer_problem() {
    return problem;
}

void printer_destination(const char* spec) {
    end_printout();
    failed = false;
    problem = nullptr;
    overridden = spec != nullptr;
    override_spec = spec ? spec : "";
}

void printer_give_up_after(int ms) {
    give_up_ms = ms > 0 ? ms : 0;
}

printout_end printer_end_step() {
    if (!job.active()) return printout_end::done;
    const print_job::ending e = job.end_step();
    take_failure();
    switch (e) {
    case print_job::ending::sending:
        return printout_end::sending;
    case print_job::ending::printing:
        return printout_end::printing;
    default:
        return printout_end::done;
    }
}

int printer_wait_handle(bool* output) {
    *output = false;
    return job.active() ? job.wait_handle(output) : -1;
}

void printer_leave_running() {
    job.leave_running();
}

void printer_give_up(const char* why) {
    if (!job.active()) return;
    job.give_up(why);
    take_failure();
}

} // namespace dos

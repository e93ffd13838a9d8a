// The configuration file on this system: a file of the user's configuration
// folder, read at start-up and replaced whole at the end of the run.
#include "shell/config_file.h"

#include <cstdlib>
#include <cstring>

#include "platform/small_file.h"

namespace {

const char* const cannot_write = "It cannot be written.";
const char* const not_a_record = "It is not a colour record: it holds more than 7 bytes.";

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Everything before the last '/', or "." for a bare name.
std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

config_file::place config_file::location() {
    place p;
    const std::string own = env("QOB_CONFIG");
    if (!own.empty()) {
        p.path = dos::absolute_path(own);
        p.base = folder_of(p.path);
        return p;
    }
    // A relative XDG_CONFIG_HOME is no location (it would depend on the
    // folder QOB was started in).
    const std::string xdg = env("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg[0] == '/') {
        p.base = xdg;
        p.path = xdg + "/qob/qob.cfg";
        return p;
    }
    const std::string home = dos::absolute_path(env("HOME"));
    if (!home.empty()) {
        p.base = home;
        p.path = home + "/.config/qob/qob.cfg";
    }
    return p;
}

int config_file::take(const unsigned char* data, std::size_t size, unsigned char* record) {
    const int n =
        size < static_cast<std::size_t>(record_size) ? static_cast<int>(size) : record_size;
    if (n > 0) std::memcpy(record, data, static_cast<std::size_t>(n));
    return n;
}

int config_file::open(const place& where, unsigned char* record) {
    // A run that was killed while it wrote the record left its temporary
    // file beside it: cleared at the next start.
    if (!where.path.empty()) dos::clear_stale_temps(dos::resolved_path(where.path));
    const int n = read(where, record);
    std::memcpy(taken_, record, record_size);
    return n;
}

int config_file::read(const place& where, unsigned char* record) {
    where_ = where;
    writable_ = false;
    unwritable_why_ = cannot_write;
    held_size_ = 0;
    problem_.clear();
    if (where_.path.empty()) return 0;
    // One byte more than a record tells a colour record from a longer file.
    unsigned char bytes[record_size + 1];
    const dos::file_peek there = dos::peek_file(where_.path, bytes, sizeof bytes);
    if (there.kind != dos::file_peek::regular) {
        // A file not there yet is created at the end. Anything else (no
        // permission, a file where a folder should be, a dangling link, a
        // directory or a device) is left as it is.
        writable_ = there.kind == dos::file_peek::missing;
        return 0;
    }
    held_size_ = take(bytes, there.got, held_);
    if (there.got > static_cast<size_t>(record_size))
        unwritable_why_ = not_a_record;
    else
        writable_ = there.writable; // a file the user made read-only keeps its content
    return take(bytes, there.got, record);
}

// Only colours the run changed are worth a word: a record the file did not
// hold whole is written as well when it can be, quietly.
bool config_file::refused(const char* why) {
    if (changed_) problem_ = "The colours were not saved in " + where_.path + ". " + why;
    return false;
}

bool config_file::write(const unsigned char* record) {
    problem_.clear();
    // Unchanged by this run: nothing to save, and a record that another run
    // saved meanwhile stays.
    if (held_size_ == record_size && std::memcmp(record, held_, record_size) == 0) return true;
    changed_ = std::memcmp(record, taken_, record_size) != 0;
    if (where_.path.empty()) {
        if (changed_)
            problem_ = "The colours were not saved: there is no folder for them (HOME is not set).";
        return false;
    }
    if (!writable_) return refused(unwritable_why_);
    // The folders between the base (which must exist: a missing home is
    // not made up) and the file.
    if (!dos::make_folders_between(where_.base, where_.path)) return refused(cannot_write);
    // Through a link, the file it names is replaced and the link kept.
    const std::string target = dos::resolved_path(where_.path);
    // What is there now decides, not what was there at the start: only a
    // colour record (or nothing) is replaced, and never the viewed file.
    unsigned char bytes[record_size + 1];
    const dos::file_peek now = dos::peek_file(target, bytes, sizeof bytes);
    int mode = -1;
    if (now.kind == dos::file_peek::regular) {
        if (now.refused) return refused(now.refused);
        if (now.got > static_cast<size_t>(record_size)) return refused(not_a_record);
        if (now.got == static_cast<size_t>(record_size) && std::memcmp(bytes, record, now.got) == 0)
            return true; // it holds the record already
        mode = static_cast<int>(now.mode);
    } else if (now.kind != dos::file_peek::missing) {
        return refused(cannot_write);
    }
    if (!dos::replace_file(target, record, record_size, mode)) return refused(cannot_write);
    std::memcpy(held_, record, record_size);
    std::memcpy(taken_, record, record_size);
    held_size_ = record_size;
    return true;
}

// The configuration file: where it lives, reading the 7-byte colour record
// from it, and writing the record back whole or not at all.
#pragma once

#include <cstddef>
#include <string>

class config_file {
  public:
    static constexpr int record_size = 7;

    // Where the file lives: $QOB_CONFIG when set, else
    // $XDG_CONFIG_HOME/qob/qob.cfg, else $HOME/.config/qob/qob.cfg. `base`
    // is the folder that must exist already; the folders between it and the
    // file are created when the record is written. An empty path: nowhere.
    struct place {
        std::string path;
        std::string base;
    };
    static place location();

    // The bytes a file holds, as the record takes them: the first
    // record_size of them replace the record's bytes, the others keep their
    // values. Returns how many were taken. Any length is safe.
    static int take(const unsigned char* data, std::size_t size, unsigned char* record);

    // Reads the file at `where` into the record (as take does) and finds out
    // whether it may be written back: a missing file may be created; a
    // directory, a device or a read-only file is left as it is. Returns the
    // number of bytes taken; nothing is kept open.
    int open(const place& where, unsigned char* record);
    // The record as the whole file: written beside it and renamed over it, so
    // that the file holds the old record or the new, never part of one.
    // False (and the file untouched) when it may not or cannot be written.
    bool write(const unsigned char* record) const;

    bool writable() const { return writable_; }
    const std::string& path() const { return where_.path; }

  private:
    bool make_folders() const;

    place where_;
    bool writable_ = false;
};

// The configuration file: where it lives, reading the 7-byte colour record
// from it, and writing the record back whole or not at all, only when it
// changed and only over a colour record of its own.
#pragma once

#include <cstddef>
#include <string>

class config_file {
  public:
    static constexpr int record_size = 7;

    // Where the file lives: $QOB_CONFIG when set, else
    // $XDG_CONFIG_HOME/qob/qob.cfg, else $HOME/.config/qob/qob.cfg, made
    // absolute from the current folder (the run may move to another). `base`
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
    // directory, a device, a read-only file, or a file longer than a record
    // (someone else's file: its first bytes are read all the same) is left
    // as it is. Temporary files of the record that earlier runs left when
    // killed mid-write are removed. Returns the number of bytes taken;
    // nothing is kept open.
    int open(const place& where, unsigned char* record);
    // The record back to the file, when it differs from what the file held
    // at open: written beside it and renamed over it, so that the file holds
    // the old record or the new, never part of one. Nothing is written when
    // the record is unchanged, or the file already holds it. False when the
    // record needed saving and was not (problem() says why; the file is
    // untouched): the place may not or cannot take it, the file there now is
    // not a colour record, or it is the file being viewed.
    bool write(const unsigned char* record);
    // Why the last write did not save the colours changed since open, in a
    // sentence that names the file; empty when it did, or they had not
    // changed.
    const std::string& problem() const { return problem_; }

    bool writable() const { return writable_; }
    const std::string& path() const { return where_.path; }

  private:
    int read(const place& where, unsigned char* record);
    bool refused(const char* why);

    place where_;
    bool writable_ = false;
    const char* unwritable_why_ = nullptr; // when not writable_
    unsigned char held_[record_size] = {};
    int held_size_ = 0;                     // bytes the file held at open, up to record_size
    unsigned char taken_[record_size] = {}; // the record as open left it
    bool changed_ = false;                  // the record to write is not that one
    std::string problem_;
};

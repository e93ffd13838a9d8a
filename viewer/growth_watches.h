// The wait's watches on a file that grows: on a stream's source while its
// copy may take more, and on a file's changes where the system has a change
// watch for it. Each watch is removed with the object, or by stop().
#pragma once

#include "platform/console.h"

namespace viewer {

class growth_watches {
  public:
    growth_watches() = default;
    ~growth_watches() { stop(); }
    growth_watches(const growth_watches&) = delete;
    growth_watches& operator=(const growth_watches&) = delete;

    // The file's changes wake the wait; false where the file has no change
    // watch (its length must then be looked at now and then).
    bool watch_changes(int handle);
    // Whether its changes are watched; changed takes the changes reported
    // (without waiting): true when there were any.
    bool changes_watched() const { return change_fd_ >= 0; }
    bool changed() const;
    // The stream's source wakes the wait while `on`.
    void watch_source(int handle, bool on);
    void stop();

  private:
    dos::handle_watch source_;
    int change_fd_ = -1; // the file's change watch, or -1
    dos::handle_watch change_;
};

} // namespace viewer

// The wait's watches on a growing file, taken and given back.
#include "viewer/growth_watches.h"

#include "platform/file_watch.h"
#include "platform/stream.h"

namespace viewer {

// Needs stop() first when a file is already watched: the new descriptor overwrites change_fd_
// without giving the old one back.
bool growth_watches::watch_changes(int handle) {
    change_fd_ = dos::watch_file(handle);
    if (change_fd_ < 0) return false;
    change_ = dos::handle_watch(change_fd_, false);
    return true;
}

bool growth_watches::changed() const {
    return dos::file_changed(change_fd_);
}

void growth_watches::watch_source(int handle, bool on) {
    // While a source is watched, further calls with on true change nothing, even for another
    // handle.
    if (on && !source_) source_ = dos::handle_watch(dos::stream_source(handle), false);
    if (!on) source_.reset();
}

void growth_watches::stop() {
    source_.reset();
    // The wait's watch uses change_fd_, so it goes before the descriptor is given back.
    change_.reset();
    dos::unwatch_file(change_fd_);
    change_fd_ = -1;
}

} // namespace viewer

// The read-ahead bound of a stream's copy and the pulls past it.
#include "viewer/read_ahead.h"

#include <algorithm>

namespace viewer {

int64_t read_ahead::allowance(int64_t copied, const std::function<int64_t()>& room) {
    int64_t may = 0;
    if (pull_end_ > copied)
        may = pull_end_ - copied;
    else if (bound_ > copied)
        may = std::max<int64_t>(std::min(bound_ - copied, room()), 0);
    paused_ = may == 0;
    return may;
}

void read_ahead::pull_to(int64_t length) {
    pull_end_ = std::max(pull_end_, length);
    paused_ = false;
}

} // namespace viewer

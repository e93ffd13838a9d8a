// Armed device faults, taken in the order they were armed.
#include "platform/fault_seam.h"

#include <mutex>
#include <vector>

namespace dos::fault_seam {

namespace {
// Keeps the armed faults in a list that take searches in arming order, removing the fault whose
// errno it returns. The list is touched only under lock; armed mirrors its size, so due can skip
// the lock when it reads zero.
struct fault {
    op what;
    int handle;
    int err;
    int after;      // matching calls still to go through
    int64_t offset; // the byte whose read fails, or -1: any call
};
std::mutex lock;
std::vector<fault> faults; // under lock

bool matches(const fault& f, op what, int handle, int64_t at, size_t count) {
    if (f.what != what || (f.handle != any_handle && f.handle != handle)) return false;
    if (f.offset < 0) return true;
    // Testing f.offset >= at first keeps the difference from going negative before the unsigned
    // cast. Offset 100 matches 8 bytes at 96 (4 < 8), not 8 bytes at 92.
    return at >= 0 && f.offset >= at && static_cast<uint64_t>(f.offset - at) < count;
}
} // namespace

std::atomic<int> armed{0};

void arm(op what, int handle, int err, int after) {
    std::lock_guard<std::mutex> hold(lock);
    faults.push_back({what, handle, err, after, -1});
    armed.store(static_cast<int>(faults.size()));
}

void arm_at(op what, int handle, int err, int64_t offset) {
    std::lock_guard<std::mutex> hold(lock);
    // A negative offset becomes 0, because -1 would match any call.
    faults.push_back({what, handle, err, 0, offset < 0 ? 0 : offset});
    armed.store(static_cast<int>(faults.size()));
}

void clear() {
    std::lock_guard<std::mutex> hold(lock);
    faults.clear();
    armed.store(0);
}

int take(op what, int handle, int64_t at, size_t count) {
    std::lock_guard<std::mutex> hold(lock);
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (!matches(*it, what, handle, at, count)) continue;
        // The first match ends the search even while counting down, so later matching faults keep
        // their counts.
        if (it->after > 0) {
            --it->after;
            return 0;
        }
        // Copied out first, since erase invalidates the iterator.
        int err = it->err;
        faults.erase(it);
        armed.store(static_cast<int>(faults.size()));
        return err;
    }
    return 0;
}

} // namespace dos::fault_seam

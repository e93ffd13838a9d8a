// Armed device faults, taken in the order they were armed.
#include "platform/fault_seam.h"

#include <vector>

namespace dos::fault_seam {

namespace {
struct fault {
    op what;
    int handle;
    int err;
    int after; // matching calls still to go through
};
std::vector<fault> faults;
} // namespace

int armed = 0;

void arm(op what, int handle, int err, int after) {
    faults.push_back({what, handle, err, after});
    armed = static_cast<int>(faults.size());
}

void clear() {
    faults.clear();
    armed = 0;
}

int take(op what, int handle) {
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (it->what == what && (it->handle == any_handle || it->handle == handle)) {
            if (it->after > 0) {
                --it->after;
                return 0;
            }
            int err = it->err;
            faults.erase(it);
            armed = static_cast<int>(faults.size());
            return err;
        }
    }
    return 0;
}

} // namespace dos::fault_seam

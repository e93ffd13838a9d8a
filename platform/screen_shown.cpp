// The calls waiting for the next show of the screen. Only the screen's
// thread registers, forgets and shows, so the list needs no lock.
#include "platform/screen_shown.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace dos {

namespace {
struct waiting_call {
    void (*fn)(void*);
    void* arg;
};
// Never destroyed: a caller may take its call back while the program's
// statics are destroyed at exit.
std::vector<waiting_call>& waiting() {
    static std::vector<waiting_call>* calls = new std::vector<waiting_call>;
    return *calls;
}
} // namespace

void when_screen_shown(void (*fn)(void*), void* arg) {
    if (fn) waiting().push_back({fn, arg});
}

void forget_screen_shown(void* arg) {
    std::vector<waiting_call>& calls = waiting();
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [&](const waiting_call& c) { return c.arg == arg; }),
                calls.end());
}

void note_screen_shown() {
    if (waiting().empty()) return;
    // Taken first: a call may ask again, for the show after this one.
    std::vector<waiting_call> now;
    now.swap(waiting());
    for (const waiting_call& c : now) c.fn(c.arg);
}

} // namespace dos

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
std::vector<waiting_call> waiting;
} // namespace

void when_screen_shown(void (*fn)(void*), void* arg) {
    if (fn) waiting.push_back({fn, arg});
}

void forget_screen_shown(void* arg) {
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                 [&](const waiting_call& c) { return c.arg == arg; }),
                  waiting.end());
}

void note_screen_shown() {
    if (waiting.empty()) return;
    // Taken first: a call may ask again, for the show after this one.
    std::vector<waiting_call> now;
    now.swap(waiting);
    for (const waiting_call& c : now) c.fn(c.arg);
}

} // namespace dos

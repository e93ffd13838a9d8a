// The one wait of the program: the tasks that run whichever loop waits, the
// handles that end a wait, and the sleep itself in the backend.
#include <algorithm>
#include <poll.h>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/console.h"

namespace dos {

namespace {

struct task_entry {
    int id;
    std::function<int()> run;
};
struct watch_entry {
    int id;
    backend::watch what;
};

// Owned by the main thread; tasks may add and remove tasks while they run.
std::vector<task_entry> tasks;
std::vector<watch_entry> watches;
int last_id = 0;
bool in_tasks = false; // a task that waits runs no task meanwhile

// Runs every task once; the shortest time any of them asks for, within
// timeout_ms.
int run_tasks(int timeout_ms) {
    if (in_tasks || tasks.empty()) return timeout_ms;
    in_tasks = true;
    std::vector<int> ids;
    ids.reserve(tasks.size());
    for (const task_entry& t : tasks) ids.push_back(t.id);
    for (int id : ids) {
        auto it = std::find_if(tasks.begin(), tasks.end(),
                               [id](const task_entry& t) { return t.id == id; });
        if (it == tasks.end()) continue;    // removed by a task before it
        std::function<int()> run = it->run; // a task may remove itself
        const int wants = run();
        if (wants >= 0 && (timeout_ms < 0 || wants < timeout_ms)) timeout_ms = wants;
    }
    in_tasks = false;
    return timeout_ms;
}

} // namespace

bool wait_input(int timeout_ms) {
    timeout_ms = run_tasks(timeout_ms);
    std::vector<backend::watch> now;
    now.reserve(watches.size());
    for (const watch_entry& w : watches) now.push_back(w.what);
    return backend::wait_input(timeout_ms, now.data(), now.size());
}

void delay(unsigned ms) {
    // Real time, spent in the one wait: the work behind the screen goes on,
    // and keys typed meanwhile stay queued for what follows. Where the clock
    // is a script's, the time just passes.
    if (!backend::clock_runs()) {
        backend::sleep_ms(ms);
        return;
    }
    const int64_t until = backend::now_ms() + ms;
    for (int64_t left = ms; left > 0; left = until - backend::now_ms())
        wait_input(static_cast<int>(left));
}

void wake_input() {
    backend::wake();
}

bool wait_wake(int timeout_ms) {
    return backend::wait_wake(timeout_ms);
}

bool wait_handle_ready(int handle, bool output, int timeout_ms) {
    return backend::wait_handle_ready(handle, output, timeout_ms);
}

int job_grace_ms() {
    return backend::job_grace_ms();
}

wait_task::wait_task(std::function<int()> task) : id_(++last_id) {
    tasks.push_back(task_entry{id_, std::move(task)});
}

wait_task& wait_task::operator=(wait_task&& o) noexcept {
    if (this != &o) {
        reset();
        id_ = std::exchange(o.id_, 0);
    }
    return *this;
}

void wait_task::reset() {
    if (id_ == 0) return;
    const int id = std::exchange(id_, 0);
    tasks.erase(std::remove_if(tasks.begin(), tasks.end(),
                               [id](const task_entry& t) { return t.id == id; }),
                tasks.end());
}

handle_watch::handle_watch(int handle, bool output) : id_(++last_id) {
    watches.push_back(
        watch_entry{id_, backend::watch{handle, static_cast<short>(output ? POLLOUT : POLLIN)}});
}

handle_watch& handle_watch::operator=(handle_watch&& o) noexcept {
    if (this != &o) {
        reset();
        id_ = std::exchange(o.id_, 0);
    }
    return *this;
}

void handle_watch::reset() {
    if (id_ == 0) return;
    const int id = std::exchange(id_, 0);
    watches.erase(std::remove_if(watches.begin(), watches.end(),
                                 [id](const watch_entry& w) { return w.id == id; }),
                  watches.end());
}

} // namespace dos

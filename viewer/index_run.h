// The viewer's run of the index pass over the viewed file: the pass itself
// (its workers write the viewer's line table, which outlives them), whether
// it runs in the background, the hook the tests give it, whether the pass
// over this file has begun, and whether its read fault has been told.
#pragma once

#include <memory>

namespace engine {
class index_pass;
class index_pass_hook;
} // namespace engine

namespace viewer {

class index_run {
  public:
    index_run();
    ~index_run(); // stops the pass's workers
    index_run(const index_run&) = delete;
    index_run& operator=(const index_run&) = delete;

    // The pass over this file has begun and has ended.
    bool ended() const;

    // Held by pointer so that this header brings no threads with it.
    std::unique_ptr<engine::index_pass> pass;
    bool background = false;                 // the shell's choice: indexed while every key works
    engine::index_pass_hook* hook = nullptr; // for tests; outlives the passes
    bool started = false;        // the pass over this file has begun (pass is not the last one's)
    bool fault_reported = false; // its read fault has been told
};

} // namespace viewer

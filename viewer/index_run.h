// The viewed file's line index and what fills it: the line table, the
// index pass (its workers write the table, which outlives them) with its
// bookkeeping (in the background or not, the hook the tests give it, begun,
// its read fault told), and the tail count of the bytes the file gained
// after the pass was started.
#pragma once

#include <cstdint>
#include <memory>

#include "text/line_table.h"
#include "text/tail_count.h"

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

    // Lines and columns of every block end, entries 0 .. blocks + 1.
    engine::line_table lines;
    int64_t blocks = 0; // the file's blocks of block_size bytes, the last one short
    // Held by pointer so that this header brings no threads with it.
    std::unique_ptr<engine::index_pass> pass;
    // The pass counts the bytes it was started on, the tail the ones the
    // file gained since.
    engine::tail_count tail;
    bool background = false;                 // the shell's choice: indexed while every key works
    engine::index_pass_hook* hook = nullptr; // for tests; outlives the passes
    bool started = false;        // the pass over this file has begun (pass is not the last one's)
    bool fault_reported = false; // its read fault has been told
};

} // namespace viewer

// The viewer's run of the index pass: the pass made and ended with it.
#include "viewer/index_run.h"

#include "text/index_pass.h"

namespace viewer {

index_run::index_run() : pass(new engine::index_pass) {}
index_run::~index_run() = default;

bool index_run::ended() const {
    return started && pass->done();
}

} // namespace viewer

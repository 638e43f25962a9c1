#include "app/ScriptRunner.h"

#include <cstdio>

#include "app/GameRun.h"

namespace sd::app {

ScriptRunner::ScriptRunner(Engine& engine, const Options& options, Presenter* presenter)
    : engine_(engine), options_(options), presenter_(presenter) {}

int ScriptRunner::run() {
    std::fprintf(stderr, "stuntdrive: scripts are not supported yet\n");
    return 2;
}

}  // namespace sd::app

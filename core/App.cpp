// App: the argument store and its three overridable steps.
#include "core/App.h"

App::~App() {
    App::Cleanup();
}

unsigned long App::Init(int count, char** vector) {
    argc = count;
    argv = vector;
    return 0;
}

void App::Cleanup() {}

unsigned long App::MainLoop() {
    return 0;
}

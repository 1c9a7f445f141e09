// App: a minimal application object with an argument store and three overridable steps.
#pragma once

#include "ORVCoreExport.h"

class ORVCORE_API App {
public:
    App() = default;
    App(const App&) = delete;
    App& operator=(const App&) = delete;
    virtual ~App();
    virtual unsigned long Init(int argc, char** argv);
    virtual void Cleanup();
    virtual unsigned long MainLoop();

    int argc = 0;
    char** argv = nullptr;
};

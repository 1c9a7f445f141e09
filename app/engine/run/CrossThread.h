// Calls handed to another thread's event loop, marked so that ThreadSanitizer sees the order
// Qt's event queues already guarantee.
#pragma once

#include "LinkmoorEngineExport.h"

#include <functional>

class QObject;

// Queues call for the thread of receiver and returns at once. The call is dropped if receiver
// is destroyed first.
LINKMOOR_ENGINE_API void PostToThread(QObject* receiver, std::function<void()> call);

// Runs call on the thread of receiver and returns once it has run; runs it at once when that
// is the calling thread. The receiver's thread must not be waiting for the calling one.
LINKMOOR_ENGINE_API void RunOnThreadAndWait(QObject* receiver, std::function<void()> call);

// Marks that what this thread wrote before HandoffRelease(key) is seen by the thread that
// later calls HandoffAcquire(key). Nothing outside a ThreadSanitizer build; for hand-offs whose
// synchronisation lies inside an uninstrumented library.
LINKMOOR_ENGINE_API void HandoffRelease(const void* key);
LINKMOOR_ENGINE_API void HandoffAcquire(const void* key);

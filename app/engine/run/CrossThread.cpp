// Queued and blocking calls between the workers and the main thread.
//
// Qt's event queues lock inside Qt's own library; unless Qt itself is built for ThreadSanitizer
// those locks are invisible to it, and every queued call would look like a race. The calls
// below tell it about the order the queues guarantee, and nothing more.
#include "app/engine/run/CrossThread.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <memory>

#if defined(__SANITIZE_THREAD__)
#define LINKMOOR_TSAN_BUILD 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LINKMOOR_TSAN_BUILD 1
#endif
#endif

#ifdef LINKMOOR_TSAN_BUILD
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

void HandoffRelease([[maybe_unused]] const void* key) {
#ifdef LINKMOOR_TSAN_BUILD
    __tsan_release(const_cast<void*>(key));
#endif
}

void HandoffAcquire([[maybe_unused]] const void* key) {
#ifdef LINKMOOR_TSAN_BUILD
    __tsan_acquire(const_cast<void*>(key));
#endif
}

namespace {

struct Handoff {
    std::function<void()> call;
    char returned = 0; // the key of the way back
};

// Released before Qt queues the call, acquired first thing by the handler.
std::shared_ptr<Handoff> HandedOff(std::function<void()> call) {
    auto handoff = std::make_shared<Handoff>();
    handoff->call = std::move(call);
    HandoffRelease(handoff.get());
    return handoff;
}

} // namespace

void PostToThread(QObject* receiver, std::function<void()> call) {
    QMetaObject::invokeMethod(
        receiver,
        [handoff = HandedOff(std::move(call))] {
            HandoffAcquire(handoff.get());
            handoff->call();
        },
        Qt::QueuedConnection);
}

void RunOnThreadAndWait(QObject* receiver, std::function<void()> call) {
    if (receiver->thread() == QThread::currentThread()) {
        call();
        return;
    }
    auto handoff = HandedOff(std::move(call));
    QMetaObject::invokeMethod(
        receiver,
        [handoff] {
            HandoffAcquire(handoff.get());
            handoff->call();
            HandoffRelease(&handoff->returned);
        },
        Qt::BlockingQueuedConnection);
    HandoffAcquire(&handoff->returned);
}

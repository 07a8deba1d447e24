#include "desk/qt/BlockingCall.h"

#include "platform/BlockingCall.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <exception>
#include <thread>

namespace {

int runningCalls = 0;

bool onUiThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

// Counts the call as running for as long as it lives.
struct RunningCall {
    RunningCall() { ++runningCalls; }
    ~RunningCall() { --runningCalls; }
    RunningCall(const RunningCall&) = delete;
    RunningCall& operator=(const RunningCall&) = delete;
};

} // namespace

bool blockingCallRunning() { return runningCalls > 0; }

void runBlockingCall(const std::function<void()>& call) {
    if (!onUiThread()) {
        call();
        return;
    }
    const RunningCall running;
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&call, &failure, &loop] {
        try {
            call();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    // Paints, timers and posted events go on; keys, clicks and close requests wait in
    // the window system's queue. When the application is told to quit meanwhile, exec
    // returns at once and the call is waited for without a loop.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

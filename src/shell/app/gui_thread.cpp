/*
 * Carries function calls to the GUI thread by queuing them on a context object that lives there,
 * with or without waiting for the result. A waiting caller and its queued call share a small
 * locked record, whose flags decide whether the caller may still leave or must stay until the work
 * is done. The context has to be set first, since calls are dropped without it. The shutdown mark
 * is never taken back and affects only calls that wait.
 */
#include "app/gui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace tavrel::shell {
namespace {

QPointer<QObject> gui_context;
std::atomic<bool> shutting_down{false};

// What a waiting caller and the GUI thread share about one queued call.
struct PendingCall {
    // Guards the three flags below. Both sides hold the record through a shared_ptr, because the
    // queued lambda can outlast a caller that gave up.
    std::mutex lock;
    std::condition_variable changed;
    bool started = false;
    bool finished = false;
    bool abandoned = false;
};

}  // namespace

void set_gui_context(QObject* context) { gui_context = context; }

void mark_shutting_down() { shutting_down = true; }

bool on_gui_thread() { return gui_context && QThread::currentThread() == gui_context->thread(); }

bool run_on_gui(const std::function<void()>& work) {
    // Queuing and then waiting on this same thread would deadlock, as the loop could not get to
    // the call. This path works during shutdown too.
    if (on_gui_thread()) {
        work();
        return true;
    }
    QPointer<QObject> context = gui_context;
    if (!context || shutting_down) return false;
    auto call = std::make_shared<PendingCall>();
    QMetaObject::invokeMethod(
        context,
        [call, &work] {
            {
                std::lock_guard guard(call->lock);
                if (call->abandoned) return;  // the caller is gone, and `work` with it
                call->started = true;
            }
            work();
            std::lock_guard guard(call->lock);
            call->finished = true;
            call->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock guard(call->lock);
    while (!call->finished) {
        // A started call always finishes; one not started yet is dropped at shutdown.
        if (shutting_down && !call->started) {
            call->abandoned = true;
            return false;
        }
        // mark_shutting_down() does not signal this condition variable, so the 50 ms timeout is
        // what lets a waiting caller notice the shutdown.
        call->changed.wait_for(guard, std::chrono::milliseconds(50));
    }
    return true;
}

void post_to_gui(std::function<void()> work) {
    QPointer<QObject> context = gui_context;
    if (!context) return;
    // Queued even when called on the GUI thread, so `work` never runs inside this call.
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

}  // namespace tavrel::shell

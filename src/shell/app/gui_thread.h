#pragma once
// The one place where work from other threads reaches the GUI thread.
// Window calls from command bodies, the watcher or the follow thread run on
// the GUI thread and their caller waits for the answer; once the shell is
// shutting down such calls are dropped instead of waiting on a dead loop.
#include <functional>
#include <optional>

class QObject;

namespace tavrel::shell {

// `context` lives on the GUI thread for the whole run.
void set_gui_context(QObject* context);
void mark_shutting_down();
bool on_gui_thread();

// Runs `work` on the GUI thread and waits for it. False when it did not run
// because the shell is shutting down.
bool run_on_gui(const std::function<void()>& work);

template <typename T>
std::optional<T> call_on_gui(const std::function<T()>& work) {
    std::optional<T> result;
    if (!run_on_gui([&] { result = work(); })) return std::nullopt;
    return result;
}

// Queues `work` for the GUI thread without waiting.
void post_to_gui(std::function<void()> work);

}  // namespace tavrel::shell

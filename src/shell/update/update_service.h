#pragma once
// Everything the shell needs for self-update in one object: the pending slot,
// its commands and the update task. Created at start-up; the task starts
// after the tray.
#include <memory>
#include <optional>

#include "qt_http_client.h"
#include "qt_install_system.h"
#include "update_runtime.h"
#include "updater/update_commands.h"

namespace tavrel {

class UpdateService {
public:
    // Without a config (a build without an endpoint) no task runs; the
    // commands still answer: nothing pending, "No update is ready".
    UpdateService(std::optional<UpdateConfig> config, EventSink& events, Notifier& notifier, AppControl& app,
                  StoppableClock* clock = nullptr);
    ~UpdateService();

    // What its commands work on (register_update_commands).
    UpdateCommandContext& command_context() { return commands_; }
    // Starts the update task on its own thread (once; nothing without a config).
    void start();
    // Stops the task and removes a download still waiting to be installed.
    void stop();
    const UpdateState& state() const { return state_; }

private:
    QtInstallSystem install_system_;  // first: the configuration asks it for the platform
    std::optional<UpdateConfig> config_;
    EventSink& events_;
    Notifier& notifier_;
    StoppableClock* clock_;
    UpdateState state_;
    QtHttpClient http_;
    UpdateCommandContext commands_;
    std::unique_ptr<UpdateRuntime> runtime_;
};

}  // namespace tavrel

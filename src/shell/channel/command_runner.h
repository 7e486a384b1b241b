#pragma once
// Runs command bodies off the GUI thread: a body may wait seconds on the
// store lock, and window calls it makes are marshalled back by gui_thread.
#include <QFuture>
#include <QJsonObject>
#include <QString>
#include <QThreadPool>

#include "commands/command_registry.h"

namespace tavrel::shell {

// The reply a page receives: {ok: true, json: "<result as JSON text>"} or
// {ok: false, error: "<plain text>"}.
QJsonObject success_reply(const Json& value);
QJsonObject failure_reply(const QString& error);

class CommandRunner {
public:
    explicit CommandRunner(const CommandRegistry& commands);
    ~CommandRunner();

    QFuture<QJsonObject> run(const QString& command, const QString& args_json);
    // Waits for running bodies; called after the event loop has ended.
    void wait_for_done();

private:
    const CommandRegistry& commands_;
    QThreadPool pool_;
};

// Decodes and dispatches one call on the calling thread.
QJsonObject run_command(const CommandRegistry& commands, const std::string& command, const std::string& args_json);

}  // namespace tavrel::shell

#include "channel/command_runner.h"

#include <QtConcurrent/QtConcurrentRun>

namespace tavrel::shell {

QJsonObject success_reply(const Json& value) {
    return QJsonObject{{"ok", true}, {"json", QString::fromStdString(to_compact(value))}};
}

QJsonObject failure_reply(const QString& error) { return QJsonObject{{"ok", false}, {"error", error}}; }

QJsonObject run_command(const CommandRegistry& commands, const std::string& command, const std::string& args_json) {
    Json args = Json::parse(args_json, nullptr, false);
    if (args.is_discarded() || !args.is_object()) {
        return failure_reply(QString("The arguments of %1 are not a JSON object").arg(QString::fromStdString(command)));
    }
    // The registry answers a throwing body with its reason; the reply's text
    // replaces invalid UTF-8 instead of throwing.
    Result<Json> result = commands.dispatch(command, args);
    if (!result) return failure_reply(QString::fromStdString(result.error()));
    return success_reply(*result);
}

CommandRunner::CommandRunner(const CommandRegistry& commands) : commands_(commands) {
    // Calls from both pages may overlap; the store serialises what must be.
    pool_.setMaxThreadCount(4);
}

CommandRunner::~CommandRunner() { pool_.waitForDone(); }

QFuture<QJsonObject> CommandRunner::run(const QString& command, const QString& args_json) {
    return QtConcurrent::run(&pool_, [this, name = command.toStdString(), args = args_json.toStdString()] {
        return run_command(commands_, name, args);
    });
}

void CommandRunner::wait_for_done() { pool_.waitForDone(); }

}  // namespace tavrel::shell

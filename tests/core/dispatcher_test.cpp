#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace tavrel {
namespace {

TEST(DispatcherTest, KnowsExactlyTheNineteenCommands) {
    const std::set<std::string> names(command_names().begin(), command_names().end());
    EXPECT_EQ(names.size(), 19u);
    CommandDispatcher dispatcher;
    for (const auto& name : names) EXPECT_TRUE(dispatcher.has_command(name)) << name;
    EXPECT_FALSE(dispatcher.has_command("list_process"));
}

TEST(DispatcherTest, ACommandWithoutHandlerSaysSoInsteadOfSucceeding) {
    CommandDispatcher dispatcher;
    const auto answer = dispatcher.dispatch("list_processes", Json::object());
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "The command list_processes is not available yet");
}

TEST(DispatcherTest, AnUnknownNameReachesNoHandler) {
    CommandDispatcher dispatcher;
    int calls = 0;
    dispatcher.set_handler("open_main", [&](const Json&) -> Result<Json> { return ++calls, Json(nullptr); });
    for (const char* name : {"open_mainx", "OPEN_MAIN", "openMain", ""}) {
        const auto answer = dispatcher.dispatch(name, Json::object());
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error(), "command " + std::string(name) + " not found");
    }
    EXPECT_EQ(calls, 0);
    EXPECT_THROW(dispatcher.set_handler("open_mainx", [](const Json&) -> Result<Json> { return Json(); }),
                 std::invalid_argument);
}

TEST(DispatcherTest, HandsArgumentsOverAndReturnsTheAnswer) {
    CommandDispatcher dispatcher;
    dispatcher.set_handler("overlay_set_visible", [](const Json& args) -> Result<Json> { return args["visible"]; });
    dispatcher.set_handler("update_install", [](const Json&) -> Result<Json> { return make_error("No update is ready"); });
    EXPECT_EQ(dispatcher.dispatch("overlay_set_visible", Json{{"visible", true}}).value(), Json(true));
    EXPECT_EQ(dispatcher.dispatch("update_install", Json::object()).error(), "No update is ready");
}

TEST(DispatcherTest, AThrowingBodyBecomesAnErrorText) {
    CommandDispatcher dispatcher;
    dispatcher.set_handler("overlay_close", [](const Json&) -> Result<Json> { throw std::runtime_error("boom"); });
    const auto answer = dispatcher.dispatch("overlay_close", Json::object());
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "boom");
}

}  // namespace
}  // namespace tavrel

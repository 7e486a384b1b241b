#include "commands/command_registry.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tavrel {
namespace {

TEST(CommandRegistryTest, ANameNoModuleRegisteredFailsInsteadOfSucceeding) {
    CommandRegistry commands;
    const auto answer = commands.dispatch("list_processes", Json::object());
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "command list_processes not found");
}

TEST(CommandRegistryTest, AnUnknownNameReachesNoBody) {
    CommandRegistry commands;
    int calls = 0;
    commands.add("open_main", {}, [&](CommandArgs&) -> Result<Json> { return ++calls, Json(nullptr); });
    for (const char* name : {"open_mainx", "OPEN_MAIN", "openMain", ""}) {
        const auto answer = commands.dispatch(name, Json::object());
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error(), "command " + std::string(name) + " not found");
    }
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(commands.has("open_main"));
    EXPECT_FALSE(commands.has("open_mainx"));
    EXPECT_THROW(commands.add("open_main", {}, [](CommandArgs&) -> Result<Json> { return Json(); }), std::logic_error);
}

TEST(CommandRegistryTest, HandsArgumentsOverAndReturnsTheAnswer) {
    CommandRegistry commands;
    commands.add("overlay_set_visible", {"visible"}, [](CommandArgs& in) -> Result<Json> {
        const bool visible = in.boolean("visible");
        if (!in.ok()) return in.error();
        return Json(visible);
    });
    commands.add("update_install", {}, [](CommandArgs&) -> Result<Json> { return make_error("No update is ready"); });
    EXPECT_EQ(commands.dispatch("overlay_set_visible", Json{{"visible", true}}).value(), Json(true));
    EXPECT_EQ(commands.dispatch("overlay_set_visible", Json::object()).error(),
              "invalid args `visible` for command `overlay_set_visible`: missing required key");
    EXPECT_EQ(commands.dispatch("update_install", Json::object()).error(), "No update is ready");
}

TEST(CommandRegistryTest, AThrowingBodyBecomesAnErrorText) {
    CommandRegistry commands;
    commands.add("overlay_close", {}, [](CommandArgs&) -> Result<Json> { throw std::runtime_error("boom"); });
    const auto answer = commands.dispatch("overlay_close", Json::object());
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "boom");
}

TEST(CommandRegistryTest, ABodyCanReadOnlyTheArgumentsItDeclared) {
    CommandRegistry commands;
    commands.add("set_binding", {"gameId"}, [](CommandArgs& in) -> Result<Json> {
        const auto process = in.optional_string("process");
        if (!in.ok()) return in.error();
        return Json(process.value_or(""));
    });
    const auto answer = commands.dispatch("set_binding", Json{{"gameId", "g"}, {"process", "x.exe"}});
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "command `set_binding` reads the undeclared argument `process`");
}

TEST(CommandRegistryTest, DescribesEveryCommandWithItsArgumentNames) {
    CommandRegistry commands;
    commands.add("set_binding", {"gameId", "process"}, [](CommandArgs&) -> Result<Json> { return Json(); });
    commands.add("get_bindings", {}, [](CommandArgs&) -> Result<Json> { return Json(); });
    EXPECT_EQ(commands.describe(), Json::parse(R"({"get_bindings":[],"set_binding":["gameId","process"]})"));
}

}  // namespace
}  // namespace tavrel

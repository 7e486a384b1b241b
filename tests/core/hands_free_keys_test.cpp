#include "hotkeys/hands_free_keys.h"

#include <gtest/gtest.h>

#include <sstream>

#include "fakes/fake_shortcut_facility.h"

namespace tavrel {
namespace {

using fakes::FakeShortcutFacility;

const Shortcut ALT_N{MOD_ALT, "KeyN"};
const Shortcut ALT_L{MOD_ALT, "KeyL"};
const Shortcut CTRL_T{MOD_CONTROL, "KeyT"};
const Shortcut CTRL_UP{MOD_CONTROL, "ArrowUp"};
const Shortcut F9{0, "F9"};

Settings assigned(std::initializer_list<std::pair<HandsFreeAction, const char*>> texts) {
    Settings settings = DEFAULT_SETTINGS;
    for (const auto& [action, text] : texts) settings.hands_free[action] = text;
    return settings;
}

TEST(ParseHandsFreeTest, GivesTheAssignedActionsInActionOrder) {
    const auto parsed =
        parse_hands_free(assigned({{HandsFreeAction::previous_note, "F9"}, {HandsFreeAction::tick_next, "ctrl + t"}}));
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(*parsed, (std::vector<HandsFreeShortcut>{{HandsFreeAction::tick_next, CTRL_T},
                                                       {HandsFreeAction::previous_note, F9}}));
    EXPECT_TRUE(parse_hands_free(DEFAULT_SETTINGS)->empty()) << "unassigned by default";
}

TEST(ParseHandsFreeTest, AnUnparsableShowHideTextTakesNoShortcutAway) {
    Settings settings = assigned({{HandsFreeAction::tick_next, "Alt+N"}});
    settings.toggle_hotkey = "Alt+";
    EXPECT_TRUE(parse_hands_free(settings).ok());
}

class HandsFreeKeysTest : public ::testing::Test {
protected:
    FakeShortcutFacility shortcuts;
    std::ostringstream errors;
    HandsFreeKeys keys{shortcuts, errors};
};

TEST_F(HandsFreeKeysTest, RegisteredOnlyWhileTheOverlayIsShown) {
    shortcuts.registered = {ALT_N, ALT_L};
    keys.use(assigned({{HandsFreeAction::tick_next, "Ctrl+T"}, {HandsFreeAction::counter_up, "Ctrl+Up"}}));
    EXPECT_EQ(shortcuts.registered, (std::vector<Shortcut>{ALT_N, ALT_L})) << "hidden: the game keeps its keys";
    keys.set_active(true);
    keys.set_active(true);
    EXPECT_EQ(shortcuts.registered, (std::vector<Shortcut>{ALT_N, ALT_L, CTRL_T, CTRL_UP}));
    keys.set_active(false);
    EXPECT_EQ(shortcuts.registered, (std::vector<Shortcut>{ALT_N, ALT_L}));
    EXPECT_EQ(errors.str(), "");
}

TEST_F(HandsFreeKeysTest, ANewRecordReplacesTheRegistrationsWhileShown) {
    keys.use(assigned({{HandsFreeAction::tick_next, "Ctrl+T"}}));
    keys.set_active(true);
    keys.use(assigned({{HandsFreeAction::scroll_down, "F9"}}));
    EXPECT_EQ(shortcuts.registered, (std::vector<Shortcut>{F9}));
    keys.set_active(false);
    EXPECT_TRUE(shortcuts.registered.empty());
}

TEST_F(HandsFreeKeysTest, ARefusedKeyIsReportedAndTheOthersStillWork) {
    shortcuts.refused = {CTRL_T};
    keys.use(assigned({{HandsFreeAction::tick_next, "Ctrl+T"}, {HandsFreeAction::next_note, "F9"}}));
    keys.set_active(true);
    EXPECT_EQ(shortcuts.registered, (std::vector<Shortcut>{F9}));
    EXPECT_EQ(errors.str(), "Tavrel: could not register a hands-free hotkey: refused by the system\n");
    keys.set_active(false);
    EXPECT_TRUE(shortcuts.registered.empty());
}

}  // namespace
}  // namespace tavrel

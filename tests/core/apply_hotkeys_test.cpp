#include "hotkeys/apply_hotkeys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>

#include "commands/store_commands.h"
#include "fakes/fake_shortcut_facility.h"
#include "hotkeys/hotkey_grammar.h"
#include "store_fixture.h"

namespace tavrel {
namespace {

using fakes::FakeShortcutFacility;
using fakes::StoreTest;

const Shortcut ALT_N{MOD_ALT, "KeyN"};
const Shortcut ALT_L{MOD_ALT, "KeyL"};
const Shortcut ALT_Q{MOD_ALT, "KeyQ"};
const Shortcut ALT_W{MOD_ALT, "KeyW"};

TEST(ApplyHotkeysTest, ReplacesEveryRegistrationWithTheTwoShortcuts) {
    FakeShortcutFacility shortcuts;
    shortcuts.registered = {ALT_Q, ALT_W, {MOD_SHIFT, "F8"}};
    ASSERT_TRUE(apply_hotkeys(DEFAULT_SETTINGS, shortcuts).ok());
    EXPECT_EQ(shortcuts.registered, (std::vector<Shortcut>{ALT_N, ALT_L}));
}

struct FailureCase {
    const char* name;
    Settings settings;
    const char* error;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

Settings with_hands_free(Settings settings, HandsFreeAction action, const char* text) {
    settings.hands_free[action] = text;
    return settings;
}

class ApplyHotkeysRefusalTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ApplyHotkeysRefusalTest, LeavesTheRegistrationsAsTheyWere) {
    FakeShortcutFacility shortcuts;
    shortcuts.registered = {ALT_Q, ALT_W};
    const auto applied = apply_hotkeys(GetParam().settings, shortcuts);
    ASSERT_FALSE(applied.ok());
    EXPECT_EQ(applied.error(), GetParam().error);
    EXPECT_EQ(shortcuts.registered, (std::vector<Shortcut>{ALT_Q, ALT_W}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyHotkeysRefusalTest,
    ::testing::Values(
        FailureCase{"BadToggle", {"Alt+", "Alt+L", false}, "\u201cAlt+\u201d isn't a valid shortcut (empty token)"},
        FailureCase{"BadLock",
                    {"Alt+N", "F25", false},
                    "\u201cF25\u201d isn't a valid shortcut (unrecognised key \u201cF25\u201d)"},
        FailureCase{"BothBadReportsToggle",
                    {"N+Alt", "Ctrl+Shift", false},
                    "\u201cN+Alt\u201d isn't a valid shortcut (wrong format: \u201cAlt\u201d comes after the main key "
                    "\u201cN\u201d)"},
        FailureCase{"SameShortcut", {"Alt+N", "alt + n", false}, "The two hotkeys must be different."},
        FailureCase{"SameThroughAliases", {"CmdOrCtrl+N", "Ctrl+N", true}, "The two hotkeys must be different."},
        FailureCase{"BadHandsFree", with_hands_free(DEFAULT_SETTINGS, HandsFreeAction::tick_next, "Ctrl+"),
                    "\u201cCtrl+\u201d isn't a valid shortcut (empty token)"},
        FailureCase{"HandsFreeSameAsToggle", with_hands_free(DEFAULT_SETTINGS, HandsFreeAction::scroll_up, "alt+n"),
                    "\u201calt+n\u201d is already used by another hotkey."},
        FailureCase{"TwoActionsOneShortcut",
                    with_hands_free(with_hands_free(DEFAULT_SETTINGS, HandsFreeAction::counter_up, "Ctrl+Up"),
                                    HandsFreeAction::previous_note, "control + up"),
                    "\u201ccontrol + up\u201d is already used by another hotkey."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ApplyHotkeysTest, AClearingFailureIsReportedUnchanged) {
    FakeShortcutFacility shortcuts;
    shortcuts.refuse_clearing = true;
    EXPECT_EQ(apply_hotkeys(DEFAULT_SETTINGS, shortcuts).error(), "the shortcut service is gone");
}

TEST(ApplyHotkeysTest, ARefusedToggleLeavesNothingRegistered) {
    FakeShortcutFacility shortcuts;
    shortcuts.registered = {ALT_Q};
    shortcuts.refused = {ALT_N};
    EXPECT_EQ(apply_hotkeys(DEFAULT_SETTINGS, shortcuts).error(),
              "Alt+N: refused by the system (another app may be using it)");
    EXPECT_TRUE(shortcuts.registered.empty());
}

TEST(ApplyHotkeysTest, ARefusedLockLeavesOnlyTheToggle) {
    FakeShortcutFacility shortcuts;
    shortcuts.refused = {ALT_L};
    EXPECT_EQ(apply_hotkeys({"Alt+N", "alt+l", false}, shortcuts).error(),
              "alt+l: refused by the system (another app may be using it)");
    EXPECT_EQ(shortcuts.registered, (std::vector<Shortcut>{ALT_N}));
}

using StoredHotkeysTest = StoreTest;

TEST_F(StoredHotkeysTest, StartUpWarnsOnceAndCarriesOn) {
    FakeShortcutFacility shortcuts;
    shortcuts.refused = {ALT_N};
    std::ostringstream errors;
    apply_stored_hotkeys(*store, shortcuts, errors);
    EXPECT_EQ(errors.str(),
              "Tavrel: could not register hotkeys: Alt+N: refused by the system (another app may be using it)\n");
    shortcuts.refused.clear();
    errors.str("");
    apply_stored_hotkeys(*store, shortcuts, errors);
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(shortcuts.registered, (std::vector<Shortcut>{ALT_N, ALT_L}));
}

class SetSettingsHotkeysTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        register_store_commands(commands, *store,
                                [this](const Settings& settings) { return apply_hotkeys(settings, shortcuts); });
    }

    Result<Json> set(const Settings& settings) {
        return commands.dispatch("set_settings", Json{{"settings", to_json(settings)}});
    }

    FakeShortcutFacility shortcuts;
    CommandRegistry commands;
};

TEST_F(SetSettingsHotkeysTest, ARefusedSecondRegistrationBringsThePreviousPairBack) {
    const Settings previous{"Alt+Q", "Alt+W", true};
    ASSERT_TRUE(set(previous).ok());
    shortcuts.refused = {{MOD_CONTROL | MOD_SHIFT, "KeyL"}};
    const auto answer = set({"Ctrl+Shift+K", "Ctrl+Shift+L", false});
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "Ctrl+Shift+L: refused by the system (another app may be using it)");
    EXPECT_EQ(shortcuts.registered, (std::vector<Shortcut>{ALT_Q, ALT_W}));
    EXPECT_EQ(store->load_settings(), previous);
}

TEST_F(SetSettingsHotkeysTest, AnInvalidTextChangesNeitherRegistrationsNorTheStore) {
    ASSERT_TRUE(set(DEFAULT_SETTINGS).ok());
    const auto answer = set({"Alt+N", "Alt+N", true});
    EXPECT_EQ(answer.error(), "The two hotkeys must be different.");
    EXPECT_EQ(shortcuts.registered, (std::vector<Shortcut>{ALT_N, ALT_L}));
    EXPECT_EQ(peer->value("select value from settings"), to_compact(to_json(DEFAULT_SETTINGS)));
}

TEST_F(SetSettingsHotkeysTest, AnswersWithTheRecordExactlyAsReceived) {
    Settings next{" Ctrl + K ", "f8", true};
    next.hands_free[HandsFreeAction::untick_last] = " ctrl + u ";
    const Json answer = set(next).value();
    EXPECT_EQ(answer, to_json(next));
    EXPECT_EQ(answer["toggleHotkey"], " Ctrl + K ");
    EXPECT_EQ(answer["handsFree"]["untickLast"], " ctrl + u ");
    EXPECT_EQ(store->load_settings(), next);
    EXPECT_EQ(shortcuts.registered, (std::vector<Shortcut>{{MOD_CONTROL, "KeyK"}, {0, "F8"}}));
}

// Two settings changes from the two pages at once. The first one's hotkeys
// are registered and then it pauses until the second change has finished:
// unserialised, the second change registers and stores its own settings in
// that pause and the first then stores over them. Serialised, the second
// cannot finish, so the pause ends at its bound and the changes run in turn.
TEST_F(SetSettingsHotkeysTest, OverlappingChangesLeaveTheStoredAndActiveHotkeysEqual) {
    const Settings first{"Alt+Q", "Alt+W", false};
    const Settings second{"Ctrl+Shift+K", "Ctrl+Shift+L", true};
    std::mutex mutex;
    std::condition_variable changed;
    bool first_registered = false;
    bool second_done = false;
    CommandRegistry overlapping;
    register_store_commands(overlapping, *store, [&](const Settings& settings) {
        Status applied = apply_hotkeys(settings, shortcuts);
        std::unique_lock lock(mutex);
        if (settings == first && !first_registered) {
            first_registered = true;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::milliseconds(300), [&] { return second_done; });
        }
        return applied;
    });
    const auto change = [&](const Settings& settings) {
        return overlapping.dispatch("set_settings", Json{{"settings", to_json(settings)}});
    };

    std::thread first_page([&] { EXPECT_TRUE(change(first).ok()); });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return first_registered; });
    }
    std::thread second_page([&] {
        EXPECT_TRUE(change(second).ok());
        std::lock_guard lock(mutex);
        second_done = true;
        changed.notify_all();
    });
    first_page.join();
    second_page.join();

    const Settings stored = store->load_settings();
    EXPECT_EQ(stored, second) << "the later change is the one kept";
    EXPECT_EQ(shortcuts.registered,
              (std::vector<Shortcut>{*parse_hotkey(stored.toggle_hotkey), *parse_hotkey(stored.lock_hotkey)}));
}

}  // namespace
}  // namespace tavrel

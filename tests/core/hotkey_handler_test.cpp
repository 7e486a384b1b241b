/*
 * Feeds parsed shortcuts to HotkeyHandler and checks which overlay action it triggers on a fake
 * that counts the calls. The handler takes its bindings from the settings in the store, so a test
 * changes them by saving there and then pressing a key. Toggle, lock and hands-free actions each
 * have their own text, and releases trigger nothing.
 */
#include "hotkeys/hotkey_handler.h"

#include <gtest/gtest.h>

#include "fakes/fake_overlay_toggles.h"
#include "store_fixture.h"

namespace tavrel {
namespace {

using fakes::StoreTest;

// Builds the handler after the fixture has opened the store.
class HandlerTest : public StoreTest {
protected:
    // A new handler for every press means nothing can carry over inside it between presses; what
    // it knows comes from the store.
    void press(const Shortcut& shortcut) {
        HotkeyHandler(*store, toggles).on_shortcut(shortcut, ShortcutState::pressed);
    }
    void release(const Shortcut& shortcut) {
        HotkeyHandler(*store, toggles).on_shortcut(shortcut, ShortcutState::released);
    }
    fakes::FakeOverlayToggles toggles;
};

TEST_F(HandlerTest, TheDefaultsToggleVisibilityAndLock) {
    press({MOD_ALT, "KeyN"});
    EXPECT_EQ(toggles.visible, 1);
    press({MOD_ALT, "KeyL"});
    EXPECT_EQ(toggles.locked, 1);
    // The modifiers must match exactly: with an extra Shift, or without Alt, KeyN leaves both
    // counts at 1.
    press({MOD_ALT | MOD_SHIFT, "KeyN"});
    press({0, "KeyN"});
    EXPECT_EQ(toggles.visible, 1);
    EXPECT_EQ(toggles.locked, 1);
}

TEST_F(HandlerTest, ReleasesDoNothing) {
    release({MOD_ALT, "KeyN"});
    release({MOD_ALT, "KeyL"});
    EXPECT_EQ(toggles.visible + toggles.locked, 0);
}

TEST_F(HandlerTest, ReadsTheStoredTextsAtEveryPress) {
    ASSERT_TRUE(store->save_settings({"ctrl + f8", "Ctrl+F9", false}).ok());
    press({MOD_CONTROL, "F8"});
    EXPECT_EQ(toggles.visible, 1);
    // Swaps the two hotkeys, so the same Ctrl+F8 that toggled visibility above must now lock,
    // leaving visible at 1.
    ASSERT_TRUE(store->save_settings({"Ctrl+F9", "ctrl+f8", false}).ok());
    press({MOD_CONTROL, "F8"});
    EXPECT_EQ(toggles.visible, 1);
    EXPECT_EQ(toggles.locked, 1);
}

TEST_F(HandlerTest, AHandsFreeShortcutPassesItsActionOn) {
    Settings settings = DEFAULT_SETTINGS;
    settings.hands_free[HandsFreeAction::tick_next] = "Ctrl+T";
    settings.hands_free[HandsFreeAction::counter_down] = "ctrl + shift + down";
    ASSERT_TRUE(store->save_settings(settings).ok());
    press({MOD_CONTROL, "KeyT"});
    press({MOD_CONTROL | MOD_SHIFT, "ArrowDown"});
    // Neither this release nor the unassigned Ctrl+U may add to the list, which holds the two
    // presses in order.
    release({MOD_CONTROL, "KeyT"});
    press({MOD_CONTROL, "KeyU"});
    EXPECT_EQ(toggles.hands_free_actions,
              (std::vector<HandsFreeAction>{HandsFreeAction::tick_next, HandsFreeAction::counter_down}));
    EXPECT_EQ(toggles.visible + toggles.locked, 0);
}

TEST_F(HandlerTest, AnUnparsableToggleStillLetsTheLockWork) {
    // "Alt+" has an empty last token and does not parse, yet it saves without error and must not
    // stop the lock text from being tried.
    ASSERT_TRUE(store->save_settings({"Alt+", "Alt+L", false}).ok());
    press({MOD_ALT, "KeyL"});
    EXPECT_EQ(toggles.locked, 1);
    ASSERT_TRUE(store->save_settings({"Alt+", "F25", false}).ok());
    press({MOD_ALT, "KeyL"});
    // The key code equals the stored text "F25", but a text that does not parse matches no press,
    // so locked stays at 1.
    press({0, "F25"});
    EXPECT_EQ(toggles.locked, 1);
    EXPECT_EQ(toggles.visible, 0);
}

TEST_F(HandlerTest, EqualTextsActAsTheToggleOnly) {
    // The two texts differ in case but parse to the same shortcut. One press must act once, with
    // the toggle taking precedence over the lock.
    peer->exec(
        R"(insert into settings (key, value) values ('settings', '{"toggleHotkey":"Alt+K","lockHotkey":"alt+k","autoShow":false}'))");
    press({MOD_ALT, "KeyK"});
    EXPECT_EQ(toggles.visible, 1);
    EXPECT_EQ(toggles.locked, 0);
}

}  // namespace
}  // namespace tavrel

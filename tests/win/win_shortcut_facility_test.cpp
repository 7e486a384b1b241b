// RegisterHotKey on the test's own thread; a press is the WM_HOTKEY message
// Windows would post, taken from the thread's real message queue.
#include <gtest/gtest.h>

#include "win_shortcut_facility.h"
// After the core headers: <windows.h> defines MOD_ALT and friends as macros.
#include <windows.h>

#include <vector>

namespace tavrel::win {
namespace {

const Shortcut ALT_N{1u << 0, "KeyN"};
const Shortcut CTRL_F8{1u << 1, "F8"};

// Delivers every queued thread message to the facility, as the shell's native
// event filter does; returns how many it took.
int pump(WinShortcutFacility& facility) {
    int handled = 0;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (facility.handle_native_message(&message)) ++handled;
    }
    return handled;
}

TEST(WinShortcutFacilityTest, AHotKeyMessageReportsItsShortcutAsAPress) {
    std::vector<std::pair<Shortcut, bool>> events;
    WinShortcutFacility facility(
        [&](const Shortcut& shortcut, bool pressed) { events.emplace_back(shortcut, pressed); });
    ASSERT_TRUE(facility.register_shortcut(ALT_N).ok());
    ASSERT_TRUE(facility.register_shortcut(CTRL_F8).ok());
    PostThreadMessageW(GetCurrentThreadId(), WM_HOTKEY, 2, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_HOTKEY, 99, 0);  // not ours
    EXPECT_EQ(pump(facility), 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, CTRL_F8);
    EXPECT_TRUE(events[0].second);
}

TEST(WinShortcutFacilityTest, ACombinationTakenElsewhereIsAlreadyRegistered) {
    WinShortcutFacility first([](const Shortcut&, bool) {});
    WinShortcutFacility second([](const Shortcut&, bool) {});
    ASSERT_TRUE(first.register_shortcut(ALT_N).ok());
    EXPECT_EQ(first.register_shortcut(ALT_N).error(), "already registered");
    EXPECT_EQ(second.register_shortcut(ALT_N).error(), "already registered");
    ASSERT_TRUE(first.unregister_all().ok());
    EXPECT_TRUE(second.register_shortcut(ALT_N).ok());
}

TEST(WinShortcutFacilityTest, UnregisteringOneFreesItForOthers) {
    WinShortcutFacility first([](const Shortcut&, bool) {});
    WinShortcutFacility second([](const Shortcut&, bool) {});
    ASSERT_TRUE(first.register_shortcut(ALT_N).ok());
    ASSERT_TRUE(first.register_shortcut(CTRL_F8).ok());
    ASSERT_TRUE(first.unregister_shortcut(ALT_N).ok());
    EXPECT_TRUE(first.unregister_shortcut(ALT_N).ok()) << "a second release is no error";
    EXPECT_TRUE(second.register_shortcut(ALT_N).ok());
    EXPECT_EQ(second.register_shortcut(CTRL_F8).error(), "already registered");
}

TEST(WinShortcutFacilityTest, CharacterKeysFollowThePhysicalPosition) {
    // On the US layout the scan-code positions give the familiar keys.
    EXPECT_EQ(virtual_key_of_code("KeyQ"), 'Q');
    EXPECT_EQ(virtual_key_of_code("Digit0"), '0');
    EXPECT_EQ(virtual_key_of_code("Slash"), VK_OEM_2);
    EXPECT_EQ(virtual_key_of_code("F24"), VK_F24);
    EXPECT_EQ(virtual_key_of_code("Numpad7"), VK_NUMPAD7);
    EXPECT_EQ(virtual_key_of_code("MediaTrackPrevious"), VK_MEDIA_PREV_TRACK);
    EXPECT_EQ(virtual_key_of_code("F25"), std::nullopt);
}

}  // namespace
}  // namespace tavrel::win

// The overlay's Win32 styling against real windows under Wine, and the
// "game in front" rule the overlay applies over the Win32 window system.
#include "win_overlay_styling.h"

#include <gtest/gtest.h>

#include "overlay/front_window_rule.h"
#include "test_windows.h"
#include "win_window_system.h"

#include <string>

namespace tavrel::win {
namespace {

LRESULT CALLBACK plain_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcW(window, message, wparam, lparam);
}

class OverlayStylingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { win_test::register_window_class(L"TavrelStylingTest", plain_window_proc); }

    void SetUp() override {
        game = make_window(L"Game", WS_OVERLAPPEDWINDOW, 0, 100, 100, 800, 600);
        ShowWindow(game, SW_SHOWNORMAL);
        SetForegroundWindow(game);
        overlay = make_window(L"Overlay", WS_POPUP, WS_EX_TOOLWINDOW, 200, 200, 300, 200);
        win_test::pump_messages();
    }

    void TearDown() override {
        DestroyWindow(overlay);
        DestroyWindow(game);
        win_test::pump_messages();
    }

    static HWND make_window(const wchar_t* title, DWORD style, DWORD ex_style, int x, int y, int w, int h) {
        return CreateWindowExW(ex_style, L"TavrelStylingTest", title, style, x, y, w, h, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }

    static LONG ex_style(HWND window) { return GetWindowLongW(window, GWL_EXSTYLE); }
    static WindowHandle handle(HWND window) { return reinterpret_cast<uintptr_t>(window); }

    // As the overlay decides it: the foreground window is the game, another
    // window of its process, or the overlay itself.
    bool game_window_active() {
        return game_in_front(windows.foreground_window(), handle(game), handle(overlay),
                             [this](WindowHandle window) { return windows.window_process_id(window); });
    }
    bool game_window_minimised() { return windows.is_window(handle(game)) && windows.is_minimised(handle(game)); }

    WinWindowSystem windows;

    HWND game = nullptr;
    HWND overlay = nullptr;
};

TEST_F(OverlayStylingTest, ShowsWithoutTakingFocusAndOnTop) {
    ASSERT_EQ(GetForegroundWindow(), game);
    show_overlay_passive(handle(overlay));
    win_test::pump_messages();
    EXPECT_TRUE(IsWindowVisible(overlay));
    EXPECT_EQ(GetForegroundWindow(), game);
    EXPECT_TRUE(ex_style(overlay) & WS_EX_TOPMOST);

    ShowWindow(overlay, SW_HIDE);  // what hiding the Qt window does
    win_test::pump_messages();
    EXPECT_FALSE(IsWindowVisible(overlay));
    EXPECT_EQ(GetForegroundWindow(), game);
}

TEST_F(OverlayStylingTest, KeepTopmostPutsItBackOnTop) {
    show_overlay_passive(handle(overlay));
    SetWindowPos(overlay, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    ASSERT_FALSE(ex_style(overlay) & WS_EX_TOPMOST);
    keep_overlay_topmost(handle(overlay));
    EXPECT_TRUE(ex_style(overlay) & WS_EX_TOPMOST);
    EXPECT_EQ(GetForegroundWindow(), game);
}

TEST_F(OverlayStylingTest, LockingAddsLayeredOpaqueStyleAndUnlockingRemovesIt) {
    ASSERT_FALSE(ex_style(overlay) & WS_EX_LAYERED);
    set_click_through(handle(overlay), true);
    EXPECT_EQ(ex_style(overlay) & (WS_EX_LAYERED | WS_EX_TRANSPARENT), WS_EX_LAYERED | WS_EX_TRANSPARENT);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(overlay, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 255);
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));

    set_click_through(handle(overlay), false);
    EXPECT_EQ(ex_style(overlay) & (WS_EX_LAYERED | WS_EX_TRANSPARENT), 0);
}

TEST_F(OverlayStylingTest, UnlockingAWindowThatWasLayeredKeepsItLayered) {
    SetWindowLongW(overlay, GWL_EXSTYLE, ex_style(overlay) | WS_EX_LAYERED);
    SetLayeredWindowAttributes(overlay, 0, 200, LWA_ALPHA);
    set_click_through(handle(overlay), true);
    set_click_through(handle(overlay), false);
    EXPECT_EQ(ex_style(overlay) & (WS_EX_LAYERED | WS_EX_TRANSPARENT), WS_EX_LAYERED);
}

TEST_F(OverlayStylingTest, LockedOverlayLetsThePointerThroughToTheGame) {
    show_overlay_passive(handle(overlay));
    win_test::pump_messages();
    const POINT centre{350, 300};
    ASSERT_EQ(WindowFromPoint(centre), overlay);
    set_click_through(handle(overlay), true);
    win_test::pump_messages();
    EXPECT_EQ(WindowFromPoint(centre), game);
    set_click_through(handle(overlay), false);
    win_test::pump_messages();
    EXPECT_EQ(WindowFromPoint(centre), overlay);
}

TEST_F(OverlayStylingTest, GameIsActiveWhenItOrTheOverlayIsInFront) {
    EXPECT_TRUE(game_window_active());
    show_overlay_passive(handle(overlay));
    SetForegroundWindow(overlay);  // the user clicked into the unlocked overlay
    win_test::pump_messages();
    ASSERT_EQ(GetForegroundWindow(), overlay);
    EXPECT_TRUE(game_window_active());
}

TEST_F(OverlayStylingTest, AnotherProgramInFrontMeansTheGameIsNot) {
    wchar_t command[] = L"notepad.exe";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    HWND other = nullptr;
    for (int attempt = 0; attempt < 500 && !other; ++attempt) {
        win_test::pump_messages();
        other = FindWindowW(L"Notepad", nullptr);
    }
    ASSERT_NE(other, nullptr);
    SetForegroundWindow(other);
    win_test::pump_messages();
    EXPECT_EQ(GetForegroundWindow(), other);
    EXPECT_FALSE(game_window_active());

    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

TEST_F(OverlayStylingTest, MinimisedOnlyWhileTheWindowExistsAndIsIconic) {
    EXPECT_FALSE(game_window_minimised());
    ShowWindow(game, SW_MINIMIZE);
    win_test::pump_messages();
    EXPECT_TRUE(game_window_minimised());
    // Restored and in front again, it is the game in front once more.
    ShowWindow(game, SW_RESTORE);
    SetForegroundWindow(game);
    win_test::pump_messages();
    EXPECT_FALSE(game_window_minimised());
    EXPECT_TRUE(game_window_active());
    ShowWindow(game, SW_MINIMIZE);
    win_test::pump_messages();
    DestroyWindow(game);
    EXPECT_FALSE(game_window_minimised());
    game = nullptr;
}

}  // namespace
}  // namespace tavrel::win

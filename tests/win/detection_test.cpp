// The Win32 detection backends against real windows and the real process
// snapshot (under Wine).
// The backend headers come first: interfaces.h names MOD_ALT etc., which
// winuser.h defines as macros.
#include "win_process_source.h"
#include "win_text.h"
#include "win_window_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

namespace tavrel::win {
namespace {

// Checks text conversion, the process snapshot and the window listing against what Windows itself
// reports. The listing test opens popups that mostly differ in one property, takes one listing,
// and looks each window up by its handle, so other windows on the desktop do not disturb it.
// open_window needs its window class registered first, which that test does before opening any.
// The same windows then serve the queries on single handles, before and after they are destroyed.
HWND open_window(const wchar_t* title, int width, int height, DWORD ex_style = 0, HWND owner = nullptr,
                 bool visible = true) {
    const DWORD style = WS_POPUP | (visible ? WS_VISIBLE : 0);  // no frame: the client area is the window
    return CreateWindowExW(ex_style, L"TavrelDetectionTest", title, style, 50, 60, width, height, owner, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

WindowHandle handle(HWND window) { return static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(window)); }

// Null means the window was not listed. Otherwise the pointer leads into the given vector and is
// good only while that vector lives unchanged.
const WindowInfo* find(const std::vector<WindowInfo>& windows, HWND window) {
    const auto found = std::find_if(windows.begin(), windows.end(),
                                    [&](const WindowInfo& info) { return info.handle == handle(window); });
    return found == windows.end() ? nullptr : &*found;
}

TEST(WinTextTest, Utf16ToUtf8ReplacesLoneSurrogates) {
    EXPECT_TRUE(utf16_to_utf8(L"cs2.exe") == "cs2.exe");
    EXPECT_EQ(utf16_to_utf8(L"Had\u00e8s"), "Had\xc3\xa8s");
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one. The lone surrogate becomes U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_TRUE(utf16_to_utf8(std::wstring(L"a\xD800"
                                           L"b")) ==
                "a\xef\xbf\xbd"
                "b");                                                                 // lone high surrogate
    EXPECT_TRUE(utf16_to_utf8(std::wstring(L"a\xDC00")) == "a\xef\xbf\xbd");          // lone low surrogate
    // The pair joins as 0x10000 + (0x3C << 10) + 0x3AE = 0x1F3AE, four bytes in UTF-8.
    EXPECT_TRUE(utf16_to_utf8(std::wstring(L"\xD83C\xDFAE")) == "\xf0\x9f\x8e\xae");  // a pair stays one character
    EXPECT_TRUE(utf16_to_utf8(L"").empty());
}

TEST(WinProcessSourceTest, ListsThisProcessByItsFileName) {
    auto source = WinProcessSource::create();
    ASSERT_TRUE(source.ok()) << source.error();
    EXPECT_TRUE((*source)->refresh().ok());
    const auto& processes = (*source)->processes();
    const auto own = std::find_if(processes.begin(), processes.end(),
                                  [](const ProcessEntry& p) { return p.pid == GetCurrentProcessId(); });
    // Stops the test here if the process is missing, since the next line dereferences the
    // iterator.
    ASSERT_NE(own, processes.end());
    // The entry holds the file name without a path, so renaming the test program means changing
    // this string.
    EXPECT_EQ(own->executable, "tavrel_win_tests.exe");
}

TEST(WinWindowSystemTest, ListsOnlyQualifyingWindows) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"TavrelDetectionTest";
    RegisterClassW(&window_class);

    HWND game = open_window(L"Had\u00e8s II", 800, 600);
    // Small and Threshold sit on either side of the area limit: 100 x 299 = 29,900 is left out,
    // 100 x 300 = 30,000 is listed.
    HWND small = open_window(L"Small", 100, 299);
    HWND threshold = open_window(L"Threshold", 100, 300);
    // Tool, Owned and Hidden have 160,000 pixels each, well over the limit, so their size cannot
    // be what keeps them out.
    HWND tool = open_window(L"Tool", 400, 400, WS_EX_TOOLWINDOW);
    HWND owned = open_window(L"Owned", 400, 400, 0, game);
    HWND hidden = open_window(L"Hidden", 400, 400, 0, nullptr, false);
    HWND surrogate = open_window(std::wstring(L"Game\xD800X").c_str(), 400, 400);
    HWND untitled = open_window(L"", 400, 400);
    // Longer than the listing keeps: of 300 characters the first 255 come back.
    const std::wstring long_title(300, L'x');
    HWND long_titled = open_window(long_title.c_str(), 400, 400);
    HWND minimised = open_window(L"Minimised", 400, 400);
    ShowWindow(minimised, SW_MINIMIZE);

    WinWindowSystem system;
    const auto windows = system.list_game_windows();
    for (HWND ignored : {small, tool, owned, hidden}) EXPECT_TRUE(find(windows, ignored) == nullptr);
    const WindowInfo* listed = find(windows, game);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->title, "Had\xc3\xa8s II");
    EXPECT_EQ(listed->area, 800 * 600);
    EXPECT_EQ(listed->process_id, GetCurrentProcessId());
    EXPECT_TRUE(find(windows, threshold) && find(windows, threshold)->area == 30000);
    EXPECT_TRUE(find(windows, surrogate) && find(windows, surrogate)->title == "Game\xef\xbf\xbdX");
    EXPECT_TRUE(find(windows, untitled) && find(windows, untitled)->title.empty());
    EXPECT_TRUE(find(windows, long_titled) && find(windows, long_titled)->title == std::string(255, 'x'));

    EXPECT_TRUE(system.is_window(handle(game)));
    EXPECT_TRUE(system.window_process_id(handle(game)) == GetCurrentProcessId());
    EXPECT_TRUE(!system.is_minimised(handle(game)));
    EXPECT_TRUE(system.is_minimised(handle(minimised)));
    // A popup without a frame has its client area at the window's own origin, so the position
    // given to CreateWindowExW is expected back unchanged.
    const auto area = system.client_area_on_screen(handle(game));
    EXPECT_TRUE(area && area->width == 800 && area->height == 600 && area->x == 50 && area->y == 60);
    EXPECT_TRUE(!system.exclusive_fullscreen());

    // Destroying game also destroys owned, which it owns, so the later call for owned finds no
    // window and just fails.
    for (HWND window : {game, threshold, tool, owned, hidden, surrogate, untitled, long_titled, minimised})
        DestroyWindow(window);
    // Destroyed last, so that its handle is tested as a dead one straight afterwards.
    DestroyWindow(small);
    EXPECT_TRUE(!system.is_window(handle(small)));
    EXPECT_TRUE(!system.window_process_id(handle(small)).has_value());
    // Zero is the null handle and must not count as a window.
    EXPECT_TRUE(!system.is_window(0));
}

}  // namespace

}  // namespace tavrel::win

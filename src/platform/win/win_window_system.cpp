/*
 * Answers questions about windows by asking user32 and shell32 anew on each call; nothing is
 * cached, so a window may vanish between two calls. Handles cross the interface as integers and
 * are cast back to HWND for the system. Listing walks the top-level windows, puts each through the
 * qualifying test and gathers the results in a vector passed along as the callback's context.
 * Queries on a given handle report a window that is gone as an empty or false result.
 */
#include "win_window_system.h"

#include <windows.h>

#include <shellapi.h>

#include "win_text.h"

namespace tavrel::win {

namespace {

constexpr int64_t MIN_GAME_WINDOW_AREA = 30000;
constexpr int TITLE_BUFFER_UNITS = 256;

HWND to_hwnd(WindowHandle window) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(window)); }
WindowHandle to_handle(HWND window) { return static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(window)); }

// `area` is written only when the client size could be read, so it counts only if the result is
// true. The limit is inclusive: 200 by 150 is exactly 30000 and passes, 199 by 150 is 29850 and
// does not.
bool qualifies(HWND window, int64_t& area) {
    if (!IsWindowVisible(window)) return false;
    if (GetWindow(window, GW_OWNER) != nullptr) return false;
    if (static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)) & WS_EX_TOOLWINDOW) return false;
    RECT client{};
    if (!GetClientRect(window, &client)) return false;
    // Widened to 64 bits before the multiplication, so the product cannot overflow an int.
    area = (int64_t{client.right} - client.left) * (int64_t{client.bottom} - client.top);
    return area >= MIN_GAME_WINDOW_AREA;
}

std::string window_title(HWND window) {
    wchar_t buffer[TITLE_BUFFER_UNITS];
    // The buffer size includes the terminating null, so a title is cut after 255 UTF-16 units. A
    // window without a title is still listed, with an empty string.
    const int length = GetWindowTextW(window, buffer, TITLE_BUFFER_UNITS);
    if (length <= 0) return {};
    return utf16_to_utf8(std::wstring_view(buffer, static_cast<size_t>(length)));
}

BOOL CALLBACK collect_window(HWND window, LPARAM context) {
    auto& windows = *reinterpret_cast<std::vector<WindowInfo>*>(context);
    int64_t area = 0;
    if (qualifies(window, area)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        windows.push_back(WindowInfo{window_title(window), to_handle(window), area, static_cast<uint32_t>(pid)});
    }
    return TRUE;  // always go on to the next window
}

}  // namespace

std::vector<WindowInfo> WinWindowSystem::list_game_windows() {
    std::vector<WindowInfo> windows;
    EnumWindows(collect_window, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

WindowHandle WinWindowSystem::foreground_window() { return to_handle(GetForegroundWindow()); }

std::optional<uint32_t> WinWindowSystem::window_process_id(WindowHandle window) {
    DWORD pid = 0;
    // The return value is the thread id, and zero means the handle names no window; `pid` alone
    // would not show the failure.
    if (GetWindowThreadProcessId(to_hwnd(window), &pid) == 0) return std::nullopt;
    return static_cast<uint32_t>(pid);
}

bool WinWindowSystem::is_window(WindowHandle window) { return window != 0 && IsWindow(to_hwnd(window)); }

bool WinWindowSystem::is_minimised(WindowHandle window) { return IsIconic(to_hwnd(window)); }

std::optional<Rect> WinWindowSystem::client_area_on_screen(WindowHandle window) {
    RECT client{};
    if (!GetClientRect(to_hwnd(window), &client)) return std::nullopt;
    // A client rectangle starts at (0, 0) in its own coordinates, so the position on the screen
    // comes from mapping that corner.
    POINT origin{0, 0};
    if (!ClientToScreen(to_hwnd(window), &origin)) return std::nullopt;
    return Rect{origin.x, origin.y, client.right - client.left, client.bottom - client.top};
}

bool WinWindowSystem::exclusive_fullscreen() {
    QUERY_USER_NOTIFICATION_STATE state{};
    return SUCCEEDED(SHQueryUserNotificationState(&state)) && state == QUNS_RUNNING_D3D_FULL_SCREEN;
}

}  // namespace tavrel::win

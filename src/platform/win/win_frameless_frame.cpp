#include "win_frameless_frame.h"

#include <windows.h>

#include <dwmapi.h>
#include <windowsx.h>

#include <algorithm>

namespace tavrel::win {

namespace {

FrameRect from_win(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

RECT to_win(const FrameRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

LRESULT hit_code(FrameHit hit) {
    switch (hit) {
        case FrameHit::left: return HTLEFT;
        case FrameHit::right: return HTRIGHT;
        case FrameHit::top: return HTTOP;
        case FrameHit::bottom: return HTBOTTOM;
        case FrameHit::top_left: return HTTOPLEFT;
        case FrameHit::top_right: return HTTOPRIGHT;
        case FrameHit::bottom_left: return HTBOTTOMLEFT;
        case FrameHit::bottom_right: return HTBOTTOMRIGHT;
        case FrameHit::client: break;
    }
    return HTCLIENT;
}

LRESULT calc_size(HWND window, WPARAM wparam, LPARAM lparam) {
    // With wParam FALSE the rectangle is the window rectangle and returning
    // it unchanged already means "no frame".
    if (!wparam) return 0;
    auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
    // rgrc[0] is the proposed window rectangle; leaving it as the client
    // rectangle removes the whole non-client area.
    if (IsZoomed(window)) {
        // The monitor the window is going to, not the one it is leaving.
        HMONITOR monitor = MonitorFromRect(&params->rgrc[0], MONITOR_DEFAULTTONEAREST);
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (monitor && GetMonitorInfoW(monitor, &info)) {
            params->rgrc[0] = to_win(maximised_client_rect(from_win(params->rgrc[0]), from_win(info.rcWork)));
        }
    }
    return 0;
}

LRESULT hit_test(HWND window, LPARAM lparam, int border) {
    RECT rect;
    if (!GetWindowRect(window, &rect)) return HTCLIENT;
    // Signed: screens left of or above the primary one have negative coordinates.
    const long x = GET_X_LPARAM(lparam);
    const long y = GET_Y_LPARAM(lparam);
    return hit_code(frame_hit_test(x, y, from_win(rect), border, IsZoomed(window)));
}

}  // namespace

FrameHit frame_hit_test(long x, long y, const FrameRect& window, int border, bool maximised) {
    if (maximised || border <= 0) return FrameHit::client;
    if (x < window.left || x >= window.right || y < window.top || y >= window.bottom) return FrameHit::client;
    const bool left = x < window.left + border;
    const bool right = !left && x >= window.right - border;
    const bool top = y < window.top + border;
    const bool bottom = !top && y >= window.bottom - border;
    if (top) return left ? FrameHit::top_left : right ? FrameHit::top_right : FrameHit::top;
    if (bottom) return left ? FrameHit::bottom_left : right ? FrameHit::bottom_right : FrameHit::bottom;
    if (left) return FrameHit::left;
    if (right) return FrameHit::right;
    return FrameHit::client;
}

FrameRect maximised_client_rect(const FrameRect& proposed, const FrameRect& work_area) {
    FrameRect inside{std::max(proposed.left, work_area.left), std::max(proposed.top, work_area.top),
                     std::min(proposed.right, work_area.right), std::min(proposed.bottom, work_area.bottom)};
    // A window maximised off its monitor's work area (no overlap) keeps its
    // own rectangle rather than an inverted one.
    if (inside.left >= inside.right || inside.top >= inside.bottom) return proposed;
    return inside;
}

bool enable_frame_shadow(void* hwnd) {
    auto* window = static_cast<HWND>(hwnd);
    if (!window || !IsWindow(window)) return false;
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    SetWindowLongPtrW(window, GWL_STYLE, style | WS_THICKFRAME | WS_CAPTION | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    // Any non-zero margin makes DWM draw the shadow of a window whose client
    // area covers its frame; the page paints over the 1 px.
    const MARGINS margins{1, 1, 1, 1};
    const bool composed = SUCCEEDED(DwmExtendFrameIntoClientArea(window, &margins));
    // The new styles take effect, and WM_NCCALCSIZE is asked again, only
    // after a frame change.
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    return composed;
}

std::optional<std::intptr_t> frameless_frame_message(const void* msg, int resize_border_px) {
    const auto* message = static_cast<const MSG*>(msg);
    switch (message->message) {
        case WM_NCCALCSIZE: return calc_size(message->hwnd, message->wParam, message->lParam);
        case WM_NCHITTEST: return hit_test(message->hwnd, message->lParam, resize_border_px);
        default: return std::nullopt;
    }
}

}  // namespace tavrel::win

#pragma once
// The main window is frameless (WS_POPUP), which on Windows loses both the
// DWM shadow and resizing from the edges. enable_frame_shadow() gives the
// window a real sizing frame again so DWM draws the shadow and Aero snap and
// the minimise animation work; frameless_frame_message() then hides that
// frame (the client area covers the whole window) and answers the edge hit
// tests itself. The page draws its own title bar, so nothing is a caption.
// Handles are passed as void* to keep <windows.h> out of the shell.
#include <cstdint>
#include <optional>

namespace tavrel::win {

// Screen rectangle in physical pixels; right and bottom are exclusive.
struct FrameRect {
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
    bool operator==(const FrameRect&) const = default;
};

enum class FrameHit { client, left, right, top, bottom, top_left, top_right, bottom_left, bottom_right };

// Which sizing edge a screen point is on: within `border` pixels inside an
// edge of `window` (both edges near a corner). A maximised window has no
// edges, nor does a point outside the window.
FrameHit frame_hit_test(long x, long y, const FrameRect& window, int border, bool maximised);

// The client area of a maximised window. Windows places a maximised window
// with a sizing frame so that the frame overhangs the monitor; without a
// visible frame the content would be cut off there, so the client area is
// kept inside the monitor's work area.
FrameRect maximised_client_rect(const FrameRect& proposed, const FrameRect& work_area);

// Adds the sizing frame, caption and minimise/maximise styles to the window
// and extends the DWM frame 1 px into the client area. False when DWM
// refused (no composition); the styles are set either way.
bool enable_frame_shadow(void* hwnd);

// One MSG of the window: the LRESULT for WM_NCCALCSIZE and WM_NCHITTEST,
// nothing for every other message (the caller's default handling applies).
// `resize_border_px` is in physical pixels, as the message coordinates are.
std::optional<std::intptr_t> frameless_frame_message(const void* msg, int resize_border_px);

}  // namespace tavrel::win

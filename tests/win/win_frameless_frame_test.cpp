// The frameless main window's edge hit tests as a table, then the frame
// handling on a real window under Wine.
#include "win_frameless_frame.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "test_windows.h"

#include <vector>

namespace tavrel::win {
namespace {

// Checks which edge or corner of a frameless window a point belongs to, and how its client area is
// laid out. The first tests pass plain numbers to the calculating functions; the later ones send
// messages to a real window whose procedure asks the frame handler before the default one. That
// window starts as a bare popup, so the fixture tests call enable_frame_shadow before they expect
// any sizing edges. Messages are pumped after a change of style or state, so that the window
// manager has acted before anything is measured.
struct HitCase {
    const char* what;
    long x;
    long y;
    int border;
    bool maximised;
    FrameHit expected;
};

TEST(FramelessFrameHitTest, EdgesCornersAndInside) {
    // 400 x 300 at (100, 200); right and bottom are exclusive.
    const FrameRect window{100, 200, 500, 500};
    // With a border of 8 the left band is x 100 to 107 and the right band 492 to 499; the top band
    // is y 200 to 207 and the bottom band 492 to 499. A point in two bands is a corner. A
    // maximised window, a border of 0 and a point outside the window all give client.
    const std::vector<HitCase> cases{
        {"inside", 300, 350, 8, false, FrameHit::client},
        {"left edge", 100, 350, 8, false, FrameHit::left},
        {"left, last border pixel", 107, 350, 8, false, FrameHit::left},
        {"left, first pixel past the border", 108, 350, 8, false, FrameHit::client},
        {"right edge", 499, 350, 8, false, FrameHit::right},
        {"right, last border pixel", 492, 350, 8, false, FrameHit::right},
        {"right, first pixel past the border", 491, 350, 8, false, FrameHit::client},
        {"top edge", 300, 200, 8, false, FrameHit::top},
        {"top, last border pixel", 300, 207, 8, false, FrameHit::top},
        {"top, first pixel past the border", 300, 208, 8, false, FrameHit::client},
        {"bottom edge", 300, 499, 8, false, FrameHit::bottom},
        {"bottom, last border pixel", 300, 492, 8, false, FrameHit::bottom},
        {"bottom, first pixel past the border", 300, 491, 8, false, FrameHit::client},
        {"top-left corner", 100, 200, 8, false, FrameHit::top_left},
        {"top-left, inner border pixel", 107, 207, 8, false, FrameHit::top_left},
        {"top-right corner", 499, 200, 8, false, FrameHit::top_right},
        {"bottom-left corner", 100, 499, 8, false, FrameHit::bottom_left},
        {"bottom-right corner", 499, 499, 8, false, FrameHit::bottom_right},
        {"wider border", 115, 350, 16, false, FrameHit::left},
        {"narrower border", 102, 350, 2, false, FrameHit::client},
        {"no border", 100, 200, 0, false, FrameHit::client},
        {"maximised edge", 100, 350, 8, true, FrameHit::client},
        {"maximised corner", 499, 499, 8, true, FrameHit::client},
        {"left of the window", 99, 350, 8, false, FrameHit::client},
        {"below the window", 300, 500, 8, false, FrameHit::client},
    };
    for (const HitCase& c : cases) {
        // Names the row in a failure message, as the rows share one assertion.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(frame_hit_test(c.x, c.y, window, c.border, c.maximised), c.expected);
    }
}

// The result is the overlap of the two rectangles: in the first row -8 rises to 0 and 1928 falls
// to 1920. In the last row there is no overlap; clipping would give left 3000 and right 1920, an
// inverted rectangle, so the proposal comes back unchanged.
TEST(FramelessFrameHitTest, MaximisedClientStaysInTheWorkArea) {
    const struct {
        const char* what;
        FrameRect proposed;
        FrameRect work_area;
        FrameRect expected;
    } cases[] = {
        {"overhang on every side", {-8, -8, 1928, 1048}, {0, 0, 1920, 1040}, {0, 0, 1920, 1040}},
        {"taskbar on the left", {40, -8, 1928, 1088}, {48, 0, 1920, 1080}, {48, 0, 1920, 1080}},
        {"monitor left of the primary", {-1928, -8, 8, 1048}, {-1920, 0, 0, 1040}, {-1920, 0, 0, 1040}},
        {"already inside", {10, 10, 500, 400}, {0, 0, 1920, 1040}, {10, 10, 500, 400}},
        {"no overlap", {3000, 0, 3500, 400}, {0, 0, 1920, 1040}, {3000, 0, 3500, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(maximised_client_rect(c.proposed, c.work_area), c.expected);
    }
}

// Used both by the window procedure and by the test for the first pixel past the border, so the
// two stay in step.
constexpr int BORDER = 8;

// What the shell's nativeEvent does: the handler first, else the default.
LRESULT CALLBACK frameless_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // A window procedure gets only these four values, so the time and pointer position of the MSG
    // stay zero.
    const MSG msg{window, message, wparam, lparam, 0, {}};
    // The test is whether there is a result, not whether it is non-zero: an answer of 0 is still
    // an answer and must not fall through to the default.
    if (auto result = frameless_frame_message(&msg, BORDER)) return static_cast<LRESULT>(*result);
    return DefWindowProcW(window, message, wparam, lparam);
}

class FramelessWindowTest : public ::testing::Test {
protected:
    // Once for the whole suite, and before any SetUp, because CreateWindowExW fails for an unknown
    // class.
    static void SetUpTestSuite() { win_test::register_window_class(L"TavrelFramelessTest", frameless_window_proc); }

    void SetUp() override {
        // As Qt creates a frameless window.
        window = CreateWindowExW(0, L"TavrelFramelessTest", L"Frameless", WS_POPUP | WS_CLIPCHILDREN, 100, 100, 400,
                                 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        // A fatal failure here keeps the test body from running on a null window.
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOWNORMAL);
        win_test::pump_messages();
    }

    void TearDown() override {
        DestroyWindow(window);
        win_test::pump_messages();
    }

    RECT window_rect() const {
        RECT rect{};
        GetWindowRect(window, &rect);
        return rect;
    }

    // The client rectangle in screen coordinates.
    RECT client_rect() const {
        RECT rect{};
        GetClientRect(window, &rect);
        // A RECT has the layout of two POINTs, hence the cast and the count of 2; a null target
        // window means screen coordinates.
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    // Returns the hit code for a point in screen coordinates. The two values travel as 16-bit
    // halves of one parameter; a negative one, such as -8 on a maximised window, keeps its sign
    // only if it is read back as a short.
    LRESULT hit_at(long x, long y) const {
        return SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(static_cast<short>(x), static_cast<short>(y)));
    }

    HWND window = nullptr;
};

TEST_F(FramelessWindowTest, GetsASizingFrameWhoseClientCoversTheWindow) {
    // DWM may be missing (Wine): only the styles and the client area count.
    enable_frame_shadow(window);
    win_test::pump_messages();
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_THICKFRAME);
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so a non-zero test would pass with only
    // one of them set.
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_MAXIMIZEBOX);

    // A sizing frame normally takes its width out of the client area. Equal rectangles show that
    // it takes nothing here, and the size checks show that the window did not grow to make room.
    const RECT outer = window_rect();
    const RECT inner = client_rect();
    EXPECT_EQ(inner.left, outer.left);
    EXPECT_EQ(inner.top, outer.top);
    EXPECT_EQ(inner.right, outer.right);
    EXPECT_EQ(inner.bottom, outer.bottom);
    EXPECT_EQ(outer.right - outer.left, 400);
    EXPECT_EQ(outer.bottom - outer.top, 300);
}

TEST_F(FramelessWindowTest, AnswersTheEdgeHitTests) {
    enable_frame_shadow(window);
    win_test::pump_messages();
    // The points come from the measured rectangle, so they hold wherever the window manager put
    // the window. Right and bottom are exclusive, which makes r.right - 1 the last column inside;
    // r.left + 8 is the first column after the band of 0 to 7.
    const RECT r = window_rect();
    const long mid_x = (r.left + r.right) / 2;
    const long mid_y = (r.top + r.bottom) / 2;
    const struct {
        const char* what;
        long x;
        long y;
        LRESULT expected;
    } cases[] = {
        {"inside", mid_x, mid_y, HTCLIENT},
        {"left", r.left + 1, mid_y, HTLEFT},
        {"right", r.right - 1, mid_y, HTRIGHT},
        {"top", mid_x, r.top + 1, HTTOP},
        {"bottom", mid_x, r.bottom - 1, HTBOTTOM},
        {"top-left", r.left, r.top, HTTOPLEFT},
        {"top-right", r.right - 1, r.top, HTTOPRIGHT},
        {"bottom-left", r.left, r.bottom - 1, HTBOTTOMLEFT},
        {"bottom-right", r.right - 1, r.bottom - 1, HTBOTTOMRIGHT},
        {"just past the border", r.left + BORDER, mid_y, HTCLIENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hit_at(c.x, c.y), c.expected);
    }
}

TEST_F(FramelessWindowTest, MaximisedHasNoEdgesAndStaysInTheWorkArea) {
    enable_frame_shadow(window);
    ShowWindow(window, SW_MAXIMIZE);
    win_test::pump_messages();
    // Without this the checks below could be measuring a window that never maximised.
    ASSERT_TRUE(IsZoomed(window));

    const RECT outer = window_rect();
    // The same corner gives HTTOPLEFT while the window is not maximised.
    EXPECT_EQ(hit_at(outer.left, outer.top), HTCLIENT);
    EXPECT_EQ(hit_at(outer.right - 1, outer.bottom - 1), HTCLIENT);

    MONITORINFO info{};
    // GetMonitorInfoW fails unless the size is filled in first.
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info));
    const RECT inner = client_rect();
    // The frame overhangs the monitor; the content fills the work area exactly.
    EXPECT_EQ(inner.left, info.rcWork.left);
    EXPECT_EQ(inner.top, info.rcWork.top);
    EXPECT_EQ(inner.right, info.rcWork.right);
    EXPECT_EQ(inner.bottom, info.rcWork.bottom);
}

TEST(FramelessFrame, NoWindowIsRefusedQuietly) { EXPECT_FALSE(enable_frame_shadow(nullptr)); }

TEST(FramelessFrame, OtherMessagesAreLeftToTheCaller) {
    // An empty result tells the caller to run its own default handling, as the window procedure
    // above does.
    const MSG paint{nullptr, WM_PAINT, 0, 0, 0, {}};
    EXPECT_FALSE(frameless_frame_message(&paint, BORDER).has_value());
}

}  // namespace
}  // namespace tavrel::win

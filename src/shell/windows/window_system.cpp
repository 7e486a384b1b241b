#include "windows/window_system.h"

#include <QGuiApplication>
#include <iostream>

#if defined(TAVREL_HAVE_PLATFORM) && defined(__linux__)
#include "x11_window_system.h"
#elif defined(TAVREL_HAVE_PLATFORM) && defined(_WIN32)
#include "win_window_system.h"
#endif

namespace tavrel::shell {
namespace {

class NoWindows final : public WindowSystem {
public:
    std::vector<WindowInfo> list_game_windows() override { return {}; }
    WindowHandle foreground_window() override { return 0; }
    std::optional<uint32_t> window_process_id(WindowHandle) override { return std::nullopt; }
    bool is_window(WindowHandle) override { return false; }
    bool is_minimised(WindowHandle) override { return false; }
    std::optional<Rect> client_area_on_screen(WindowHandle) override { return std::nullopt; }
    bool exclusive_fullscreen() override { return false; }
};

}  // namespace

std::unique_ptr<WindowSystem> open_window_system() {
#if defined(TAVREL_HAVE_PLATFORM) && defined(__linux__)
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto x11 = X11WindowSystem::create();
        if (x11) return std::move(*x11);
        std::cerr << "Tavrel: game windows are not visible: " << x11.error() << std::endl;
    }
#elif defined(TAVREL_HAVE_PLATFORM) && defined(_WIN32)
    return std::make_unique<WinWindowSystem>();
#endif
    return std::make_unique<NoWindows>();
}

}  // namespace tavrel::shell

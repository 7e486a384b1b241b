#include "windows/taskbar.h"

#include <QGuiApplication>
#include <QWidget>

#if defined(TAVREL_HAVE_PLATFORM) && defined(__linux__)
#include "x11_window_hints.h"
#endif

namespace tavrel::shell {

void keep_out_of_taskbar([[maybe_unused]] QWidget& window) {
#if defined(TAVREL_HAVE_PLATFORM) && defined(__linux__)
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        (void)x11::set_skip_taskbar(static_cast<WindowHandle>(window.winId()));
    }
#endif
}

}  // namespace tavrel::shell

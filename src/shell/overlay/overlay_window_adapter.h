#pragma once
// The overlay window as the host core sees it (OverlayWindow). Callable from
// any thread: calls are carried out on the GUI thread while the caller waits.
// Geometry is in physical pixels, as the core stores it.
#include <QPointer>
#include <functional>
#include <memory>

#include "platform/interfaces.h"
#include "platform/overlay_styling.h"
#include "windows/web_window.h"

namespace tavrel::shell {

class OverlayWindowAdapter : public OverlayWindow {
public:
    OverlayWindowAdapter(WebWindow* window, std::unique_ptr<OverlayStyling> styling);

    bool exists() override;
    std::optional<bool> is_visible() override;
    void show_passive() override;
    void hide() override;
    void keep_topmost() override;
    void set_click_through(bool on) override;
    std::optional<Point> outer_position() override;
    std::optional<Size> outer_size() override;
    void set_position(Point position) override;
    void set_size(Size size) override;
    WindowHandle native_handle() override;

private:
    // Runs `work` with the window on the GUI thread; false when it is gone.
    bool with_window(const std::function<void(WebWindow&)>& work);

    QPointer<WebWindow> window_;
    std::unique_ptr<OverlayStyling> styling_;  // used on the GUI thread only
};

}  // namespace tavrel::shell

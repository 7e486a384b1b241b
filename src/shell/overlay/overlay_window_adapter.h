#pragma once
// The overlay window as the host core sees it (OverlayWindow). Callable from
// any thread. Changes are carried out on the GUI thread while the caller
// waits. Questions (shown, place, size, native handle) are answered from a
// copy of the window's state that the GUI thread refreshes on every show,
// hide, move, resize and native re-creation of the window and after every
// change made here, so the follow thread's ticks do not wake the GUI thread
// to ask. Geometry is in physical pixels, as the core stores it. From a show
// until the window stands where Qt reports it, its position is not known.
// `prepare` runs on the GUI thread before each change: the shell asks there
// for the overlay's page, which must have begun loading before the native
// window is made (see Shell::load_overlay_page).
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/interfaces.h"
#include "platform/overlay_styling.h"

class QWidget;

namespace tavrel::shell {

class OverlayWindowAdapter : public QObject, public OverlayWindow {
public:
    // Made on the GUI thread.
    OverlayWindowAdapter(QWidget* window, std::unique_ptr<OverlayStyling> styling, std::function<void()> prepare = {});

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the questions answer: the window's state as last read.
    struct WindowState {
        bool exists = false;
        bool visible = false;
        std::optional<Point> position;
        Size size;
        WindowHandle handle = 0;
    };

    // The window's state now on the GUI thread, else as last read there.
    WindowState state();
    // On the GUI thread only.
    WindowState read_window() const;
    void refresh_state();
    // A shown window is being put up until the styling finds it where Qt
    // reports it, asked again on a timer, for a bounded time.
    void start_settling();
    void check_settled();
    // Runs `prepare`, then `work` with the window on the GUI thread and
    // refreshes the state after it; false when the window is gone.
    bool with_window(const std::function<void(QWidget&)>& work);

    QPointer<QWidget> window_;
    std::unique_ptr<OverlayStyling> styling_;  // used on the GUI thread only
    std::function<void()> prepare_;            // called on the GUI thread only
    bool settling_ = false;                    // GUI thread only, as the two below
    int settle_checks_ = 0;
    QTimer settle_timer_;
    std::mutex state_lock_;  // guards last_state_
    WindowState last_state_;
};

}  // namespace tavrel::shell

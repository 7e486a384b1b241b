#pragma once
// The overlay window's styling over a game: shown without taking the
// keyboard focus, kept on top, and click-through while locked. Qt's own
// window calls do it on X11 (QtOverlayStyling); Windows needs Win32 calls
// on top. The platform services make the one of the running platform.
class QWidget;

namespace tavrel::shell {

class OverlayStyling {
public:
    virtual ~OverlayStyling() = default;
    virtual void show_passive(QWidget& overlay) = 0;
    // Called while the overlay is shown.
    virtual void keep_on_top(QWidget& overlay) = 0;
    virtual void set_click_through(QWidget& overlay, bool on) = 0;
};

// Through Qt's window calls alone.
class QtOverlayStyling : public OverlayStyling {
public:
    void show_passive(QWidget& overlay) override;
    void keep_on_top(QWidget& overlay) override;
    void set_click_through(QWidget& overlay, bool on) override;
};

}  // namespace tavrel::shell

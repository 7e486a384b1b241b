#pragma once
// The overlay window's styling over a game: shown without taking the
// keyboard focus, kept on top, and click-through while locked, and where it
// stands while it is being put up. Qt's own window calls do most of it
// (QtOverlayStyling); X11 asks the X server where the overlay stands, and
// Windows needs Win32 calls on top. The platform services make the one of
// the running platform.
#include "platform/interfaces.h"

class QWidget;

namespace tavrel::shell {

class OverlayStyling {
public:
    virtual ~OverlayStyling() = default;
    virtual void show_passive(QWidget& overlay) = 0;
    // Called while the overlay is shown.
    virtual void keep_on_top(QWidget& overlay) = 0;
    virtual void set_click_through(QWidget& overlay, bool on) = 0;
    // Whether the shown overlay stands at `position` (physical pixels), as
    // Qt reports it. An X11 window manager first maps a new window inside a
    // frame made at 0,0 and moves the frame only then, and Qt reports each
    // step; where a window is placed as it shows, it stands where Qt says.
    virtual bool stands_at(QWidget& overlay, Point position) = 0;
    // Called once a shown overlay stands where Qt reports it, or when asking
    // whether it does has been given up.
    virtual void put_up(QWidget& overlay) = 0;
};

// Through Qt's window calls alone.
class QtOverlayStyling : public OverlayStyling {
public:
    void show_passive(QWidget& overlay) override;
    void keep_on_top(QWidget& overlay) override;
    void set_click_through(QWidget& overlay, bool on) override;
    bool stands_at(QWidget&, Point) override { return true; }
    void put_up(QWidget&) override {}
};

}  // namespace tavrel::shell

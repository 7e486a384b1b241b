#pragma once
// Counts the overlay toggles a hotkey or the tray asked for.
#include "hotkeys/hotkey_handler.h"

namespace tavrel::fakes {

class FakeOverlayToggles : public OverlayToggles {
public:
    int visible = 0;
    int locked = 0;
    void toggle_overlay_visible() override { ++visible; }
    void toggle_overlay_locked() override { ++locked; }
};

}  // namespace tavrel::fakes

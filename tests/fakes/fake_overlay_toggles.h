#pragma once
// Records the overlay operations a hotkey or the tray asked for.
#include <vector>

#include "hotkeys/hotkey_handler.h"

namespace tavrel::fakes {

class FakeOverlayToggles : public OverlayToggles {
public:
    int visible = 0;
    int locked = 0;
    std::vector<HandsFreeAction> hands_free_actions;
    void toggle_overlay_visible() override { ++visible; }
    void toggle_overlay_locked() override { ++locked; }
    void hands_free(HandsFreeAction action) override { hands_free_actions.push_back(action); }
};

}  // namespace tavrel::fakes

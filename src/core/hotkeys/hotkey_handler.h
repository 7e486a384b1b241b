#pragma once
// Turns a press of a registered global shortcut into an overlay operation.
// The texts are read from the store on every press, never cached.
#include "platform/interfaces.h"
#include "store/host_store.h"

namespace tavrel {

// The overlay operations a hotkey can trigger; the overlay module implements
// them (the tray's "overlay" and "lock" items call the first two).
class OverlayToggles {
public:
    virtual ~OverlayToggles() = default;
    virtual void toggle_overlay_visible() = 0;
    virtual void toggle_overlay_locked() = 0;
    // Passes a hands-free action on to the overlay page.
    virtual void hands_free(HandsFreeAction action) = 0;
};

enum class ShortcutState { pressed, released };

class HotkeyHandler {
public:
    HotkeyHandler(HostStore& store, OverlayToggles& overlay) : store_(store), overlay_(overlay) {}

    // Acts on the press only: the show/hide text first, then lock, then the
    // hands-free actions in order. Shortcuts that match no stored text, or
    // stored texts that do not parse, do nothing.
    void on_shortcut(const Shortcut& fired, ShortcutState state);

private:
    HostStore& store_;
    OverlayToggles& overlay_;
};

}  // namespace tavrel

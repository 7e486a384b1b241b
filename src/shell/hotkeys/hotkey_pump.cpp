#include "hotkeys/hotkey_pump.h"

#include <QGuiApplication>
#include <iostream>

namespace tavrel::shell {

struct HotkeyPump::Backend {
    std::unique_ptr<ShortcutFacility> facility;
};

HotkeyPump::HotkeyPump(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}
HotkeyPump::~HotkeyPump() = default;

ShortcutFacility& HotkeyPump::facility() { return *backend_->facility; }

std::unique_ptr<HotkeyPump> HotkeyPump::create(ShortcutHandler) {
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        std::cerr << "Tavrel: global hotkeys are not available under Wayland; running without them" << std::endl;
        return nullptr;
    }
    std::cerr << "Tavrel: global hotkeys are not available: this build has no shortcut backend" << std::endl;
    return nullptr;
}

}  // namespace tavrel::shell

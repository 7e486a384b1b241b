/*
 * Picks the shortcut backend for the running window system and wraps it so that registrations can
 * come from any thread. HotkeyPump::create returns null when there is no backend, and the caller
 * then runs without hotkeys. Otherwise the pump owns both the backend and the GuiThreadShortcuts
 * wrapper, which runs each call on the GUI thread and hands the status back to the calling thread.
 */
#include "hotkeys/hotkey_pump.h"

#include <QGuiApplication>
#include <iostream>

#include "app/gui_thread.h"
#include "platform/platform_services.h"

namespace tavrel::shell {
namespace {

// Every backend belongs to the GUI thread (the X11 connection is read there;
// Windows posts a hot key's message to the thread that registered it), so
// registrations from command bodies (set_settings) are carried there.
class GuiThreadShortcuts final : public ShortcutFacility {
public:
    explicit GuiThreadShortcuts(ShortcutBackend& backend) : backend_(backend) {}

    Status unregister_all() override {
        return on_gui([this] { return backend_.facility().unregister_all(); });
    }
    Status register_shortcut(const Shortcut& shortcut) override {
        // Capturing the shortcut by reference relies on on_gui not returning before the call has
        // finished or been given up.
        return on_gui([this, &shortcut] { return backend_.facility().register_shortcut(shortcut); });
    }
    Status unregister_shortcut(const Shortcut& shortcut) override {
        return on_gui([this, &shortcut] { return backend_.facility().unregister_shortcut(shortcut); });
    }

private:
    template <typename Call>
    Status on_gui(Call call) {
        std::optional<Status> result = call_on_gui<Status>([&] {
            Status status = call();
            // Posted rather than called, so it runs from a later turn of the event loop, whether
            // or not the registration succeeded.
            post_to_gui([backend = &backend_] { backend->after_registration(); });
            return status;
        });
        // An empty result means the GUI thread did not run the call; the caller gets an error
        // instead of waiting on.
        return result.value_or(Status(make_error("the application is ending")));
    }

    ShortcutBackend& backend_;
};

}  // namespace

// backend_ is declared before facility_, so it is already set when the wrapper takes its
// reference, and it is destroyed after the wrapper.
HotkeyPump::HotkeyPump(std::unique_ptr<ShortcutBackend> backend)
    : backend_(std::move(backend)), facility_(std::make_unique<GuiThreadShortcuts>(*backend_)) {}
HotkeyPump::~HotkeyPump() = default;

ShortcutFacility& HotkeyPump::facility() { return *facility_; }

std::unique_ptr<HotkeyPump> HotkeyPump::create(ShortcutHandler handler) {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("wayland")) {
        std::cerr << "Tavrel: global hotkeys are not available under Wayland; running without them" << std::endl;
        return nullptr;
    }
    auto backend = open_shortcut_backend(platform, std::move(handler));
    if (!backend) {
        std::cerr << "Tavrel: global hotkeys are not available: " << backend.error() << std::endl;
        return nullptr;
    }
    // Two separate outcomes: an error above means opening failed, a null backend here means this
    // platform has none.
    if (!*backend) {
        std::cerr << "Tavrel: global hotkeys are not available on this window system (" << platform.toStdString() << ")"
                  << std::endl;
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<HotkeyPump>(new HotkeyPump(std::move(*backend)));
}

}  // namespace tavrel::shell

#include "hotkeys/hotkey_pump.h"

// The X11 backend's header goes before anything that may pull in Xlib.
#if defined(TAVREL_HAVE_PLATFORM) && defined(__linux__) && __has_include("x11_shortcut_facility.h")
#define TAVREL_X11_SHORTCUTS 1
#include "x11_shortcut_facility.h"
#endif

#include <QGuiApplication>
#include <QSocketNotifier>
#include <iostream>

#include "app/gui_thread.h"

namespace tavrel::shell {
namespace {

#ifdef TAVREL_X11_SHORTCUTS
// The X11 connection belongs to the GUI thread: registrations from command
// bodies (set_settings) are carried there, and events queued while
// (un)registering are handled right after.
class GuiThreadShortcuts final : public ShortcutFacility {
public:
    explicit GuiThreadShortcuts(X11ShortcutFacility& x11) : x11_(x11) {}

    Status unregister_all() override {
        return on_gui([this] { return x11_.unregister_all(); });
    }
    Status register_shortcut(const Shortcut& shortcut) override {
        return on_gui([this, &shortcut] { return x11_.register_shortcut(shortcut); });
    }

private:
    template <typename Call>
    Status on_gui(Call call) {
        std::optional<Status> result = call_on_gui<Status>([&] {
            Status status = call();
            post_to_gui([this] { x11_.process_events(); });
            return status;
        });
        return result.value_or(Status(make_error("the application is ending")));
    }

    X11ShortcutFacility& x11_;
};
#endif

}  // namespace

struct HotkeyPump::Backend {
#ifdef TAVREL_X11_SHORTCUTS
    std::unique_ptr<X11ShortcutFacility> x11;
    std::unique_ptr<QSocketNotifier> readable;
#endif
    std::unique_ptr<ShortcutFacility> facility;
};

HotkeyPump::HotkeyPump(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}
HotkeyPump::~HotkeyPump() = default;

ShortcutFacility& HotkeyPump::facility() { return *backend_->facility; }

std::unique_ptr<HotkeyPump> HotkeyPump::create([[maybe_unused]] ShortcutHandler handler) {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("wayland")) {
        std::cerr << "Tavrel: global hotkeys are not available under Wayland; running without them" << std::endl;
        return nullptr;
    }
#ifdef TAVREL_X11_SHORTCUTS
    if (platform == QLatin1String("xcb")) {
        auto x11 = X11ShortcutFacility::open(nullptr, std::move(handler));
        if (!x11) {
            std::cerr << "Tavrel: global hotkeys are not available: " << x11.error() << std::endl;
            return nullptr;
        }
        auto backend = std::make_unique<Backend>();
        backend->x11 = std::move(*x11);
        X11ShortcutFacility& facility = *backend->x11;
        backend->readable = std::make_unique<QSocketNotifier>(facility.connection_fd(), QSocketNotifier::Read);
        QObject::connect(backend->readable.get(), &QSocketNotifier::activated, [&facility] { facility.process_events(); });
        backend->facility = std::make_unique<GuiThreadShortcuts>(facility);
        return std::unique_ptr<HotkeyPump>(new HotkeyPump(std::move(backend)));
    }
#endif
    std::cerr << "Tavrel: global hotkeys are not available on this window system (" << platform.toStdString() << ")"
              << std::endl;
    return nullptr;
}

}  // namespace tavrel::shell

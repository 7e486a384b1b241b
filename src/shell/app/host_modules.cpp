#include "app/host_modules.h"

#include <iostream>

#include "app/host_commands.h"
#include "hotkeys/apply_hotkeys.h"
#include "overlay/follow_thread.h"
#include "processes/watcher.h"

#if defined(TAVREL_HAVE_PLATFORM) && defined(__linux__)
#include <unistd.h>

#include "proc_process_source.h"
#include "user_window_processes.h"
#elif defined(TAVREL_HAVE_PLATFORM) && defined(_WIN32)
#include <windows.h>

#include "win_process_source.h"
#endif

namespace tavrel::shell {
namespace {

ProcessSourceFactory process_source_factory() {
#if defined(TAVREL_HAVE_PLATFORM) && defined(__linux__)
    return [] { return ProcProcessSource::create(); };
#elif defined(TAVREL_HAVE_PLATFORM) && defined(_WIN32)
    return [] { return WinProcessSource::create(); };
#else
    return [] { return Result<std::unique_ptr<ProcessSource>>(make_error("no process list on this system")); };
#endif
}

// On Linux native games have no ".exe": the picker also lists the user's
// processes that own a game-sized window.
ExtraProcessIds extra_process_ids(WindowSystem& windows) {
#if defined(TAVREL_HAVE_PLATFORM) && defined(__linux__)
    return [&windows] { return current_user_window_processes(windows); };
#else
    (void)windows;
    return {};
#endif
}

uint32_t own_process_id() {
#if defined(__linux__)
    return static_cast<uint32_t>(getpid());
#elif defined(TAVREL_HAVE_PLATFORM) && defined(_WIN32)
    return static_cast<uint32_t>(GetCurrentProcessId());
#else
    return 0;
#endif
}

}  // namespace

HostModules::HostModules(HostContext& context, std::function<std::unique_ptr<WindowSystem>()> open_windows)
    : context_(context),
      open_windows_(std::move(open_windows)),
      windows_(open_windows_()),
      overlay_store_(context.state.store),
      detection_store_(context.state.store),
      overlay_(context.state.overlay_lock, context.state.overlay, overlay_store_,
               OverlayPorts{context.overlay_window, *windows_, context.events, context.notifier}),
      hotkeys_(context.state.store, overlay_),
      updates_(built_in_update_config(), context.events, context.notifier, context.app) {
    register_host_commands(context.commands, {
                                                 .store = context.state.store,
                                                 .apply_hotkeys = [this](const Settings& settings) {
                                                     return apply_hotkeys(settings);
                                                 },
                                                 .overlay = overlay_,
                                                 .process_sources = process_source_factory(),
                                                 .extra_process_ids = extra_process_ids(*windows_),
                                                 .updates = updates_.command_context(),
                                                 .app = context.app,
                                             });
}

HostModules::~HostModules() { stop_background_actors(); }

Status HostModules::apply_hotkeys(const Settings& settings) {
    // Without a facility (Wayland) nothing can be registered; start-up said so once.
    if (!context_.shortcuts) return {};
    return tavrel::apply_hotkeys(settings, *context_.shortcuts);
}

void HostModules::apply_stored_hotkeys() {
    if (context_.shortcuts) tavrel::apply_stored_hotkeys(context_.state.store, *context_.shortcuts, std::cerr);
}

void HostModules::on_shortcut(const Shortcut& shortcut, bool pressed) {
    hotkeys_.on_shortcut(shortcut, pressed ? ShortcutState::pressed : ShortcutState::released);
}

void HostModules::record_pending_geometry() { overlay_.record_pending_geometry(); }
void HostModules::toggle_overlay_visible() { overlay_.toggle_overlay_visible(); }
void HostModules::toggle_overlay_locked() { overlay_.toggle_overlay_locked(); }
void HostModules::flush_pending_geometry() { overlay_.flush_pending_geometry(); }

void HostModules::start_background_actors() {
    // The watcher has its own window-system connection and lives until the
    // process ends (it never returns).
    watcher_windows_ = open_windows_();
    WatcherContext watcher{detection_store_, *watcher_windows_, watcher_clock_, own_process_id()};
    start_watcher_thread(std::move(watcher), process_source_factory(), [this](ScanResult scan) {
        overlay_.apply_scan(std::move(scan));
    }).detach();
    follow_ = std::make_unique<FollowThread>(overlay_, follow_clock_);
    updates_.start();
}

void HostModules::stop_background_actors() {
    follow_clock_.stop();
    updates_.stop();
    follow_.reset();
}

}  // namespace tavrel::shell

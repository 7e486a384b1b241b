/*
 * Builds the overlay, hotkey and update modules over the shell's adapters and connects them.
 * Commands reach them through what the constructor registers, key events through on_shortcut(),
 * and detection results through the callback given to the watcher. The hands-free keys are touched
 * on the GUI thread only, so changes that may come from other threads are posted there, while
 * start-up calls them directly. Background actors are started by a separate call after
 * construction, and the destructor stops those that can stop.
 */
#include "app/host_modules.h"

#include <QCoreApplication>
#include <iostream>

#include "app/gui_thread.h"
#include "app/host_commands.h"
#include "hotkeys/apply_hotkeys.h"
#include "overlay/follow_thread.h"
#include "platform/platform_services.h"
#include "processes/watcher.h"

namespace tavrel::shell {

// Members are initialised in the order the class declares them, not in the order of this list. The
// window system and the stores have to stay declared before the overlay controller, and that
// before the hotkey handler, because each is built from the earlier ones.
HostModules::HostModules(HostContext& context)
    : context_(context),
      windows_(open_window_system()),
      overlay_store_(context.state.store),
      detection_store_(context.state.store),
      overlay_(context.state.overlay_lock, context.state.overlay, overlay_store_,
               OverlayPorts{context.overlay_window, *windows_, context.events, context.notifier}),
      hotkeys_(context.state.store, overlay_),
      updates_(built_in_update_config(), context.events, context.notifier, context.app) {
    // hands_free_ is filled exactly when there is a facility. The other methods test
    // context_.shortcuts and then dereference hands_free_ without a check of its own, so the two
    // must stay in step.
    if (context.shortcuts) {
        hands_free_.emplace(*context.shortcuts, std::cerr);
        // Status is sent from any thread; the registrations belong to the GUI thread.
        overlay_.set_shown_listener(
            [this](bool shown) { post_to_gui([this, shown] { hands_free_->set_active(shown); }); });
    }
    // The apply_hotkeys callback holds `this`, so no command may use it after this object is gone.
    // Shell::shut_down() therefore waits on the command runner before the modules are destroyed.
    register_host_commands(context.commands,
                           {
                               .store = context.state.store,
                               .apply_hotkeys = [this](const Settings& settings) { return apply_hotkeys(settings); },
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
    // The tavrel:: prefix is needed, since a plain apply_hotkeys would find this method instead of
    // the free function.
    Status applied = tavrel::apply_hotkeys(settings, *context_.shortcuts);
    // Queued behind the registrations just made there, and only for a record
    // that took: after a failure set_settings applies the previous one again.
    if (applied) post_to_gui([this, settings] { hands_free_->use(settings); });
    return applied;
}

void HostModules::apply_stored_hotkeys() {
    if (!context_.shortcuts) return;
    tavrel::apply_stored_hotkeys(context_.state.store, *context_.shortcuts, std::cerr);
    hands_free_->use(context_.state.store.load_settings());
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
    watcher_windows_ = open_window_system();
    const auto own_process_id = static_cast<uint32_t>(QCoreApplication::applicationPid());
    WatcherContext watcher{detection_store_, *watcher_windows_, watcher_clock_, own_process_id};
    // Detached because a join would never return. The callback calls the overlay controller
    // directly, without a hop to the GUI thread.
    start_watcher_thread(std::move(watcher), process_source_factory(), [this](ScanResult scan) {
        overlay_.apply_scan(std::move(scan));
    }).detach();
    follow_ = std::make_unique<FollowThread>(overlay_, follow_clock_);
    updates_.start();
}

// The follow thread's clock is stopped before the thread object built on it is destroyed. Shutdown
// comes through here twice, from Shell::shut_down() and again from the destructor, so each step
// has to bear being repeated. watcher_clock_ is left alone.
void HostModules::stop_background_actors() {
    follow_clock_.stop();
    updates_.stop();
    follow_.reset();
}

}  // namespace tavrel::shell

#include "app/host_modules.h"

#include <iostream>

#include "commands/store_commands.h"
#include "hotkeys/apply_hotkeys.h"
#include "overlay/follow_thread.h"
#include "overlay/overlay_commands.h"
#include "processes/process_list.h"

#if defined(TAVREL_HAVE_PLATFORM) && defined(__linux__)
#include <unistd.h>

#include "proc_process_source.h"
#endif

namespace tavrel::shell {
namespace {

ProcessSourceFactory process_source_factory() {
#if defined(TAVREL_HAVE_PLATFORM) && defined(__linux__)
    return [] { return ProcProcessSource::create(); };
#else
    return [] { return Result<std::unique_ptr<ProcessSource>>(make_error("no process list on this system")); };
#endif
}

uint32_t own_process_id() {
#if defined(__linux__)
    return static_cast<uint32_t>(getpid());
#else
    return 0;
#endif
}

}  // namespace

HostModules::HostModules(HostContext& context, std::unique_ptr<WindowSystem> windows)
    : context_(context),
      windows_(std::move(windows)),
      overlay_store_(context.state.store),
      detection_store_(context.state.store),
      overlay_(context.state.overlay_lock, context.state.overlay, overlay_store_,
               OverlayPorts{context.overlay_window, *windows_, context.events, context.notifier}),
      hotkeys_(context.state.store, *this),
      update_commands_{update_state_, built_in_update_config().value_or(UpdateConfig{}).public_key, install_system_,
                       context.app} {
    CommandDispatcher& dispatcher = context.dispatcher;
    register_store_commands(dispatcher, context.state.store, [this](const Settings& settings) {
        return apply_hotkeys(settings);
    });
    register_overlay_commands(dispatcher, overlay_);
    register_process_commands(dispatcher, process_source_factory());
    register_update_commands(dispatcher, update_commands_);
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
void HostModules::ensure_pin_loaded() { overlay_.ensure_pin_loaded(); }
void HostModules::set_overlay_visible(bool visible) { overlay_.set_overlay_visible(visible); }
void HostModules::emit_overlay_status() { overlay_.emit_overlay_status(); }
void HostModules::flush_pending_geometry() { overlay_.flush_pending_geometry(); }

void HostModules::start_background_actors() {
    WatcherContext watcher{
        .overlay_lock = context_.state.overlay_lock,
        .overlay = context_.state.overlay,
        .store = detection_store_,
        .operations = *this,
        .windows = *windows_,
        .clock = watcher_clock_,
        .own_process_id = own_process_id(),
    };
    // The watcher lives until the process ends (it never returns).
    start_watcher_thread(std::move(watcher), process_source_factory()).detach();
    follow_ = std::make_unique<FollowThread>(overlay_, follow_clock_);
    if (std::optional<UpdateConfig> config = built_in_update_config()) {
        updates_ = std::make_unique<UpdateRuntime>(*config, update_state_, http_, context_.events, context_.notifier);
        updates_->start();
    }
}

void HostModules::stop_background_actors() {
    follow_clock_.stop();
    if (updates_) updates_->stop();
    follow_.reset();
}

}  // namespace tavrel::shell

#pragma once
// Global shortcuts on Windows: RegisterHotKey on the calling thread (the
// shell's GUI thread) with MOD_NOREPEAT, so a held combination posts one
// WM_HOTKEY to that thread's queue. The shell hands each message of the queue
// to handle_native_message() from a native event filter. Windows reports
// presses only; releases never arrive.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "common/result.h"
#include "platform/interfaces.h"

namespace tavrel::win {

using ShortcutCallback = std::function<void(const Shortcut& shortcut, bool pressed)>;

class WinShortcutFacility : public ShortcutFacility {
public:
    explicit WinShortcutFacility(ShortcutCallback on_key) : on_key_(std::move(on_key)) {}
    ~WinShortcutFacility() override;
    WinShortcutFacility(const WinShortcutFacility&) = delete;
    WinShortcutFacility& operator=(const WinShortcutFacility&) = delete;

    Status unregister_all() override;
    Status register_shortcut(const Shortcut& shortcut) override;
    Status unregister_shortcut(const Shortcut& shortcut) override;

    // True when the message was one of our WM_HOTKEY messages (and reported).
    bool handle_message(unsigned int message, uintptr_t wparam);
    // The same for a whole MSG, as an event dispatcher's native filter gets it.
    bool handle_native_message(const void* msg);

private:
    std::map<int, Shortcut> registered_;  // hot-key id -> shortcut
    int next_id_ = 1;
    ShortcutCallback on_key_;
};

// The virtual-key code of the physical key a KeyboardEvent.code names, under
// the current keyboard layout.
std::optional<unsigned int> virtual_key_of_code(const std::string& code);

}  // namespace tavrel::win

#pragma once
// Global shortcuts on X11: passive key grabs on the root window of a private
// display connection. The shell watches connection_fd() (a QSocketNotifier)
// and calls process_events(), which reports presses and releases.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "common/result.h"
#include "platform/interfaces.h"

// Include this header before any X11 header: Xlib defines a Status macro.
using Display = struct _XDisplay;

namespace tavrel {

using ShortcutCallback = std::function<void(const Shortcut& shortcut, bool pressed)>;

class X11ShortcutFacility : public ShortcutFacility {
public:
    // display_name null: $DISPLAY.
    static Result<std::unique_ptr<X11ShortcutFacility>> open(const char* display_name, ShortcutCallback on_key);
    ~X11ShortcutFacility() override;
    X11ShortcutFacility(const X11ShortcutFacility&) = delete;
    X11ShortcutFacility& operator=(const X11ShortcutFacility&) = delete;

    Status unregister_all() override;
    // Grabbed with and without Caps Lock and Num Lock, so the locks do not
    // change what the shortcut means.
    Status register_shortcut(const Shortcut& shortcut) override;
    Status unregister_shortcut(const Shortcut& shortcut) override;

    int connection_fd() const;
    // Handles every queued event. Registering may move events into Xlib's own
    // queue without the descriptor becoming readable, so call it once after
    // (un)registering as well as when the descriptor is readable. A key held down reports one press (its
    // repeats are dropped) and one release.
    void process_events();

private:
    using Grab = std::pair<unsigned int, unsigned int>;  // key code, modifier mask

    X11ShortcutFacility(Display* display, ShortcutCallback on_key);
    Result<Grab> grab_of(const Shortcut& shortcut) const;
    // The modifier masks that Caps Lock and Num Lock add to a grabbed combination.
    std::array<unsigned int, 4> lock_variants() const;
    bool grab_all_lock_variants(const Grab& grab);
    void ungrab_all_lock_variants(const Grab& grab);
    void handle_key(unsigned int key_code, unsigned int state, bool pressed);

    Display* display_;
    ShortcutCallback on_key_;
    unsigned int num_lock_mask_ = 0;
    std::map<Grab, Shortcut> grabs_;
    std::map<unsigned int, Shortcut> held_;  // key code -> shortcut it pressed
};

}  // namespace tavrel

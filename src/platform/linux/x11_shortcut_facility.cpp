/*
 * Turns shortcuts into passive key grabs on the X root window and reports their presses and
 * releases through a callback. Registering resolves a shortcut to a key code and modifier mask,
 * grabs it in every lock state and records it in grabs_. process_events then matches incoming keys
 * against that map and tracks pressed keys in held_, so each release goes to the shortcut that was
 * pressed. The grabs belong to this object's own display connection, which the destructor closes.
 */
#include "x11_shortcut_facility.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
// Xlib's Status macro would hide tavrel::Status.
#undef Status

#include <array>

#include "x11_keysyms.h"

namespace tavrel {

namespace {

// Event state also carries lock and mouse button bits. With Control and Num Lock on Mod2 it is 4 +
// 16 = 20, and masking leaves 4, the value stored in grabs_.
constexpr unsigned int MEANINGFUL_MODIFIERS = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

unsigned int x11_modifiers(uint32_t modifiers) {
    unsigned int mask = 0;
    if (modifiers & MOD_ALT) mask |= Mod1Mask;
    if (modifiers & MOD_CONTROL) mask |= ControlMask;
    if (modifiers & MOD_SHIFT) mask |= ShiftMask;
    if (modifiers & MOD_SUPER) mask |= Mod4Mask;
    return mask;
}

// The modifier bit that Num Lock sets on this server (usually Mod2).
unsigned int find_num_lock_mask(Display* display) {
    const KeyCode num_lock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned int mask = 0;
    for (int modifier = 0; map && num_lock && modifier < 8; ++modifier) {
        for (int key = 0; key < map->max_keypermod; ++key) {
            // The map holds eight rows of max_keypermod key codes, one row per modifier. A match
            // in row 4 gives 1 << 4 = 16, which is Mod2Mask. If no row matches, the mask stays 0.
            if (map->modifiermap[modifier * map->max_keypermod + key] == num_lock) mask = 1u << modifier;
        }
    }
    if (map) XFreeModifiermap(map);
    return mask;
}

// Grab errors arrive asynchronously through Xlib's process-wide handler; it
// is swapped in only around one synchronous round trip on the calling thread.
int last_grab_error = 0;
// Keeps the first error of a batch. Replacing Xlib's default handler matters because that one ends
// the process.
int record_grab_error(Display*, XErrorEvent* event) {
    if (!last_grab_error) last_grab_error = event->error_code;
    return 0;
}

}  // namespace

Result<std::unique_ptr<X11ShortcutFacility>> X11ShortcutFacility::open(const char* display_name,
                                                                       ShortcutCallback on_key) {
    Display* display = XOpenDisplay(display_name);
    if (!display) return make_error("cannot open the X display " + std::string(XDisplayName(display_name)));
    // From here the facility owns the connection, and its destructor closes it.
    std::unique_ptr<X11ShortcutFacility> facility(new X11ShortcutFacility(display, std::move(on_key)));
    // Without this, a held key reports release/press pairs that look like new presses.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    facility->num_lock_mask_ = find_num_lock_mask(display);
    XFlush(display);
    return facility;
}

X11ShortcutFacility::X11ShortcutFacility(Display* display, ShortcutCallback on_key)
    : display_(display), on_key_(std::move(on_key)) {}

X11ShortcutFacility::~X11ShortcutFacility() {
    (void)unregister_all();
    XCloseDisplay(display_);
}

int X11ShortcutFacility::connection_fd() const { return ConnectionNumber(display_); }

Result<X11ShortcutFacility::Grab> X11ShortcutFacility::grab_of(const Shortcut& shortcut) const {
    const auto keysym = x11::keysym_of_code(shortcut.code);
    if (!keysym) return make_error("the key " + shortcut.code + " has no X11 counterpart");
    // The lookup goes through the current keyboard mapping, so "KeyQ" means the key that produces
    // q, wherever the layout puts it.
    const KeyCode key_code = XKeysymToKeycode(display_, *keysym);
    if (!key_code) return make_error("no key of this keyboard produces " + shortcut.code);
    return Grab{key_code, x11_modifiers(shortcut.modifiers)};
}

std::array<unsigned int, 4> X11ShortcutFacility::lock_variants() const {
    // Without a Num Lock modifier the last two entries repeat the first two, which is harmless
    // because a client may grab its own combination again.
    return {0u, LockMask, num_lock_mask_, LockMask | num_lock_mask_};
}

bool X11ShortcutFacility::grab_all_lock_variants(const Grab& grab) {
    // Flushes out errors of earlier requests while the old handler is still installed, so they are
    // not taken for grab failures.
    XSync(display_, False);
    last_grab_error = 0;
    auto* previous = XSetErrorHandler(record_grab_error);
    for (unsigned int lock : lock_variants()) {
        XGrabKey(display_, static_cast<int>(grab.first), grab.second | lock, DefaultRootWindow(display_), False,
                 GrabModeAsync, GrabModeAsync);
    }
    // XGrabKey only queues a request. This waits until the server has answered all four, and must
    // come before the old handler returns.
    XSync(display_, False);
    XSetErrorHandler(previous);
    return last_grab_error == 0;
}

void X11ShortcutFacility::ungrab_all_lock_variants(const Grab& grab) {
    for (unsigned int lock : lock_variants()) {
        XUngrabKey(display_, static_cast<int>(grab.first), grab.second | lock, DefaultRootWindow(display_));
    }
}

Status X11ShortcutFacility::register_shortcut(const Shortcut& shortcut) {
    auto grab = grab_of(shortcut);
    if (!grab) return make_error(grab.error());
    // Compares the resolved key and modifiers, so two different code names that land on the same
    // key also collide.
    if (grabs_.count(*grab)) return make_error("already registered");
    if (!grab_all_lock_variants(*grab)) {
        // A variant that did succeed must not stay behind.
        ungrab_all_lock_variants(*grab);
        XSync(display_, False);
        return make_error("refused by the system");
    }
    grabs_.emplace(*grab, shortcut);
    return {};
}

Status X11ShortcutFacility::unregister_shortcut(const Shortcut& shortcut) {
    auto grab = grab_of(shortcut);
    // Removing a shortcut that is unknown or not grabbed counts as success.
    if (!grab || !grabs_.count(*grab)) return {};
    ungrab_all_lock_variants(*grab);
    grabs_.erase(*grab);
    // Its release may never reach us now; a key left marked as held would
    // swallow the next press of that key as an auto-repeat.
    std::erase_if(held_, [&](const auto& held) { return held.second == shortcut; });
    XSync(display_, False);
    return {};
}

Status X11ShortcutFacility::unregister_all() {
    for (const auto& [grab, shortcut] : grabs_) ungrab_all_lock_variants(grab);
    grabs_.clear();
    held_.clear();
    // One round trip after the loop covers all the queued ungrabs.
    XSync(display_, False);
    return {};
}

void X11ShortcutFacility::handle_key(unsigned int key_code, unsigned int state, bool pressed) {
    // A release is matched by key code alone, because the modifiers may have been let go first:
    // Control up before the key still ends the shortcut.
    if (!pressed) {
        auto held = held_.find(key_code);
        if (held == held_.end()) return;
        // Copied because erasing the entry destroys the original before the callback runs.
        const Shortcut released = held->second;
        held_.erase(held);
        on_key_(released, false);
        return;
    }
    if (held_.count(key_code)) return;  // auto-repeat of a key still down
    auto grab = grabs_.find({key_code, state & MEANINGFUL_MODIFIERS});
    if (grab == grabs_.end()) return;
    held_.emplace(key_code, grab->second);
    on_key_(grab->second, true);
}

void X11ShortcutFacility::process_events() {
    // XPending reads what has arrived without blocking, whereas XNextEvent on an empty queue would
    // wait.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == KeyPress || event.type == KeyRelease) {
            handle_key(event.xkey.keycode, event.xkey.state, event.type == KeyPress);
        } else if (event.type == MappingNotify) {
            // Updates Xlib's cached keyboard mapping, which later XKeysymToKeycode calls in
            // grab_of depend on.
            XRefreshKeyboardMapping(&event.xmapping);
        }
    }
}

}  // namespace tavrel

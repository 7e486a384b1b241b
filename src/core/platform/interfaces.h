#pragma once
// The small interfaces through which host logic reaches the outside world.
// The Qt shell and the platform backends implement them; tests use fakes.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/result.h"

namespace tavrel {

// Opaque native window handle (an HWND or an X11 Window id). 0 means none.
using WindowHandle = uint64_t;

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const Rect&) const = default;
};

// Host-to-page events ("overlay-status", "update-ready"), delivered to every page.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void emit(const std::string& event, const Json& payload) = 0;
};

// Desktop notifications with a title and a body. Failures are swallowed by callers.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual Status notify(const std::string& title, const std::string& body) = 0;
};

// Monotonic time and sleeping, injected so loops run as plain calls in tests.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual void sleep_for(std::chrono::milliseconds duration) = 0;
};

}  // namespace tavrel

namespace tavrel {

// ---- windows of other programs (the game) ----

// A qualifying top-level window: visible, unowned, not a tool window and with
// a client area of at least 30000 square pixels.
struct WindowInfo {
    std::string title;
    WindowHandle handle = 0;
    int64_t area = 0;
    uint32_t process_id = 0;
};

// What a follow tick asks of the window system, asked together so that a
// system where each question is a round trip (X11) answers all in one.
struct FollowFacts {
    bool exists = false;  // the game window; when false its facts are unset
    WindowHandle foreground = 0;
    bool minimised = false;
    std::optional<Rect> client_area;  // nullopt when it could not be read
    WindowHandle top = 0;             // as top_window()
    bool operator==(const FollowFacts&) const = default;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // Qualifying windows, top of the stacking order first.
    virtual std::vector<WindowInfo> list_game_windows() = 0;
    virtual WindowHandle foreground_window() = 0;
    virtual std::optional<uint32_t> window_process_id(WindowHandle window) = 0;
    virtual bool is_window(WindowHandle window) = 0;
    virtual bool is_minimised(WindowHandle window) = 0;
    // Client area origin on screen and its size, physical pixels.
    virtual std::optional<Rect> client_area_on_screen(WindowHandle window) = 0;
    // A full-screen Direct3D application is running (always false on X11).
    virtual bool exclusive_fullscreen() = 0;
    // The managed window on top of all others; 0 where the system does not
    // tell, and a window kept on top is then re-asserted every time.
    virtual WindowHandle top_window() { return 0; }
    // The answers of is_window, foreground_window, is_minimised and
    // client_area_on_screen for the game window (none for 0), and of top_window.
    virtual FollowFacts follow_facts(WindowHandle game_window) {
        FollowFacts facts;
        facts.top = top_window();
        if (game_window == 0 || !is_window(game_window)) return facts;
        facts.exists = true;
        facts.foreground = foreground_window();
        facts.minimised = is_minimised(game_window);
        facts.client_area = client_area_on_screen(game_window);
        return facts;
    }
    // The follow tick asks nothing more until it is woken again: a backend
    // that watches for changes between follow_facts calls stops watching.
    virtual void end_follow() {}
};

// ---- processes ----

struct ProcessEntry {
    uint32_t pid = 0;
    std::string executable;  // as the system reports it, valid UTF-8
};

class ProcessSource {
public:
    virtual ~ProcessSource() = default;
    virtual Status refresh() = 0;
    virtual const std::vector<ProcessEntry>& processes() const = 0;
};

// Creates the platform's process source (each caller gets its own).
using ProcessSourceFactory = std::function<Result<std::unique_ptr<ProcessSource>>()>;

// ---- the overlay window as the shell exposes it ----

// Looked up by its label on every call: when the shell has no overlay window
// exists() is false and every other call does nothing.
class OverlayWindow {
public:
    virtual ~OverlayWindow() = default;
    virtual bool exists() = 0;
    // nullopt when the query failed.
    virtual std::optional<bool> is_visible() = 0;
    // Shows without taking focus and sets always-on-top.
    virtual void show_passive() = 0;
    virtual void hide() = 0;
    virtual void keep_topmost() = 0;
    virtual void set_click_through(bool on) = 0;
    // Outer geometry in physical pixels. The position is nullopt too while
    // the window system is still putting up a window just shown.
    virtual std::optional<Point> outer_position() = 0;
    virtual std::optional<Size> outer_size() = 0;
    virtual void set_position(Point position) = 0;
    virtual void set_size(Size size) = 0;
    virtual WindowHandle native_handle() = 0;
};

// ---- global shortcuts ----

enum Modifier : uint32_t {
    MOD_ALT = 1u << 0,
    MOD_CONTROL = 1u << 1,
    MOD_SHIFT = 1u << 2,
    MOD_SUPER = 1u << 3,
};

// One parsed shortcut: modifiers and a physical key, named by its W3C
// KeyboardEvent.code value ("KeyN", "Digit5", "F8", "Numpad0", "AudioVolumeUp").
struct Shortcut {
    uint32_t modifiers = 0;
    std::string code;
    bool operator==(const Shortcut&) const = default;
};

class ShortcutFacility {
public:
    virtual ~ShortcutFacility() = default;
    virtual Status unregister_all() = 0;
    // Registered without key repeat: holding the keys reports one press.
    virtual Status register_shortcut(const Shortcut& shortcut) = 0;
    // Releases one registration; a shortcut not registered is no error.
    virtual Status unregister_shortcut(const Shortcut& shortcut) = 0;
};

// ---- the application itself ----

class AppControl {
public:
    virtual ~AppControl() = default;
    // Show, un-minimise and focus the main window.
    virtual void open_main_window() = 0;
    virtual void exit(int code) = 0;
};

}  // namespace tavrel

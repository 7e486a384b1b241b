#include "x11_window_hints.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
// Xlib names its return type Status, as the core does.
#undef Status

#include <mutex>
#include <vector>

namespace tavrel::x11 {
namespace {

// One connection of our own, opened on first use and kept for the run.
Display* hints_display() {
    static std::once_flag opened;
    static Display* display = nullptr;
    std::call_once(opened, [] { display = XOpenDisplay(nullptr); });
    return display;
}

std::mutex display_lock;

bool is_mapped(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state != IsUnmapped;
}

void add_state_property(Display* display, Window window, Atom net_wm_state, Atom skip) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> states;
    if (XGetWindowProperty(display, window, net_wm_state, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        states.assign(atoms, atoms + count);
        XFree(data);
    }
    for (Atom state : states) {
        if (state == skip) return;
    }
    states.push_back(skip);
    XChangeProperty(display, window, net_wm_state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
}

void request_state(Display* display, Window window, Atom net_wm_state, Atom skip) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = net_wm_state;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // _NET_WM_STATE_ADD
    event.xclient.data.l[1] = static_cast<long>(skip);
    event.xclient.data.l[3] = 1;  // from a normal application
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace

Status set_skip_taskbar(WindowHandle window) {
    Display* display = hints_display();
    if (!display) return make_error("no X11 display");
    std::lock_guard guard(display_lock);
    const Atom net_wm_state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom skip = XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False);
    const Window id = static_cast<Window>(window);
    if (is_mapped(display, id)) {
        request_state(display, id, net_wm_state, skip);
    } else {
        add_state_property(display, id, net_wm_state, skip);
    }
    XSync(display, False);
    return {};
}

}  // namespace tavrel::x11

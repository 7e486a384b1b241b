// A test program that opens top-level windows described on its command
// line, prints their ids and "ready", and lives until stdin closes.
//   window spec: TITLE|WIDTH|HEIGHT[|flag...]
//   flags: utility toolbar dock tooltip (window type), transient (owned by
//   the first window), nopid (no _NET_WM_PID), legacy (WM_NAME only, Latin-1),
//   iconic (starts minimised)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <ctime>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One window as asked for on the command line. The flags stay plain strings, so a misspelt flag
// raises no error and has no effect.
struct Spec {
    std::string title;
    unsigned width = 0, height = 0;
    std::set<std::string> flags;
};

// Splits on '|' and reads the fields by position: "Game|800|600|dock|iconic" gives the title
// "Game", the size 800 by 600 and the flags dock and iconic. The title may be empty but cannot
// contain '|'. A missing size makes at() throw and a size that does not start with a number makes
// stoul throw; main catches neither, so a bad spec ends the program before a window opens.
Spec parse(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, '|');) parts.push_back(part);
    Spec spec{parts.at(0),
              static_cast<unsigned>(std::stoul(parts.at(1))),
              static_cast<unsigned>(std::stoul(parts.at(2))),
              {}};
    for (size_t i = 3; i < parts.size(); ++i) spec.flags.insert(parts[i]);
    return spec;
}

// Turns UTF-8 into Latin-1 for the old WM_NAME property. Characters U+0080 to U+00FF are two bytes
// in UTF-8, led by 0xC2 or 0xC3. ASCII passes unchanged, and so do the bytes of characters beyond
// U+00FF, which Latin-1 cannot hold.
std::string to_latin1(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if ((byte == 0xC2 || byte == 0xC3) && i + 1 < utf8.size()) {
            // The lead byte gives the top two bits and the next byte the lower six: "é" is C3 A9,
            // so 0xC0 | 0x29 = 0xE9. The ++i skips the second byte, which is now used up.
            out.push_back(static_cast<char>(((byte & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F)));
        } else {
            out.push_back(static_cast<char>(byte));
        }
    }
    return out;
}

// Stores one atom as the property's whole value, replacing an earlier one. XInternAtom with False
// creates a name the server does not know yet, so it need not be registered beforehand.
void set_atom(Display* display, Window window, const char* property, const char* value) {
    Atom atom = XInternAtom(display, value, False);
    XChangeProperty(display, window, XInternAtom(display, property, False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&atom), 1);
}

Window open_window(Display* display, const Spec& spec, Window first) {
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, spec.width, spec.height, 0, 0, 0);
    XSizeHints size{};
    // Equal minimum and maximum sizes ask the window manager to keep the window at the size in the
    // spec.
    size.flags = PMinSize | PMaxSize | PSize;
    size.min_width = size.max_width = size.width = static_cast<int>(spec.width);
    size.min_height = size.max_height = size.height = static_cast<int>(spec.height);
    XSetWMNormalHints(display, window, &size);
    const std::string latin1 = to_latin1(spec.title);
    XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
    // Without this property a reader has to fall back to the Latin-1 WM_NAME set above.
    if (!spec.flags.contains("legacy"))
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                        XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(spec.title.data()), static_cast<int>(spec.title.size()));
    if (!spec.flags.contains("nopid")) {
        // Xlib takes format 32 data as an array of long, even where long has 64 bits, so a pid_t
        // must not be passed directly.
        long pid = getpid();
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pid), 1);
    }
    // Each type replaces the property, so with several type flags the one latest in this list
    // wins, whatever their order in the spec.
    for (const char* type : {"utility", "toolbar", "dock", "tooltip"}) {
        if (!spec.flags.contains(type)) continue;
        std::string atom = "_NET_WM_WINDOW_TYPE_" + std::string(type);
        for (auto& c : atom) c = static_cast<char>(toupper(c));
        set_atom(display, window, "_NET_WM_WINDOW_TYPE", atom.c_str());
    }
    // The first window gets 0 here, so a transient flag on it is ignored.
    if (spec.flags.contains("transient") && first) XSetTransientForHint(display, window, first);
    XWMHints hints{};
    hints.flags = StateHint;
    // The initial state is a hint for the moment of mapping, so it has to be set before
    // XMapWindow.
    hints.initial_state = spec.flags.contains("iconic") ? IconicState : NormalState;
    XSetWMHints(display, window, &hints);
    // Selected before mapping; otherwise the MapNotify that wait_until_mapped needs could be
    // missed.
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    return window;
}

// Waits (at most 10 s) until the window manager has mapped the windows;
// the tests themselves wait until it lists them.
void wait_until_mapped(Display* display, std::set<Window> pending) {
    const time_t deadline = time(nullptr) + 10;
    while (!pending.empty() && time(nullptr) < deadline) {
        // XNextEvent would block past the deadline when nothing is queued. XPending also flushes
        // the requests made so far, the map requests among them, and the 100 ms poll lets the loop
        // look at the clock again.
        if (!XPending(display)) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        // The mask brings other structure events too, which are dropped here; erasing an id that
        // is no longer pending does nothing.
        if (event.type == MapNotify) pending.erase(event.xmap.window);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    std::vector<Spec> specs;
    for (int i = 1; i < argc; ++i) specs.push_back(parse(argv[i]));
    std::vector<Window> windows;
    for (const auto& spec : specs) windows.push_back(open_window(display, spec, windows.empty() ? 0 : windows[0]));
    // Windows that start minimised are left out, as a MapNotify for them may not come and the wait
    // would then last the full 10 s.
    std::set<Window> pending;
    for (size_t i = 0; i < specs.size(); ++i)
        if (!specs[i].flags.contains("iconic")) pending.insert(windows[i]);
    wait_until_mapped(display, pending);
    // Makes a round trip, so the server has handled the requests before the ids are printed.
    XSync(display, False);
    for (const Window window : windows) std::printf("%lu\n", window);
    std::printf("ready\n");
    // Stdout to a pipe is buffered in full, so without the flush a parent process would wait in
    // vain for "ready".
    std::fflush(stdout);
    // Input is read and thrown away; end of file or a read error ends the loop and with it the
    // windows.
    for (char buffer[64]; read(0, buffer, sizeof buffer) > 0;) {
    }
    XCloseDisplay(display);
    return 0;
}

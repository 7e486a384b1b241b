#include "x11_window_system.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "common/unicode.h"

namespace tavrel {

namespace {

constexpr int64_t MIN_GAME_WINDOW_AREA = 30000;
constexpr uint32_t ICONIC_STATE = 3;
// Titles are read in one request of 256 four-byte units, a fixed buffer
// like the Win32 backend's 256-unit one.
constexpr uint32_t TITLE_UNITS = 256;
constexpr uint32_t LIST_UNITS = 1u << 16;

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Takes a reply, discarding the error of a window that has gone away.
template <typename T, typename Cookie, typename Fetch>
Reply<T> take_reply(xcb_connection_t* connection, Cookie cookie, Fetch fetch) {
    xcb_generic_error_t* error = nullptr;
    Reply<T> reply(fetch(connection, cookie, &error));
    std::free(error);
    return reply;
}

Reply<xcb_get_property_reply_t> take_property(xcb_connection_t* connection, xcb_get_property_cookie_t cookie) {
    return take_reply<xcb_get_property_reply_t>(connection, cookie, xcb_get_property_reply);
}

std::vector<uint32_t> values32(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply) / 4);
}

bool contains_any(const std::vector<uint32_t>& values, std::initializer_list<xcb_atom_t> atoms) {
    return std::any_of(values.begin(), values.end(),
                       [&](uint32_t value) { return std::find(atoms.begin(), atoms.end(), value) != atoms.end(); });
}

// Drops a character cut in half by the fixed read size.
std::string_view whole_characters(std::string_view bytes, bool truncated) {
    if (!truncated) return bytes;
    size_t end = bytes.size();
    while (end > 0 && (static_cast<unsigned char>(bytes[end - 1]) & 0xC0) == 0x80) --end;
    if (end > 0 && static_cast<unsigned char>(bytes[end - 1]) >= 0xC0) --end;
    return bytes.substr(0, end);
}

std::string latin1_to_utf8(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
        } else {
            out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return out;
}

std::string_view property_bytes(const xcb_get_property_reply_t* reply) {
    return {static_cast<const char*>(xcb_get_property_value(reply)),
            static_cast<size_t>(xcb_get_property_value_length(reply))};
}

}  // namespace

struct X11WindowSystem::Atoms {
    xcb_atom_t client_list_stacking, client_list, active_window, wm_pid, wm_name, utf8_string, wm_state_ewmh,
        state_hidden, window_type, type_utility, type_toolbar, type_dock, type_tooltip, wm_state_icccm;
};

// A follow tick asks the same questions every 150 ms while, most of the
// time, nothing has changed, and each round trip wakes the X server and the
// asking thread once more. So the connection selects the events that tell of
// every change to an answer, and the last answers stand while none came:
// property changes of the root (active window, stacking list) and of the
// game window (its EWMH and ICCCM state), and structure events of the game
// window and of each window it sits in below the root (the window manager's
// frame moves the game without moving it within its parent).
struct X11WindowSystem::FollowWatch {
    std::mutex mutex;
    bool root_selected = false;
    xcb_window_t game = 0;
    std::vector<xcb_window_t> selected;  // the game window and its ancestors below the root
    bool rewatch = true;                 // `selected` must be found again
    bool changed = true;                 // `facts` may be out of date
    unsigned calls_since_asked = 0;
    unsigned refresh_calls = 16;
    FollowFacts facts;
};

namespace {

bool valid_id(WindowHandle window) { return window != 0 && window <= UINT32_MAX; }

// Each question is sent by an ask_ function and its answer read by the
// matching take_ one, so that several can be sent before the first answer
// is awaited.

xcb_get_window_attributes_cookie_t ask_exists(xcb_connection_t* c, WindowHandle window) {
    return xcb_get_window_attributes(c, static_cast<xcb_window_t>(window));
}

bool take_exists(xcb_connection_t* c, xcb_get_window_attributes_cookie_t cookie) {
    return take_reply<xcb_get_window_attributes_reply_t>(c, cookie, xcb_get_window_attributes_reply) != nullptr;
}

xcb_get_property_cookie_t ask_foreground(xcb_connection_t* c, xcb_window_t root, const X11WindowSystem::Atoms& atoms) {
    return xcb_get_property(c, 0, root, atoms.active_window, XCB_ATOM_WINDOW, 0, 1);
}

WindowHandle take_foreground(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    const auto active = values32(take_property(c, cookie).get());
    return active.empty() ? 0 : active[0];
}

xcb_get_property_cookie_t ask_stacking(xcb_connection_t* c, xcb_window_t root, const X11WindowSystem::Atoms& atoms) {
    return xcb_get_property(c, 0, root, atoms.client_list_stacking, XCB_ATOM_WINDOW, 0, LIST_UNITS);
}

// The hint lists bottom to top.
WindowHandle take_top(xcb_connection_t* c, xcb_get_property_cookie_t stacking) {
    const auto windows = values32(take_property(c, stacking).get());
    return windows.empty() ? 0 : windows.back();
}

struct MinimisedCookies {
    xcb_get_property_cookie_t state, icccm;
};

MinimisedCookies ask_minimised(xcb_connection_t* c, const X11WindowSystem::Atoms& atoms, WindowHandle window) {
    const auto id = static_cast<xcb_window_t>(window);
    return {xcb_get_property(c, 0, id, atoms.wm_state_ewmh, XCB_ATOM_ATOM, 0, 64),
            xcb_get_property(c, 0, id, atoms.wm_state_icccm, atoms.wm_state_icccm, 0, 1)};
}

bool take_minimised(xcb_connection_t* c, const X11WindowSystem::Atoms& atoms, const MinimisedCookies& cookies) {
    const auto state = values32(take_property(c, cookies.state).get());
    const auto icccm = values32(take_property(c, cookies.icccm).get());
    return contains_any(state, {atoms.state_hidden}) || (!icccm.empty() && icccm[0] == ICONIC_STATE);
}

struct ClientAreaCookies {
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
};

ClientAreaCookies ask_client_area(xcb_connection_t* c, xcb_window_t root, WindowHandle window) {
    const auto id = static_cast<xcb_window_t>(window);
    return {xcb_get_geometry(c, id), xcb_translate_coordinates(c, id, root, 0, 0)};
}

std::optional<Rect> take_client_area(xcb_connection_t* c, const ClientAreaCookies& cookies) {
    auto geometry = take_reply<xcb_get_geometry_reply_t>(c, cookies.geometry, xcb_get_geometry_reply);
    auto origin = take_reply<xcb_translate_coordinates_reply_t>(c, cookies.origin, xcb_translate_coordinates_reply);
    if (!geometry || !origin) return std::nullopt;
    return Rect{origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

std::unique_ptr<X11WindowSystem::Atoms> intern_atoms(xcb_connection_t* connection) {
    constexpr std::array<const char*, 14> names{"_NET_CLIENT_LIST_STACKING",
                                                "_NET_CLIENT_LIST",
                                                "_NET_ACTIVE_WINDOW",
                                                "_NET_WM_PID",
                                                "_NET_WM_NAME",
                                                "UTF8_STRING",
                                                "_NET_WM_STATE",
                                                "_NET_WM_STATE_HIDDEN",
                                                "_NET_WM_WINDOW_TYPE",
                                                "_NET_WM_WINDOW_TYPE_UTILITY",
                                                "_NET_WM_WINDOW_TYPE_TOOLBAR",
                                                "_NET_WM_WINDOW_TYPE_DOCK",
                                                "_NET_WM_WINDOW_TYPE_TOOLTIP",
                                                "WM_STATE"};
    std::array<xcb_intern_atom_cookie_t, names.size()> cookies;
    for (size_t i = 0; i < names.size(); ++i)
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, names.size()> atoms{};
    for (size_t i = 0; i < names.size(); ++i) {
        auto reply = take_reply<xcb_intern_atom_reply_t>(connection, cookies[i], xcb_intern_atom_reply);
        if (!reply) return nullptr;
        atoms[i] = reply->atom;
    }
    return std::make_unique<X11WindowSystem::Atoms>(
        X11WindowSystem::Atoms{atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5], atoms[6], atoms[7], atoms[8],
                               atoms[9], atoms[10], atoms[11], atoms[12], atoms[13]});
}

// The requests for one window, sent together so a whole list costs a
// couple of round trips rather than several per window.
struct WindowRequests {
    xcb_window_t window;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_get_property_cookie_t transient_for, state, type, name, legacy_name, pid;
};

WindowRequests send_requests(xcb_connection_t* c, const X11WindowSystem::Atoms& atoms, xcb_window_t window) {
    const auto property = [&](xcb_atom_t name, xcb_atom_t type, uint32_t units) {
        return xcb_get_property_unchecked(c, 0, window, name, type, 0, units);
    };
    return WindowRequests{window,
                          xcb_get_window_attributes_unchecked(c, window),
                          xcb_get_geometry_unchecked(c, window),
                          property(XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1),
                          property(atoms.wm_state_ewmh, XCB_ATOM_ATOM, 64),
                          property(atoms.window_type, XCB_ATOM_ATOM, 64),
                          property(atoms.wm_name, atoms.utf8_string, TITLE_UNITS),
                          property(XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, TITLE_UNITS),
                          property(atoms.wm_pid, XCB_ATOM_CARDINAL, 1)};
}

std::string read_title(const xcb_get_property_reply_t* name, const xcb_get_property_reply_t* legacy,
                       xcb_atom_t utf8_string) {
    if (name && name->format == 8 && name->value_len > 0)
        return sanitize_utf8(whole_characters(property_bytes(name), name->bytes_after > 0));
    if (!legacy || legacy->format != 8) return {};
    if (legacy->type == utf8_string)
        return sanitize_utf8(whole_characters(property_bytes(legacy), legacy->bytes_after > 0));
    return latin1_to_utf8(property_bytes(legacy));
}

void free_replies(xcb_connection_t* c, const WindowRequests& r) {
    for (const auto cookie : {r.transient_for, r.state, r.type, r.name, r.legacy_name, r.pid})
        xcb_discard_reply(c, cookie.sequence);
}

}  // namespace

Result<std::unique_ptr<X11WindowSystem>> X11WindowSystem::create(const std::string& display) {
    int screen_number = 0;
    xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), &screen_number);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return make_error("cannot connect to the X server");
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
    auto atoms = intern_atoms(connection);
    if (screens.rem == 0 || !atoms) {
        xcb_disconnect(connection);
        return make_error("the X server did not answer");
    }
    return std::unique_ptr<X11WindowSystem>(new X11WindowSystem(connection, screens.data->root, std::move(atoms)));
}

X11WindowSystem::X11WindowSystem(xcb_connection_t* connection, uint32_t root, std::unique_ptr<Atoms> atoms)
    : connection_(connection), root_(root), atoms_(std::move(atoms)), follow_(std::make_unique<FollowWatch>()) {}

X11WindowSystem::~X11WindowSystem() { xcb_disconnect(connection_); }

std::vector<WindowInfo> X11WindowSystem::list_game_windows() {
    auto stacking = values32(take_property(connection_, ask_stacking(connection_, root_, *atoms_)).get());
    if (stacking.empty())
        stacking = values32(take_property(connection_, xcb_get_property(connection_, 0, root_, atoms_->client_list,
                                                                        XCB_ATOM_WINDOW, 0, LIST_UNITS))
                                .get());
    std::reverse(stacking.begin(), stacking.end());  // the hint lists bottom to top

    std::vector<WindowRequests> requests;
    requests.reserve(stacking.size());
    for (const uint32_t window : stacking) requests.push_back(send_requests(connection_, *atoms_, window));

    std::vector<WindowInfo> windows;
    for (const auto& r : requests) {
        auto attributes =
            take_reply<xcb_get_window_attributes_reply_t>(connection_, r.attributes, xcb_get_window_attributes_reply);
        auto geometry = take_reply<xcb_get_geometry_reply_t>(connection_, r.geometry, xcb_get_geometry_reply);
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
            free_replies(connection_, r);
            continue;
        }
        const auto transient = take_property(connection_, r.transient_for);
        const auto state = take_property(connection_, r.state);
        const auto type = take_property(connection_, r.type);
        const auto name = take_property(connection_, r.name);
        const auto legacy_name = take_property(connection_, r.legacy_name);
        const auto pid = values32(take_property(connection_, r.pid).get());
        const int64_t area = int64_t{geometry->width} * int64_t{geometry->height};
        if (!values32(transient.get()).empty() || contains_any(values32(state.get()), {atoms_->state_hidden}) ||
            contains_any(values32(type.get()),
                         {atoms_->type_utility, atoms_->type_toolbar, atoms_->type_dock, atoms_->type_tooltip}) ||
            area < MIN_GAME_WINDOW_AREA)
            continue;
        windows.push_back(WindowInfo{read_title(name.get(), legacy_name.get(), atoms_->utf8_string), r.window, area,
                                     pid.empty() ? 0u : pid[0]});
    }
    return windows;
}

WindowHandle X11WindowSystem::foreground_window() {
    return take_foreground(connection_, ask_foreground(connection_, root_, *atoms_));
}

std::optional<uint32_t> X11WindowSystem::window_process_id(WindowHandle window) {
    const auto pid =
        values32(take_property(connection_, xcb_get_property(connection_, 0, static_cast<xcb_window_t>(window),
                                                             atoms_->wm_pid, XCB_ATOM_CARDINAL, 0, 1))
                     .get());
    if (pid.empty()) return std::nullopt;
    return pid[0];
}

bool X11WindowSystem::is_window(WindowHandle window) {
    return valid_id(window) && take_exists(connection_, ask_exists(connection_, window));
}

bool X11WindowSystem::is_minimised(WindowHandle window) {
    return take_minimised(connection_, *atoms_, ask_minimised(connection_, *atoms_, window));
}

std::optional<Rect> X11WindowSystem::client_area_on_screen(WindowHandle window) {
    return take_client_area(connection_, ask_client_area(connection_, root_, window));
}

WindowHandle X11WindowSystem::top_window() { return take_top(connection_, ask_stacking(connection_, root_, *atoms_)); }

bool X11WindowSystem::viewable_at(WindowHandle window, Point position) {
    if (!valid_id(window)) return false;
    const auto attributes_cookie = ask_exists(connection_, window);
    const auto area_cookies = ask_client_area(connection_, root_, window);
    auto attributes =
        take_reply<xcb_get_window_attributes_reply_t>(connection_, attributes_cookie, xcb_get_window_attributes_reply);
    const std::optional<Rect> area = take_client_area(connection_, area_cookies);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && area && area->x == position.x &&
           area->y == position.y;
}

namespace {

constexpr uint32_t GAME_EVENTS = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
constexpr uint32_t FRAME_EVENTS = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
constexpr uint32_t ROOT_EVENTS = XCB_EVENT_MASK_PROPERTY_CHANGE;
constexpr int MAX_FRAME_DEPTH = 8;

void select_events(xcb_connection_t* c, xcb_window_t window, uint32_t mask) {
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
}

std::optional<xcb_window_t> parent_of(xcb_connection_t* c, xcb_window_t window) {
    auto tree = take_reply<xcb_query_tree_reply_t>(c, xcb_query_tree(c, window), xcb_query_tree_reply);
    if (!tree) return std::nullopt;
    return tree->parent;
}

}  // namespace

void X11WindowSystem::set_follow_refresh_calls(unsigned calls) {
    std::lock_guard lock(follow_->mutex);
    follow_->refresh_calls = calls;
}

void X11WindowSystem::end_follow() {
    std::lock_guard lock(follow_->mutex);
    if (follow_->root_selected) select_events(connection_, root_, 0);
    for (const xcb_window_t window : follow_->selected) select_events(connection_, window, 0);
    xcb_flush(connection_);
    take_follow_events();
    follow_->root_selected = false;
    follow_->game = 0;
    follow_->selected.clear();
    follow_->rewatch = true;
    follow_->changed = true;
}

void X11WindowSystem::take_follow_events() {
    FollowWatch& watch = *follow_;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        switch (event->response_type & 0x7f) {
            case XCB_REPARENT_NOTIFY:
            case XCB_DESTROY_NOTIFY:
                watch.rewatch = true;
                watch.changed = true;
                break;
            case 0:  // an error, such as one for a watched window that is gone
            case XCB_CONFIGURE_NOTIFY:
            case XCB_MAP_NOTIFY:
            case XCB_UNMAP_NOTIFY:
            case XCB_GRAVITY_NOTIFY: watch.changed = true; break;
            case XCB_PROPERTY_NOTIFY: {
                const xcb_atom_t atom = reinterpret_cast<xcb_property_notify_event_t*>(event)->atom;
                if (atom == atoms_->active_window || atom == atoms_->client_list_stacking ||
                    atom == atoms_->wm_state_ewmh || atom == atoms_->wm_state_icccm)
                    watch.changed = true;
                break;
            }
            default: break;
        }
        std::free(event);
    }
}

// Events are selected before the answers are asked for, so a change after
// the answers were made comes as an event.
void X11WindowSystem::watch_for_follow(xcb_window_t game_window) {
    FollowWatch& watch = *follow_;
    if (!watch.root_selected) select_events(connection_, root_, ROOT_EVENTS);
    watch.root_selected = true;
    for (const xcb_window_t window : watch.selected) select_events(connection_, window, 0);
    watch.selected.clear();
    if (game_window != 0) {
        select_events(connection_, game_window, GAME_EVENTS);
        watch.selected.push_back(game_window);
        std::optional<xcb_window_t> parent = parent_of(connection_, game_window);
        for (int depth = 0; parent && *parent != root_ && *parent != 0 && depth < MAX_FRAME_DEPTH; ++depth) {
            select_events(connection_, *parent, FRAME_EVENTS);
            watch.selected.push_back(*parent);
            parent = parent_of(connection_, *parent);
        }
    }
    watch.game = game_window;
    watch.rewatch = false;
    watch.changed = true;
}

FollowFacts X11WindowSystem::follow_facts(WindowHandle game_window) {
    std::lock_guard lock(follow_->mutex);
    FollowWatch& watch = *follow_;
    const xcb_window_t game = valid_id(game_window) ? static_cast<xcb_window_t>(game_window) : 0;
    take_follow_events();
    if (watch.rewatch || game != watch.game) watch_for_follow(game);
    const bool due = watch.refresh_calls != 0 && ++watch.calls_since_asked >= watch.refresh_calls;
    if (watch.changed || due || xcb_connection_has_error(connection_)) {
        watch.facts = ask_follow_facts(game);
        watch.changed = false;
        watch.calls_since_asked = 0;
    }
    return watch.facts;
}

FollowFacts X11WindowSystem::ask_follow_facts(xcb_window_t game_window) {
    const auto stacking = ask_stacking(connection_, root_, *atoms_);
    FollowFacts facts;
    if (game_window != 0) {
        const auto exists = ask_exists(connection_, game_window);
        const auto foreground = ask_foreground(connection_, root_, *atoms_);
        const auto minimised = ask_minimised(connection_, *atoms_, game_window);
        const auto client_area = ask_client_area(connection_, root_, game_window);
        // Every answer is taken, so that none is left queued on the connection.
        facts.exists = take_exists(connection_, exists);
        facts.foreground = take_foreground(connection_, foreground);
        facts.minimised = take_minimised(connection_, *atoms_, minimised);
        facts.client_area = take_client_area(connection_, client_area);
        if (!facts.exists) facts = {};
    }
    facts.top = take_top(connection_, stacking);
    return facts;
}

}  // namespace tavrel

// Real grabs on an Xvfb display, keys typed with xdotool (XTEST), so the
// events take the same road as a user's key presses.
#include <gtest/gtest.h>
#include <poll.h>

#include "x11_shortcut_facility.h"
// X headers last: their None and Status macros clash with names above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#undef Status

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace tavrel {
namespace {

struct KeyEvent {
    Shortcut shortcut;
    bool pressed;
    bool operator==(const KeyEvent&) const = default;
};

void PrintTo(const KeyEvent& event, std::ostream* os) {
    *os << event.shortcut.modifiers << '+' << event.shortcut.code << (event.pressed ? " down" : " up");
}

const Shortcut ALT_N{MOD_ALT, "KeyN"};
const Shortcut CTRL_SHIFT_F8{MOD_CONTROL | MOD_SHIFT, "F8"};
const Shortcut NUMPAD_ADD{0, "NumpadAdd"};
// Typed after the keys under test: once it arrives, everything before it has too.
const Shortcut SENTINEL{MOD_CONTROL | MOD_SHIFT, "KeyZ"};

void xdotool(const std::string& arguments) { ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments; }

class X11ShortcutTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = X11ShortcutFacility::open(nullptr, [this](const Shortcut& shortcut, bool pressed) {
            events.push_back({shortcut, pressed});
        });
        ASSERT_TRUE(opened.ok()) << opened.error();
        facility = std::move(opened).value();
        ASSERT_TRUE(facility->register_shortcut(SENTINEL).ok());
    }

    // Types the sentinel and collects events until its release arrives.
    std::vector<KeyEvent> events_until_sentinel() {
        xdotool("key ctrl+shift+z");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            facility->process_events();
            if (!events.empty() && events.back() == KeyEvent{SENTINEL, false}) {
                events.erase(events.end() - 2, events.end());
                return events;
            }
            pollfd watch{facility->connection_fd(), POLLIN, 0};
            poll(&watch, 1, 100);
        }
        ADD_FAILURE() << "the sentinel shortcut never arrived";
        return events;
    }

    std::unique_ptr<X11ShortcutFacility> facility;
    std::vector<KeyEvent> events;
};

TEST_F(X11ShortcutTest, ReportsAPressAndARelease) {
    ASSERT_TRUE(facility->register_shortcut(ALT_N).ok());
    ASSERT_TRUE(facility->register_shortcut(CTRL_SHIFT_F8).ok());
    ASSERT_TRUE(facility->register_shortcut(NUMPAD_ADD).ok());
    xdotool("key alt+n");
    xdotool("key ctrl+shift+F8");
    xdotool("key KP_Add");
    EXPECT_EQ(events_until_sentinel(), (std::vector<KeyEvent>{{ALT_N, true},
                                                              {ALT_N, false},
                                                              {CTRL_SHIFT_F8, true},
                                                              {CTRL_SHIFT_F8, false},
                                                              {NUMPAD_ADD, true},
                                                              {NUMPAD_ADD, false}}));
}

TEST_F(X11ShortcutTest, OtherModifiersDoNotMatch) {
    ASSERT_TRUE(facility->register_shortcut(ALT_N).ok());
    xdotool("key n");
    xdotool("key alt+shift+n");
    EXPECT_TRUE(events_until_sentinel().empty());
}

// Locks set on the server directly: xdotool would undo Caps Lock to type a lower-case n.
void set_locks(unsigned int locks) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XkbLockModifiers(display, XkbUseCoreKbd, LockMask | Mod2Mask, locks);  // Mod2 is Num Lock on Xvfb
    XSync(display, False);
    XCloseDisplay(display);
}

TEST_F(X11ShortcutTest, CapsLockAndNumLockDoNotChangeTheShortcut) {
    ASSERT_TRUE(facility->register_shortcut(ALT_N).ok());
    for (unsigned int locks : {LockMask, Mod2Mask, LockMask | Mod2Mask}) {
        set_locks(locks);
        xdotool("key alt+n");
    }
    set_locks(0);
    EXPECT_EQ(events_until_sentinel(),
              (std::vector<KeyEvent>{
                  {ALT_N, true}, {ALT_N, false}, {ALT_N, true}, {ALT_N, false}, {ALT_N, true}, {ALT_N, false}}));
}

TEST_F(X11ShortcutTest, AHeldKeyActsOnce) {
    ASSERT_TRUE(facility->register_shortcut(ALT_N).ok());
    // Held past the server's auto-repeat delay.
    xdotool("keydown alt+n sleep 1.2 keyup alt+n");
    EXPECT_EQ(events_until_sentinel(), (std::vector<KeyEvent>{{ALT_N, true}, {ALT_N, false}}));
}

TEST_F(X11ShortcutTest, UnregisteringReleasesEveryGrab) {
    ASSERT_TRUE(facility->register_shortcut(ALT_N).ok());
    ASSERT_TRUE(facility->unregister_all().ok());
    ASSERT_TRUE(facility->register_shortcut(SENTINEL).ok());
    xdotool("key alt+n");
    EXPECT_TRUE(events_until_sentinel().empty());
}

TEST_F(X11ShortcutTest, UnregisteringOneKeepsTheOthers) {
    ASSERT_TRUE(facility->register_shortcut(ALT_N).ok());
    ASSERT_TRUE(facility->register_shortcut(CTRL_SHIFT_F8).ok());
    ASSERT_TRUE(facility->unregister_shortcut(ALT_N).ok());
    EXPECT_TRUE(facility->unregister_shortcut(ALT_N).ok()) << "a second release is no error";
    xdotool("key alt+n");
    xdotool("key ctrl+shift+F8");
    EXPECT_EQ(events_until_sentinel(), (std::vector<KeyEvent>{{CTRL_SHIFT_F8, true}, {CTRL_SHIFT_F8, false}}));
    EXPECT_TRUE(facility->register_shortcut(ALT_N).ok()) << "released, so it can be taken again";
}

TEST_F(X11ShortcutTest, ACombinationTwiceIsAlreadyRegistered) {
    ASSERT_TRUE(facility->register_shortcut(ALT_N).ok());
    EXPECT_EQ(facility->register_shortcut(ALT_N).error(), "already registered");
}

TEST_F(X11ShortcutTest, ACombinationHeldByAnotherProgramIsRefused) {
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XGrabKey(other, XKeysymToKeycode(other, XK_q), Mod1Mask, DefaultRootWindow(other), False, GrabModeAsync,
             GrabModeAsync);
    XSync(other, False);
    const auto refused = facility->register_shortcut({MOD_ALT, "KeyQ"});
    XCloseDisplay(other);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "refused by the system");
    // Nothing of the refused grab stays behind: the combination is free again.
    EXPECT_TRUE(facility->register_shortcut({MOD_ALT, "KeyQ"}).ok());
}

TEST_F(X11ShortcutTest, EveryGrammarKeyHasAKeysym) {
    for (const char* code : {"KeyA", "Digit0", "F24", "Numpad9", "NumpadEqual", "Backquote", "Quote", "PrintScreen",
                             "Pause", "ArrowUp", "AudioVolumeUp", "MediaPlayPause", "MediaTrackPrevious"}) {
        const auto registered = facility->register_shortcut({MOD_SUPER, code});
        EXPECT_TRUE(registered.ok() || registered.error().find("no key of this keyboard") != std::string::npos)
            << code << ": " << registered.error();
    }
}

}  // namespace
}  // namespace tavrel

/*
 * Runs tables of hotkey texts through parse_hotkey, which returns either a modifier mask with one
 * key code or an error message. A text with "+" is split there and each token is trimmed;
 * modifiers come first and exactly one main key comes last. The first table fixes the spellings
 * that are accepted and the single code each turns into, the second the exact wording of each
 * refusal, and the third compares parsed results, so that differently written texts can be
 * recognised as one shortcut.
 */
#include "hotkeys/hotkey_grammar.h"

#include <gtest/gtest.h>

namespace tavrel {
namespace {

// The expected result of a good text: modifiers is the MOD_ bits joined by bitwise or, and code is
// the one canonical key name, whatever alias or letter case the text used.
struct AcceptCase {
    const char* text;
    uint32_t modifiers;
    const char* code;
};

// The suite has no name generator, so GoogleTest just numbers its cases and this output is what
// tells them apart. The quotes make blanks at either end visible.
void PrintTo(const AcceptCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class HotkeyAcceptTest : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(HotkeyAcceptTest, ParsesToModifiersAndAKeyCode) {
    const auto parsed = parse_hotkey(GetParam().text);
    // Has to be an assertion that stops the test, since the lines below read through parsed and a
    // failed result holds no shortcut.
    ASSERT_TRUE(parsed.ok()) << GetParam().text << ": " << parsed.error();
    EXPECT_EQ(parsed->modifiers, GetParam().modifiers) << GetParam().text;
    EXPECT_EQ(parsed->code, GetParam().code) << GetParam().text;
}

// A key with no modifier is a valid hotkey, with an empty mask.
constexpr uint32_t NONE = 0;
constexpr uint32_t CTRL_SHIFT = MOD_CONTROL | MOD_SHIFT;
// All four modifier bits, reached by the long case that chains the aliases of Super and Control
// with Alt and Shift.
constexpr uint32_t ALL = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_SUPER;

// Several spellings share one bit: Option is Alt, Cmd and Command are Super, while CmdOrCtrl and
// its variants mean Control. Repeating a modifier changes nothing, so "Ctrl+Ctrl+Alt+Alt+X" gives
// Control and Alt with KeyX. Trimming covers Unicode blanks as well as the tab, as the
// ideographic, no-break and em space around "Ctrl" and "Shift" show. Keys may be given by
// character, short name or full code: "5" and "Digit5" are the same key, and "NumPlus", "NumAdd"
// and "NumpadPlus" all become NumpadAdd. A new alias needs its row here with the canonical code.
INSTANTIATE_TEST_SUITE_P(
    Cases, HotkeyAcceptTest,
    ::testing::Values(
        AcceptCase{"Alt+N", MOD_ALT, "KeyN"}, AcceptCase{"alt + n", MOD_ALT, "KeyN"},
        AcceptCase{"Option+N", MOD_ALT, "KeyN"}, AcceptCase{"Ctrl+Shift+K", CTRL_SHIFT, "KeyK"},
        AcceptCase{"Ctrl + Shift + K", CTRL_SHIFT, "KeyK"}, AcceptCase{"SHIFT+control+k", CTRL_SHIFT, "KeyK"},
        AcceptCase{"\u3000Ctrl\u00a0+\u2003Shift +K\t", CTRL_SHIFT, "KeyK"},
        AcceptCase{"Ctrl+Ctrl+Alt+Alt+X", MOD_CONTROL | MOD_ALT, "KeyX"},
        AcceptCase{"Super+Cmd+Command+CmdOrCtrl+CmdOrControl+CommandOrCtrl+CommandOrControl+Alt+Shift+Q", ALL, "KeyQ"},
        AcceptCase{"CmdOrCtrl+N", MOD_CONTROL, "KeyN"}, AcceptCase{"Cmd+N", MOD_SUPER, "KeyN"},
        AcceptCase{"F8", NONE, "F8"}, AcceptCase{"f1", NONE, "F1"}, AcceptCase{"Alt+F24", MOD_ALT, "F24"},
        AcceptCase{"n", NONE, "KeyN"}, AcceptCase{"KeyN", NONE, "KeyN"}, AcceptCase{"Alt+keyz", MOD_ALT, "KeyZ"},
        AcceptCase{"Alt+5", MOD_ALT, "Digit5"}, AcceptCase{"Alt+Digit0", MOD_ALT, "Digit0"},
        AcceptCase{"Alt+`", MOD_ALT, "Backquote"}, AcceptCase{"Alt+Backquote", MOD_ALT, "Backquote"},
        AcceptCase{"Alt+-", MOD_ALT, "Minus"}, AcceptCase{"Alt+=", MOD_ALT, "Equal"},
        AcceptCase{"Alt+[", MOD_ALT, "BracketLeft"}, AcceptCase{"Alt+]", MOD_ALT, "BracketRight"},
        AcceptCase{"Alt+\\", MOD_ALT, "Backslash"}, AcceptCase{"Alt+;", MOD_ALT, "Semicolon"},
        AcceptCase{"Alt+'", MOD_ALT, "Quote"}, AcceptCase{"Alt+,", MOD_ALT, "Comma"},
        AcceptCase{"Alt+.", MOD_ALT, "Period"}, AcceptCase{"Alt+/", MOD_ALT, "Slash"},
        AcceptCase{"Alt+BracketRight", MOD_ALT, "BracketRight"}, AcceptCase{"Alt+semicolon", MOD_ALT, "Semicolon"},
        AcceptCase{"Alt+Space", MOD_ALT, "Space"}, AcceptCase{"Ctrl+Enter", MOD_CONTROL, "Enter"},
        AcceptCase{"Esc", NONE, "Escape"}, AcceptCase{"Escape", NONE, "Escape"},
        AcceptCase{"Alt+Backspace", MOD_ALT, "Backspace"}, AcceptCase{"Alt+Tab", MOD_ALT, "Tab"},
        AcceptCase{"Insert", NONE, "Insert"}, AcceptCase{"Delete", NONE, "Delete"}, AcceptCase{"Home", NONE, "Home"},
        AcceptCase{"End", NONE, "End"}, AcceptCase{"PageUp", NONE, "PageUp"}, AcceptCase{"PAGEDOWN", NONE, "PageDown"},
        AcceptCase{"Alt+Up", MOD_ALT, "ArrowUp"}, AcceptCase{"Alt+ArrowUp", MOD_ALT, "ArrowUp"},
        AcceptCase{"Down", NONE, "ArrowDown"}, AcceptCase{"Left", NONE, "ArrowLeft"},
        AcceptCase{"ArrowRight", NONE, "ArrowRight"}, AcceptCase{"CapsLock", NONE, "CapsLock"},
        AcceptCase{"NumLock", NONE, "NumLock"}, AcceptCase{"ScrollLock", NONE, "ScrollLock"},
        AcceptCase{"PrintScreen", NONE, "PrintScreen"}, AcceptCase{"Pause", NONE, "Pause"},
        AcceptCase{"PauseBreak", NONE, "Pause"}, AcceptCase{"Numpad0", NONE, "Numpad0"},
        AcceptCase{"Ctrl+Num9", MOD_CONTROL, "Numpad9"}, AcceptCase{"NumpadAdd", NONE, "NumpadAdd"},
        AcceptCase{"NumAdd", NONE, "NumpadAdd"}, AcceptCase{"NumpadPlus", NONE, "NumpadAdd"},
        AcceptCase{"NumPlus", NONE, "NumpadAdd"}, AcceptCase{"NumpadSubtract", NONE, "NumpadSubtract"},
        AcceptCase{"NumSubtract", NONE, "NumpadSubtract"}, AcceptCase{"NumpadMultiply", NONE, "NumpadMultiply"},
        AcceptCase{"NumMultiply", NONE, "NumpadMultiply"}, AcceptCase{"NumpadDivide", NONE, "NumpadDivide"},
        AcceptCase{"NumDivide", NONE, "NumpadDivide"}, AcceptCase{"NumpadDecimal", NONE, "NumpadDecimal"},
        AcceptCase{"NumDecimal", NONE, "NumpadDecimal"}, AcceptCase{"NumpadEnter", NONE, "NumpadEnter"},
        AcceptCase{"NumEnter", NONE, "NumpadEnter"}, AcceptCase{"NumpadEqual", NONE, "NumpadEqual"},
        AcceptCase{"NumEqual", NONE, "NumpadEqual"}, AcceptCase{"AudioVolumeUp", NONE, "AudioVolumeUp"},
        AcceptCase{"VolumeUp", NONE, "AudioVolumeUp"}, AcceptCase{"AudioVolumeDown", NONE, "AudioVolumeDown"},
        AcceptCase{"VolumeDown", NONE, "AudioVolumeDown"}, AcceptCase{"AudioVolumeMute", NONE, "AudioVolumeMute"},
        AcceptCase{"VolumeMute", NONE, "AudioVolumeMute"}, AcceptCase{"MediaPlay", NONE, "MediaPlay"},
        AcceptCase{"MediaPause", NONE, "MediaPause"}, AcceptCase{"MediaPlayPause", NONE, "MediaPlayPause"},
        AcceptCase{"MediaStop", NONE, "MediaStop"}, AcceptCase{"MediaTrackNext", NONE, "MediaTrackNext"},
        AcceptCase{"MediaTrackPrevious", NONE, "MediaTrackPrevious"},
        AcceptCase{"Ctrl+MediaTrackPrev", MOD_CONTROL, "MediaTrackPrevious"}));

// A bad text with the complete message expected for it. The message is compared whole, so changing
// its wording means changing these rows.
struct RejectCase {
    const char* text;
    const char* reason;
};

void PrintTo(const RejectCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class HotkeyRejectTest : public ::testing::TestWithParam<RejectCase> {};

TEST_P(HotkeyRejectTest, NamesTheReason) {
    const auto parsed = parse_hotkey(GetParam().text);
    ASSERT_FALSE(parsed.ok()) << GetParam().text;
    EXPECT_EQ(parsed.error(), GetParam().reason);
}

// Empty tokens are found after trimming: "Alt++N" splits into "Alt", "" and "N", and a token of
// nothing but blanks counts as empty too. Order is checked from left to right, so in "N+Alt" the N
// is already the main key and Alt is reported as coming after it. "Ctrl+Shift" uses up its tokens
// as modifiers and has no key left. Unknown keys are quoted as typed, and ranges end where the
// keys do: F24 is accepted but F25 is not, Num9 is but Num10 is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, HotkeyRejectTest,
    ::testing::Values(
        RejectCase{"Alt+", "empty token"}, RejectCase{"Alt++N", "empty token"}, RejectCase{"+N", "empty token"},
        RejectCase{"Alt+ \u3000 +N", "empty token"}, RejectCase{"+", "empty token"},
        RejectCase{"N+Alt", "wrong format: \u201cAlt\u201d comes after the main key \u201cN\u201d"},
        RejectCase{"Ctrl+N+M", "wrong format: \u201cM\u201d comes after the main key \u201cN\u201d"},
        RejectCase{"Ctrl+Shift", "wrong format: no main key after the modifiers"},
        RejectCase{"F25", "unrecognised key \u201cF25\u201d"}, RejectCase{"Alt+F0", "unrecognised key \u201cF0\u201d"},
        RejectCase{"Alt+Plus", "unrecognised key \u201cPlus\u201d"},
        RejectCase{"Alt+NN", "unrecognised key \u201cNN\u201d"},
        // A text without "+" is taken whole: no trimming, and a lone modifier is no key.
        RejectCase{" N", "unrecognised key \u201c N\u201d"}, RejectCase{"Alt", "unrecognised key \u201cAlt\u201d"},
        RejectCase{"", "unrecognised key \u201c\u201d"},
        RejectCase{"Ctrl Shift K", "unrecognised key \u201cCtrl Shift K\u201d"},
        RejectCase{"Alt+\u00e9", "unrecognised key \u201c\u00e9\u201d"},
        RejectCase{"Alt+Num10", "unrecognised key \u201cNum10\u201d"}));

// Two texts that must both parse, and whether they stand for the same shortcut.
struct EqualityCase {
    const char* first;
    const char* second;
    bool same;
};

void PrintTo(const EqualityCase& c, std::ostream* os) { *os << '"' << c.first << "\" vs \"" << c.second << '"'; }

class HotkeyEqualityTest : public ::testing::TestWithParam<EqualityCase> {};

TEST_P(HotkeyEqualityTest, SameModifiersAndKeyMeanTheSameShortcut) {
    const auto first = parse_hotkey(GetParam().first);
    const auto second = parse_hotkey(GetParam().second);
    // Both must have parsed before either is dereferenced below; a text that fails to parse has no
    // place in this table.
    ASSERT_TRUE(first.ok() && second.ok());
    // Comparing the outcome of == with a bool lets one table hold both equal and different pairs.
    EXPECT_EQ(*first == *second, GetParam().same) << GetParam().first << " vs " << GetParam().second;
}

// Equality works on the parsed mask and code, so order, repeats, case and aliases drop out:
// "Shift+Ctrl+K" and "Ctrl+Shift+K" both give CTRL_SHIFT with KeyK. The false rows guard against
// folding too much: the digit row and the numpad stay different keys (Digit5 and Numpad5), Cmd is
// not Ctrl, and a bare N is not Alt+N.
INSTANTIATE_TEST_SUITE_P(
    Cases, HotkeyEqualityTest,
    ::testing::Values(EqualityCase{"Alt+N", "alt + n", true}, EqualityCase{"CmdOrCtrl+N", "Ctrl+N", true},
                      EqualityCase{"Cmd+N", "Ctrl+N", false}, EqualityCase{"Cmd+N", "Super+N", true},
                      EqualityCase{"Shift+Ctrl+K", "Ctrl+Shift+K", true}, EqualityCase{"Alt+Alt+N", "Alt+N", true},
                      EqualityCase{"Alt+5", "Alt+Digit5", true}, EqualityCase{"Alt+5", "Alt+Numpad5", false},
                      EqualityCase{"Num5", "Numpad5", true}, EqualityCase{"Up", "ArrowUp", true},
                      EqualityCase{"Esc", "Escape", true}, EqualityCase{"Alt+N", "Alt+M", false},
                      EqualityCase{"N", "Alt+N", false}, EqualityCase{"Option+N", "Alt+N", true}));

}  // namespace
}  // namespace tavrel

#pragma once
// Real top-level windows for the Win32 tests under Wine.
#include <windows.h>

namespace tavrel::win_test {

// Registers a window class with a white background; a second registration
// of the same name is harmless.
inline void register_window_class(const wchar_t* name, WNDPROC procedure) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = name;
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClassW(&window_class);
}

// Lets the window manager (Wine's, over X11) act on what was just asked of it.
inline void pump_messages() {
    MSG message;
    for (int round = 0; round < 20; ++round) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
}

}  // namespace tavrel::win_test

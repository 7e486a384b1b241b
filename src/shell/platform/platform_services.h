#pragma once
// The shell's platform services, in one place: one implementation file per
// platform (linux_platform.cpp, win_platform.cpp), picked by CMake as the
// core's backends are. No other shell file asks which platform it runs on,
// except where a file is about a platform convention (data directory,
// single instance, notifier, installer launch).
#include <QString>
#include <memory>

#include "common/result.h"
#include "platform/interfaces.h"
#include "platform/overlay_styling.h"
#include "platform/shortcut_backend.h"
#include "platform/window_frame.h"
#include "processes/process_list.h"

class QWidget;

namespace tavrel::shell {

// ---- game detection ----

ProcessSourceFactory process_source_factory();
// The processes the executable picker lists whatever their name.
ExtraProcessIds extra_process_ids(WindowSystem& windows);
// A fresh connection to the window system (each thread opens its own); one
// that knows of no windows where none can be opened.
std::unique_ptr<WindowSystem> open_window_system();

// ---- global shortcuts ----

// The backend of the window system Qt runs on (`platform`, Qt's platform
// name): an error text when it cannot be opened, none when the window system
// has no backend here.
Result<std::unique_ptr<ShortcutBackend>> open_shortcut_backend(const QString& platform, ShortcutHandler handler);

// ---- windows ----

// Keeps a window out of the taskbar where Qt::Tool alone does not (X11);
// called before each show, as the window manager drops the hint on unmap.
void keep_out_of_taskbar(QWidget& window);

// The frame of the frameless main window (sizing edges, shadow).
std::unique_ptr<WindowFrame> make_window_frame(QWidget& window);

std::unique_ptr<OverlayStyling> make_overlay_styling();

// ---- memory ----

// Hands the pages the process heap holds free back to the system, where the
// heap keeps them until asked (glibc); nothing where it does so by itself.
void release_free_heap();

}  // namespace tavrel::shell

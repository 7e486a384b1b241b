#pragma once
// The two windows of the application. Sizes and positions are logical pixels.
#include <QPoint>
#include <QSize>
#include <QString>
#include <optional>

namespace tavrel::shell {

struct WindowConfig {
    QString label;
    QString title;
    QString page;  // path in the web bundle
    QSize size;
    QSize minimum_size;
    std::optional<QPoint> position;  // none: centred on the screen
    bool visible_at_start = false;
    bool transparent = false;
    bool always_on_top = false;
    bool in_taskbar = true;
};

inline const WindowConfig MAIN_WINDOW{
    .label = "main",
    .title = "Tavrel",
    .page = "app/",
    .size = {1280, 820},
    .minimum_size = {380, 500},
    .position = std::nullopt,
    .visible_at_start = true,
};

inline const WindowConfig OVERLAY_WINDOW{
    .label = "overlay",
    .title = "Tavrel Overlay",
    .page = "overlay/",
    .size = {400, 560},
    .minimum_size = {260, 120},
    .position = QPoint(40, 80),
    .visible_at_start = false,
    .transparent = true,
    .always_on_top = true,
    .in_taskbar = false,
};

}  // namespace tavrel::shell

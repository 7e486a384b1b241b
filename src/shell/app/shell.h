#pragma once
// The shell's spine: builds the windows, the channel and the host modules in
// start-up order, and owns them for the run.
#include <QObject>
#include <QString>
#include <filesystem>
#include <memory>

#include "app/host_context.h"

class QWebEngineProfile;

namespace tavrel::shell {

class AppSchemeHandler;
class CommandRunner;
class DesktopNotifier;
class EventHub;
class HostModules;
class HotkeyPump;
class OverlayWindowAdapter;
class QtAppControl;
class Tray;
class WebWindow;
class WindowMemory;

struct ShellOptions {
    QString app_id;
    QString cloud_url;
    QString bundle_root;  // resource directory of the web client, ":/web"
};

class Shell : public QObject {
    Q_OBJECT
public:
    explicit Shell(ShellOptions options, QObject* parent = nullptr);
    ~Shell() override;

    // Windows, set-up, then the main window shown. On failure the error text
    // is returned and no window is left open.
    Status start();
    // Brings the main window forward (second start, tray, open_main).
    void open_main_window();
    // After the event loop has ended: waits for command bodies in flight.
    void shut_down();

private:
    void create_windows();
    void connect_page(WebWindow& window);
    void load_page(WebWindow& window);
    void continue_after_first_load();
    void load_overlay_page();
    void show_main_window_first_time();
    Status setup();
    Status open_store();
    void apply_hotkeys();
    void build_tray();
    void quit_from_tray();

    ShellOptions options_;
    QString invoke_key_;
    std::filesystem::path data_dir_;

    CommandRegistry commands_;  // filled in set-up, before the event loop runs
    std::unique_ptr<EventHub> events_;
    std::unique_ptr<CommandRunner> runner_;
    QWebEngineProfile* profile_ = nullptr;
    std::unique_ptr<WebWindow> main_window_;
    std::unique_ptr<WebWindow> overlay_window_;
    std::unique_ptr<WindowMemory> main_memory_;
    std::unique_ptr<OverlayWindowAdapter> overlay_adapter_;
    std::unique_ptr<QtAppControl> app_control_;
    std::unique_ptr<Tray> tray_;
    std::unique_ptr<DesktopNotifier> notifier_;
    std::unique_ptr<HotkeyPump> hotkeys_;

    std::unique_ptr<HostStore> store_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<HostContext> context_;
    std::unique_ptr<HostModules> modules_;
    // The main window shows once both are true, the overlay's page and the
    // background actors a moment later (see start()).
    bool main_page_loaded_ = false;
    bool set_up_ = false;
    bool main_window_shown_ = false;
    bool overlay_page_asked_for_ = false;
};

}  // namespace tavrel::shell

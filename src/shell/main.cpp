// tavrel: the desktop application.
#include <QApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "app/gui_thread.h"
#include "app/shell.h"
#include "app/single_instance.h"
#include "build_settings.h"
#include "web/app_scheme.h"

using namespace tavrel;

int main(int argc, char* argv[]) {
    // Answered before anything needs a display, for scripts and installers.
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << "Tavrel " << build::VERSION << std::endl;
        return 0;
    }
    shell::register_app_scheme();
    // The engine's start-up report is not for users; QT_LOGGING_RULES still wins.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // A steady caret. The engine takes its blink from here; each blink phase
    // is a new frame of the whole view for the toolkit to draw and compose,
    // though the page repaints only the caret: a focused editor left alone
    // would cost several percent of a core (on software rendering), in game too.
    QApplication::setCursorFlashTime(0);
    const QString app_id = QString::fromLatin1(build::APP_ID);
    // The application id names the per-user directories (web profile included).
    QCoreApplication::setApplicationName(app_id);
    QCoreApplication::setApplicationVersion(QString::fromLatin1(build::VERSION));
    QGuiApplication::setDesktopFileName(app_id);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tavrel.svg")));
    // Closing windows hides them; only the tray's "Quit Tavrel" ends the run.
    QApplication::setQuitOnLastWindowClosed(false);
    shell::set_gui_context(&app);

    shell::SingleInstance instance(shell::instance_socket_name(app_id));
    if (instance.hand_over_to_running_instance()) return 0;

    shell::Shell tavrel_shell(
        {.app_id = app_id, .cloud_url = QString::fromUtf8(build::CLOUD_URL), .bundle_root = ":/web"});
    const auto claim = instance.claim([&tavrel_shell] { tavrel_shell.open_main_window(); });
    if (claim == shell::SingleInstance::Claim::handed_over) return 0;
    if (claim == shell::SingleInstance::Claim::failed) {
        std::cerr << "Tavrel: could not claim the single-instance socket; a second start will open a second window"
                  << std::endl;
    }
    if (Status started = tavrel_shell.start(); !started) {
        std::cerr << "error while running Tavrel: " << started.error() << std::endl;
        return 1;
    }
    const int code = app.exec();
    tavrel_shell.shut_down();
    // The watcher thread lives until the process ends and uses the shared
    // state to the last moment, so the process ends here, without unwinding.
    std::fflush(nullptr);
    std::_Exit(code);
}

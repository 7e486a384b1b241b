#include "qt_install_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

namespace tavrel {
namespace {

QString qt_path(const std::filesystem::path& path) { return QString::fromStdU16String(path.u16string()); }

std::filesystem::path std_path(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

}  // namespace

std::optional<std::filesystem::path> QtInstallSystem::running_app_image() {
    // The AppImage runtime names the image it mounted in $APPIMAGE.
    QString image = qEnvironmentVariable("APPIMAGE");
    QFileInfo info(image);
    if (image.isEmpty() || !info.isAbsolute() || !info.isFile()) return std::nullopt;
    return std_path(info.absoluteFilePath());
}

std::filesystem::path QtInstallSystem::temp_directory() { return std_path(QDir::tempPath()); }

Status QtInstallSystem::launch_detached(const std::filesystem::path& program, const std::vector<std::string>& args) {
    QStringList arguments;
    for (const auto& arg : args) arguments << QString::fromStdString(arg);
    if (!QProcess::startDetached(qt_path(program), arguments)) {
        return make_error("Could not start " + program.string());
    }
    return {};
}

Status QtInstallSystem::relaunch_after_exit(const std::filesystem::path& program) {
#ifdef _WIN32
    // The Windows installer starts the new version itself.
    return launch_detached(program, {});
#else
    // A small waiter outlives us and starts the new image once this process
    // is gone, so the single-instance check does not hand the start back.
    const QString waiter = QStringLiteral("while kill -0 \"$0\" 2>/dev/null; do sleep 0.2; done; exec \"$1\"");
    QStringList arguments{QStringLiteral("-c"), waiter, QString::number(QCoreApplication::applicationPid()),
                          qt_path(program)};
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"), arguments)) {
        return make_error("Could not start " + program.string());
    }
    return {};
#endif
}

}  // namespace tavrel

#include "qt_install_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <system_error>

namespace tavrel {
namespace fs = std::filesystem;
namespace {

QString qt_path(const fs::path& path) { return QString::fromStdU16String(path.u16string()); }

fs::path std_path(const QString& path) { return fs::path(path.toStdU16String()); }

// An unguessable name, so nobody can prepare a file or link in its place.
std::string random_suffix() {
    return QString::number(QRandomGenerator::system()->generate64(), 16).toStdString();
}

}  // namespace

std::optional<fs::path> QtInstallSystem::running_app_image() {
    // The AppImage runtime names the image it mounted in $APPIMAGE.
    QString image = qEnvironmentVariable("APPIMAGE");
    QFileInfo info(image);
    if (image.isEmpty() || !info.isAbsolute() || !info.isFile()) return std::nullopt;
    return std_path(info.absoluteFilePath());
}

fs::path QtInstallSystem::temp_directory() { return std_path(QDir::tempPath()); }

Status QtInstallSystem::create_file(const fs::path& path, std::span<const uint8_t> bytes) {
    QFile file(qt_path(path));
    // NewOnly: the system refuses an existing file or link in its place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return make_error("Could not create " + path.string());
    const auto size = static_cast<qint64>(bytes.size());
    const bool written = file.write(reinterpret_cast<const char*>(bytes.data()), size) == size && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        remove_file(path);
        return make_error("Could not write " + path.string());
    }
    return {};
}

Status QtInstallSystem::replace_file(const fs::path& target, std::span<const uint8_t> bytes) {
    std::error_code error;
    const fs::perms mode = fs::status(target, error).permissions();
    if (error) return make_error("Could not read " + target.string() + ": " + error.message());
    const fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".update-" + random_suffix());
    if (auto written = create_file(temporary, bytes); !written) return written;
    fs::permissions(temporary, mode, fs::perm_options::replace, error);
    if (!error) fs::rename(temporary, target, error);
    if (error) {
        remove_file(temporary);
        return make_error("Could not replace " + target.string() + ": " + error.message());
    }
    return {};
}

void QtInstallSystem::remove_file(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

Status QtInstallSystem::launch_detached(const fs::path& program, const std::vector<std::string>& args) {
    QStringList arguments;
    for (const auto& arg : args) arguments << QString::fromStdString(arg);
    if (!QProcess::startDetached(qt_path(program), arguments)) {
        return make_error("Could not start " + program.string());
    }
    return {};
}

#ifdef _WIN32
bool QtInstallSystem::installs_with_windows_installer() { return true; }

Status QtInstallSystem::relaunch_after_exit(const fs::path& program) {
    // The Windows installer starts the new version itself.
    return launch_detached(program, {});
}
#else
bool QtInstallSystem::installs_with_windows_installer() { return false; }

Status QtInstallSystem::relaunch_after_exit(const fs::path& program) {
    // A small waiter outlives us and starts the new image once this process
    // is gone, so the single-instance check does not hand the start back.
    const QString waiter = QStringLiteral("while kill -0 \"$0\" 2>/dev/null; do sleep 0.2; done; exec \"$1\"");
    QStringList arguments{QStringLiteral("-c"), waiter, QString::number(QCoreApplication::applicationPid()),
                          qt_path(program)};
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"), arguments)) {
        return make_error("Could not start " + program.string());
    }
    return {};
}
#endif

}  // namespace tavrel

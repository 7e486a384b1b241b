#include "qt_install_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStringList>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tavrel {
namespace {

QString qt_path(const std::filesystem::path& path) { return QString::fromStdU16String(path.u16string()); }

std::filesystem::path std_path(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

constexpr qint64 CHUNK_BYTES = qint64{1} << 20;

// The last lines a failed program wrote, for the error text.
std::string tail_of(const QByteArray& output) {
    QList<QByteArray> lines = output.trimmed().split('\n');
    QStringList last;
    for (qsizetype i = std::max<qsizetype>(0, lines.size() - 3); i < lines.size(); ++i) {
        last << QString::fromLocal8Bit(lines[i]).trimmed();
    }
    return last.join(QStringLiteral(" ")).toStdString();
}

#ifndef _WIN32
// A program started to outlive us must not inherit our descriptors: the
// restarted version would hold the old one's sockets (its single-instance
// socket, the web engine's listening ports) and find them in use. Every
// descriptor above standard error closes when the next program starts.
void close_descriptors_on_exec() {
    const QStringList open = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& name : open) {
        bool number = false;
        const int fd = name.toInt(&number);
        if (!number || fd <= 2) continue;
        const int flags = fcntl(fd, F_GETFD);
        if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

// Whether the system's package database says `file` belongs to our package.
bool owned_by_debian_package(const QString& file) {
    QProcess query;
    query.start(QStringLiteral("dpkg-query"), {QStringLiteral("--search"), file});
    if (!query.waitForFinished(10000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
        return false;
    }
    const QString owner = QString::fromUtf8(query.readAllStandardOutput()).section(':', 0, 0).trimmed();
    return owner == QLatin1String(QtInstallSystem::DEBIAN_PACKAGE);
}
#endif

}  // namespace

QtInstallSystem::QtInstallSystem() : executable_(std_path(QCoreApplication::applicationFilePath())) {}

InstallKind QtInstallSystem::install_kind() {
    std::call_once(kind_found_, [this] {
#ifdef _WIN32
        kind_ = InstallKind::windows_setup;
#else
        if (running_app_image()) {
            kind_ = InstallKind::app_image;
        } else if (owned_by_debian_package(qt_path(executable_))) {
            kind_ = InstallKind::debian_package;
        }
#endif
    });
    return kind_;
}

std::optional<std::filesystem::path> QtInstallSystem::running_app_image() {
    // The AppImage runtime names the image it mounted in $APPIMAGE.
    QString image = qEnvironmentVariable("APPIMAGE");
    QFileInfo info(image);
    if (image.isEmpty() || !info.isAbsolute() || !info.isFile()) return std::nullopt;
    return std_path(info.absoluteFilePath());
}

std::filesystem::path QtInstallSystem::temp_directory() { return std_path(QDir::tempPath()); }

std::filesystem::path QtInstallSystem::system_directory() {
#ifdef _WIN32
    wchar_t directory[MAX_PATH];
    UINT length = GetSystemDirectoryW(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return std::filesystem::path(std::wstring(directory, length));
#else
    return {};
#endif
}

Status QtInstallSystem::read_file(const std::filesystem::path& file,
                                  const std::function<void(std::span<const uint8_t>)>& chunk) {
    QFile in(qt_path(file));
    if (!in.open(QIODevice::ReadOnly)) return make_error("Could not read " + file.string());
    QByteArray buffer(CHUNK_BYTES, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(buffer.data(), buffer.size());
        if (got < 0) return make_error("Could not read " + file.string());
        if (got == 0) return {};
        chunk(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buffer.constData()), static_cast<size_t>(got)));
    }
}

Status QtInstallSystem::move_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    // QFile::rename refuses an existing file but follows a link that points
    // nowhere (it copies through it when renaming fails): neither is taken.
    const QFileInfo target(qt_path(to));
    if (target.exists() || target.isSymLink() || !QFile::rename(qt_path(from), qt_path(to))) {
        return make_error("Could not move " + from.string());
    }
    return {};
}

Status QtInstallSystem::replace_file(const std::filesystem::path& target, const std::filesystem::path& source) {
    // Only what is there is replaced; a vanished image is not made anew.
    if (!QFileInfo(qt_path(target)).isFile()) return make_error("Could not replace " + target.string());
    QFile in(qt_path(source));
    if (!in.open(QIODevice::ReadOnly)) return make_error("Could not read " + source.string());
    // A new file beside the target that takes over its permissions; commit()
    // flushes it to disk before renaming it over the target, so a power loss
    // leaves the old image or the new one, never an empty file.
    QSaveFile out(qt_path(target));
    if (!out.open(QIODevice::WriteOnly)) return make_error("Could not replace " + target.string());
    QByteArray buffer(CHUNK_BYTES, Qt::Uninitialized);
    for (qint64 got; (got = in.read(buffer.data(), buffer.size())) != 0;) {
        if (got < 0 || out.write(buffer.constData(), got) != got) {
            return make_error("Could not replace " + target.string());
        }
    }
    if (!out.commit()) return make_error("Could not replace " + target.string() + ": " + out.errorString().toStdString());
    return {};
}

void QtInstallSystem::remove_file(const std::filesystem::path& file) { QFile::remove(qt_path(file)); }

Status QtInstallSystem::install_package(const std::filesystem::path& package) {
#ifdef _WIN32
    (void)package;
    return make_error("Debian packages are not installed on Windows");
#else
    // apt-get rather than dpkg, so that dependencies a new version adds are
    // installed too; it waits for another package installer to finish.
    QStringList command{QStringLiteral("/usr/bin/apt-get"),
                        QStringLiteral("install"),
                        QStringLiteral("--yes"),
                        QStringLiteral("-o"),
                        QStringLiteral("DPkg::Lock::Timeout=%1").arg(PACKAGE_LOCK_WAIT_SECONDS),
                        qt_path(package)};
    // Only root may install packages; anyone else asks for consent through pkexec.
    if (geteuid() != 0) command.prepend(QStringLiteral("/usr/bin/pkexec"));
    QProcess installer;
    installer.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    installer.setProcessEnvironment(environment);
    installer.start(command.takeFirst(), command);
    if (!installer.waitForStarted()) return make_error("Could not start the package installer");
    installer.waitForFinished(-1);
    if (installer.exitStatus() != QProcess::NormalExit) return make_error("The package installer stopped");
    // pkexec's answers when the administrator's consent was not given.
    if (geteuid() != 0 && (installer.exitCode() == 126 || installer.exitCode() == 127)) {
        return make_error("The update was not installed: permission to install it was not given");
    }
    if (installer.exitCode() != 0) {
        return make_error("The package installer failed: " + tail_of(installer.readAll()));
    }
    return {};
#endif
}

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
    close_descriptors_on_exec();
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"), arguments)) {
        return make_error("Could not start " + program.string());
    }
    return {};
#endif
}

}  // namespace tavrel

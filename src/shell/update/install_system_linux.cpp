// The Linux side of installing an update: how this copy was installed, the
// package manager, and the restart.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

#include "qt_install_system.h"
#include "qt_paths.h"

namespace tavrel {
namespace {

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

// The last lines a failed program wrote, for the error text.
std::string tail_of(const QByteArray& output) {
    const QList<QByteArray> lines = output.trimmed().split('\n');
    QStringList last;
    for (qsizetype i = std::max<qsizetype>(0, lines.size() - 3); i < lines.size(); ++i) {
        last << QString::fromLocal8Bit(lines[i]).trimmed();
    }
    return last.join(QStringLiteral(" ")).toStdString();
}

}  // namespace

InstallKind QtInstallSystem::install_kind() {
    std::call_once(kind_found_, [this] {
        if (running_app_image()) {
            kind_ = InstallKind::app_image;
        } else if (owned_by_debian_package(qt_path(executable_))) {
            kind_ = InstallKind::debian_package;
        }
    });
    return kind_;
}

std::filesystem::path QtInstallSystem::system_directory() { return {}; }

Status QtInstallSystem::install_package(const std::filesystem::path& package) {
    // apt-get rather than dpkg, so that dependencies a new version adds are
    // installed too; it waits for another package installer to finish.
    QStringList command{QStringLiteral("/usr/bin/apt-get"),
                        QStringLiteral("install"),
                        QStringLiteral("--yes"),
                        QStringLiteral("-o"),
                        QStringLiteral("DPkg::Lock::Timeout=%1").arg(PACKAGE_LOCK_WAIT_SECONDS),
                        qt_path(package)};
    // Only root may install packages; anyone else asks for consent through pkexec.
    const bool as_root = geteuid() == 0;
    if (!as_root) command.prepend(QStringLiteral("/usr/bin/pkexec"));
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
    if (!as_root && (installer.exitCode() == 126 || installer.exitCode() == 127)) {
        return make_error("The update was not installed: permission to install it was not given");
    }
    if (installer.exitCode() != 0) return make_error("The package installer failed: " + tail_of(installer.readAll()));
    return {};
}

Status QtInstallSystem::relaunch_after_exit(const std::filesystem::path& program) {
    // A small waiter outlives us and starts the new version once this process
    // is gone, so the single-instance check does not hand the start back.
    const QString waiter = QStringLiteral("while kill -0 \"$0\" 2>/dev/null; do sleep 0.2; done; exec \"$1\"");
    const QStringList arguments{QStringLiteral("-c"), waiter, QString::number(QCoreApplication::applicationPid()),
                                qt_path(program)};
    close_descriptors_on_exec();
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"), arguments)) {
        return make_error("Could not start " + program.string());
    }
    return {};
}

}  // namespace tavrel

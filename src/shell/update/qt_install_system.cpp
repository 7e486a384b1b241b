#include "qt_install_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStringList>

#include "qt_paths.h"

// What does not depend on the platform; install_system_<platform>.cpp has the rest.
namespace tavrel {
namespace {

constexpr qint64 CHUNK_BYTES = qint64{1} << 20;

}  // namespace

QtInstallSystem::QtInstallSystem() : executable_(std_path(QCoreApplication::applicationFilePath())) {}

std::optional<std::filesystem::path> QtInstallSystem::running_app_image() {
    // The AppImage runtime names the image it mounted in $APPIMAGE.
    QString image = qEnvironmentVariable("APPIMAGE");
    QFileInfo info(image);
    if (image.isEmpty() || !info.isAbsolute() || !info.isFile()) return std::nullopt;
    return std_path(info.absoluteFilePath());
}

std::filesystem::path QtInstallSystem::temp_directory() { return std_path(QDir::tempPath()); }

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
    if (!out.commit())
        return make_error("Could not replace " + target.string() + ": " + out.errorString().toStdString());
    return {};
}

void QtInstallSystem::remove_file(const std::filesystem::path& file) { QFile::remove(qt_path(file)); }

Status QtInstallSystem::launch_detached(const std::filesystem::path& program, const std::vector<std::string>& args) {
    QStringList arguments;
    for (const auto& arg : args) arguments << QString::fromStdString(arg);
    if (!QProcess::startDetached(qt_path(program), arguments)) {
        return make_error("Could not start " + program.string());
    }
    return {};
}

}  // namespace tavrel

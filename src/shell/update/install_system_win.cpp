// The Windows side of installing an update: the Windows installer does the
// work, including starting the new version.
#include <windows.h>

#include "qt_install_system.h"

namespace tavrel {

InstallKind QtInstallSystem::install_kind() { return InstallKind::windows_setup; }

std::filesystem::path QtInstallSystem::system_directory() {
    wchar_t directory[MAX_PATH];
    const UINT length = GetSystemDirectoryW(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return std::filesystem::path(std::wstring(directory, length));
}

Status QtInstallSystem::install_package(const std::filesystem::path&) {
    return make_error("Debian packages are not installed on Windows");
}

Status QtInstallSystem::relaunch_after_exit(const std::filesystem::path& program) {
    return launch_detached(program, {});
}

}  // namespace tavrel

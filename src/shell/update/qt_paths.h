#pragma once
// Paths between the standard library and Qt, without a detour through the
// local 8-bit encoding.
#include <QString>

#include <filesystem>

namespace tavrel {

inline QString qt_path(const std::filesystem::path& path) { return QString::fromStdU16String(path.u16string()); }

inline std::filesystem::path std_path(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

}  // namespace tavrel

#pragma once
// The host's per-user data directory (holds tavrel.db and the remembered
// main-window state).
#include <filesystem>
#include <functional>
#include <string>

#include "common/result.h"

namespace tavrel::shell {

using EnvLookup = std::function<std::string(const char* name)>;

// Linux: $XDG_DATA_HOME (when absolute), else ~/.local/share, joined with
// the application id. Windows: the roaming %APPDATA% joined with it.
Result<std::filesystem::path> data_directory(const std::string& app_id, const EnvLookup& env);

// The same, read from the process environment.
Result<std::filesystem::path> data_directory(const std::string& app_id);

}  // namespace tavrel::shell

/*
 * Builds the per-user data path from environment variables read through a lookup function, so a
 * caller can supply its own values; the folder is neither created nor checked for existence.
 */
#include "app/data_dir.h"

#include <cstdlib>

namespace tavrel::shell {

Result<std::filesystem::path> data_directory(const std::string& app_id, const EnvLookup& env) {
#ifdef _WIN32
    const std::string roaming = env("APPDATA");
    if (roaming.empty()) return make_error("the roaming application data folder is unknown (APPDATA is not set)");
    return std::filesystem::path(roaming) / app_id;
#else
    // XDG: a relative value is invalid and is ignored.
    const std::filesystem::path xdg = env("XDG_DATA_HOME");
    // With XDG_DATA_HOME=/srv/data the result is /srv/data/<id>, while a value of "data" is
    // relative and falls through to HOME.
    if (!xdg.empty() && xdg.is_absolute()) return xdg / app_id;
    const std::string home = env("HOME");
    if (home.empty()) return make_error("the home directory is unknown (HOME is not set)");
    return std::filesystem::path(home) / ".local" / "share" / app_id;
#endif
}

Result<std::filesystem::path> data_directory(const std::string& app_id) {
    return data_directory(app_id, [](const char* name) {
        // getenv() returns null for an unset variable; turning that into an empty string makes
        // unset and empty count the same above.
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    });
}

}  // namespace tavrel::shell

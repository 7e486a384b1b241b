#pragma once
#include <array>
#include <string_view>

namespace tavrel {

// Browsers, launchers, chat, recording and system programs whose window
// titles often name a game without being one. Already lower case.
inline constexpr std::array<std::string_view, 26> IGNORED_EXECUTABLES{
    "chrome.exe",     "msedge.exe",       "firefox.exe",        "opera.exe",           "opera_gx.exe",
    "brave.exe",      "vivaldi.exe",      "explorer.exe",       "discord.exe",         "obs64.exe",
    "spotify.exe",    "code.exe",         "steamwebhelper.exe", "steam.exe",           "epicgameslauncher.exe",
    "battle.net.exe", "riotclientux.exe", "medal.exe",          "telegram.exe",        "teams.exe",
    "ms-teams.exe",   "tavrel.exe",       "notepad.exe",        "windowsterminal.exe", "applicationframehost.exe",
    "searchhost.exe",
};

bool is_ignored_executable(std::string_view lowered_name);

}  // namespace tavrel

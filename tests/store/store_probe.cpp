// Opens a store in the given directory and runs set_settings through the
// command surface with the default record, as the settings page would.
#include <iostream>

#include "commands/store_commands.h"
#include "fakes/fake_shortcut_facility.h"
#include "hotkeys/apply_hotkeys.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tavrel_store_probe DATA_DIR\n";
        return 2;
    }
    auto store = tavrel::HostStore::open(argv[1]);
    if (!store) {
        std::cerr << store.error() << '\n';
        return 1;
    }
    tavrel::fakes::FakeShortcutFacility shortcuts;
    tavrel::CommandRegistry commands;
    tavrel::register_store_commands(commands, **store, [&](const tavrel::Settings& settings) {
        return tavrel::apply_hotkeys(settings, shortcuts);
    });
    const auto answer =
        commands.dispatch("set_settings", tavrel::Json{{"settings", tavrel::to_json(tavrel::DEFAULT_SETTINGS)}});
    if (!answer) {
        std::cerr << answer.error() << '\n';
        return 1;
    }
    std::cout << tavrel::to_compact(*answer) << '\n';
    return 0;
}

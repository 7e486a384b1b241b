// Prints every command the host registers, with its argument names, as JSON
// ({"name": ["argument", ...]}): the web wrapper's tests compare their
// commands with it. The modules are built on fakes and a throw-away store;
// the registration is the app's own (register_host_commands).
#include <iostream>

#include "app/host_commands.h"
#include "fakes/fake_app_control.h"
#include "fakes/fake_install_system.h"
#include "fakes/overlay_rig.h"
#include "fakes/temp_dir.h"

int main() {
    using namespace tavrel;
    fakes::TempDir dir;
    auto store = HostStore::open(dir.path());
    if (!store) {
        std::cerr << store.error() << '\n';
        return 1;
    }
    fakes::OverlayRig overlay;
    UpdateState update_state;
    fakes::FakeInstallSystem install_system;
    fakes::FakeAppControl app;
    UpdateCommandContext updates{update_state, UpdateConfig{}, install_system, app};
    CommandRegistry commands;
    register_host_commands(
        commands, {
                      .store = **store,
                      .apply_hotkeys = [](const Settings&) { return Status(); },
                      .overlay = overlay.overlay,
                      .process_sources = [] { return Result<std::unique_ptr<ProcessSource>>(make_error("none")); },
                      .extra_process_ids = {},
                      .updates = updates,
                      .app = app,
                  });
    std::cout << commands.describe().dump(2) << '\n';
    return 0;
}

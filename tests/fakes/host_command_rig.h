#pragma once
// The host's command registry as the app registers it, over a real store in a
// throw-away directory and fakes for the overlay, updates and app control.
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/host_commands.h"
#include "fakes/fake_app_control.h"
#include "fakes/fake_install_system.h"
#include "fakes/overlay_rig.h"
#include "fakes/temp_dir.h"

namespace tavrel::fakes {

struct HostCommandRig {
    TempDir dir;
    std::unique_ptr<HostStore> store = open_store(dir);
    OverlayRig overlay;
    UpdateState update_state;
    FakeInstallSystem install_system;
    FakeAppControl app;
    UpdateCommandContext updates{update_state, UpdateConfig{}, install_system, app};
    CommandRegistry commands;

    HostCommandRig() {
        register_host_commands(
            commands, {
                          .store = *store,
                          .apply_hotkeys = [](const Settings&) { return Status(); },
                          .overlay = overlay.overlay,
                          .process_sources = [] { return Result<std::unique_ptr<ProcessSource>>(make_error("none")); },
                          .extra_process_ids = {},
                          .updates = updates,
                          .app = app,
                      });
    }

private:
    static std::unique_ptr<HostStore> open_store(const TempDir& at) {
        auto opened = HostStore::open(at.path());
        if (!opened) {
            std::cerr << opened.error() << '\n';
            std::abort();
        }
        return std::move(opened).value();
    }
};

}  // namespace tavrel::fakes

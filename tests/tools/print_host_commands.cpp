// Prints every command the host registers, with its argument names, as JSON
// ({"name": ["argument", ...]}): the web wrapper's tests compare their
// commands with it. The registration is the app's own (register_host_commands).
#include <iostream>

#include "fakes/host_command_rig.h"

int main() {
    tavrel::fakes::HostCommandRig host;
    std::cout << host.commands.describe().dump(2) << '\n';
    return 0;
}

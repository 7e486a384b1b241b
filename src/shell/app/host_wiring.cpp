#include "app/host_context.h"

namespace tavrel::shell {

// Each host module adds its commands and hooks here as it lands.
void wire_host([[maybe_unused]] HostContext& context, [[maybe_unused]] HostHooks& hooks) {}

}  // namespace tavrel::shell

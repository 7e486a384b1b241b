#include "update_service.h"

namespace tavrel {
namespace {

// The configuration with the platform this copy updates from; the install
// kind is asked only when there is something to update.
std::optional<UpdateConfig> for_this_install(std::optional<UpdateConfig> config, InstallSystem& system) {
    if (config && config->platform.empty()) config->platform = std::string(platform_key(system.install_kind()));
    return config;
}

std::string user_agent(const std::optional<UpdateConfig>& config) {
    return config ? "Tavrel/" + config->current_version : std::string();
}

}  // namespace

UpdateService::UpdateService(std::optional<UpdateConfig> config, EventSink& events, Notifier& notifier, AppControl& app,
                             StoppableClock* clock)
    : config_(for_this_install(std::move(config), install_system_)),
      events_(events),
      notifier_(notifier),
      clock_(clock),
      http_(user_agent(config_)),
      commands_{state_, config_.value_or(UpdateConfig{}), install_system_, app} {}

UpdateService::~UpdateService() { stop(); }

void UpdateService::start() {
    if (!config_ || runtime_) return;
    runtime_ = std::make_unique<UpdateRuntime>(*config_, state_, http_, events_, notifier_, install_system_, clock_);
    runtime_->start();
}

void UpdateService::stop() {
    if (runtime_) runtime_->stop();
    // A download nobody installed is not kept past this run; the next one
    // finds the release again.
    if (auto pending = state_.take()) install_system_.remove_file(pending->file);
}

}  // namespace tavrel

#include "update_service.h"

namespace tavrel {

UpdateService::UpdateService(std::optional<UpdateConfig> config, EventSink& events, Notifier& notifier,
                             AppControl& app, StoppableClock* clock)
    : config_(std::move(config)),
      events_(events),
      notifier_(notifier),
      clock_(clock),
      commands_{state_, config_ ? config_->public_key : std::string(), install_system_, app} {}

UpdateService::~UpdateService() { stop(); }

void UpdateService::start() {
    if (!config_ || runtime_) return;
    runtime_ = std::make_unique<UpdateRuntime>(*config_, state_, http_, events_, notifier_, clock_);
    runtime_->start();
}

void UpdateService::stop() {
    if (runtime_) runtime_->stop();
}

}  // namespace tavrel

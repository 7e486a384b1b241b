#pragma once
// Shared pieces of the loopback update suites.
#include <atomic>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "update_runtime.h"
#include "updater/loopback_server.h"

namespace tavrel::testing {

inline constexpr const char* MANIFEST_PATH = "/downloads/latest.json";
inline constexpr const char* INSTALLER_PATH = "/downloads/tavrel_0.3.0_amd64.deb";

// Serves a manifest offering `version` for Linux (and a Windows entry that
// must be ignored) and the package's bytes.
inline void offer_release(LoopbackServer& server, const std::string& version, const std::vector<uint8_t>& served,
                          const std::string& signature) {
    Json manifest = {{"version", version},
                     {"notes", "Faster overlay"},
                     {"pub_date", "2026-12-10T09:30:00Z"},
                     {"platforms",
                      {{"linux-x86_64", {{"url", server.url(INSTALLER_PATH)}, {"signature", signature}}},
                       {"windows-x86_64", {{"url", server.url("/downloads/setup.exe")}, {"signature", "x"}}}}}};
    std::string text = manifest.dump();
    server.serve(MANIFEST_PATH, {200, std::vector<uint8_t>(text.begin(), text.end()), ""});
    server.serve(INSTALLER_PATH, {200, served, ""});
}

// Waits in thousandths of the real durations, so the loop's rhythm is kept.
class QuickClock : public StoppableClock {
public:
    void sleep_for(std::chrono::milliseconds duration) override { StoppableClock::sleep_for(duration / 1000); }
};

// Only the first wait is quick; every later one lasts its real length, so a
// test finishes only if stopping interrupts the wait.
class FirstWaitQuickClock : public StoppableClock {
public:
    void sleep_for(std::chrono::milliseconds duration) override {
        StoppableClock::sleep_for(waited_once_.exchange(true) ? duration : duration / 1000);
    }

private:
    std::atomic<bool> waited_once_ = false;
};

}  // namespace tavrel::testing

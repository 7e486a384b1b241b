#pragma once
// Scripted fakes for the detection module's tests. Kept in their own
// namespace so other modules' fakes of the same interfaces never collide.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/interfaces.h"
#include "processes/detection_inputs.h"

namespace tavrel::detection_fakes {

class FakeProcessSource : public ProcessSource {
public:
    std::vector<ProcessEntry> next;  // what the next refresh reports
    int refreshes = 0;
    Status refresh() override {
        ++refreshes;
        // Copied, so later edits to next stay unseen by processes() until another refresh. Before
        // the first refresh the list is empty.
        current_ = next;
        return {};
    }
    const std::vector<ProcessEntry>& processes() const override { return current_; }

private:
    std::vector<ProcessEntry> current_;
};

class FakeWindowSystem : public WindowSystem {
public:
    std::vector<WindowInfo> windows;
    bool exclusive = false;
    std::vector<WindowInfo> list_game_windows() override { return windows; }
    // Only the window list and the fullscreen flag can be scripted; queries about a single window
    // give zero, false or nothing.
    WindowHandle foreground_window() override { return 0; }
    std::optional<uint32_t> window_process_id(WindowHandle) override { return std::nullopt; }
    bool is_window(WindowHandle) override { return false; }
    bool is_minimised(WindowHandle) override { return false; }
    std::optional<Rect> client_area_on_screen(WindowHandle) override { return std::nullopt; }
    bool exclusive_fullscreen() override { return exclusive; }
};

class FakeDetectionStore : public DetectionStore {
public:
    std::vector<GameBinding> bindings;
    std::map<std::string, std::string> settings;  // key -> stored JSON text
    bool fail_reads = false;
    bool auto_show = false;
    int settings_loads = 0;

    Result<std::vector<GameBinding>> list_game_bindings() override {
        if (fail_reads) return make_error("database is locked");
        return bindings;
    }
    Result<std::optional<std::string>> read_setting(const std::string& key) override {
        if (fail_reads) return make_error("database is locked");
        const auto found = settings.find(key);
        // A missing key is a success holding an empty optional, which callers can tell apart from
        // a failed read.
        if (found == settings.end()) return std::optional<std::string>{};
        return std::optional<std::string>{found->second};
    }
    Settings load_settings() override {
        // Counted so that a test can prove the settings were not loaded. This call ignores
        // fail_reads.
        ++settings_loads;
        // This local hides the settings map of the class; the map plays no part in the result.
        Settings settings = DEFAULT_SETTINGS;
        settings.auto_show = auto_show;
        return settings;
    }
};

class ManualClock : public Clock {
public:
    // Public, so a test can also move time forward without recording a sleep.
    std::chrono::steady_clock::time_point current{};
    std::vector<std::chrono::milliseconds> sleeps;
    std::chrono::steady_clock::time_point now() override { return current; }
    void sleep_for(std::chrono::milliseconds duration) override {
        sleeps.push_back(duration);
        current += duration;
    }
};

}  // namespace tavrel::detection_fakes

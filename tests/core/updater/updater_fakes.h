/*
 * Plain in-memory doubles for the outside services that update code works with: HTTP, events,
 * notifications, time, installing and app exit. A test fills the public fields first, passes the
 * object on through its interface, then reads the recorded vectors to see what was asked and in
 * what order. Nothing here reaches a network or a disk, and no lock is taken, so a fake belongs to
 * one thread at a time.
 */
#pragma once
// Scripted stand-ins for the updater's outside world.
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/interfaces.h"
#include "updater/http_client.h"
#include "updater/installer.h"

namespace tavrel::testing {

// Answers from a table of URLs; anything else is a 404. Records every request.
class FakeHttp : public HttpClient {
public:
    struct Request {
        std::string url;
        std::string accept;
    };
    std::map<std::string, HttpResponse> routes;
    std::vector<Request> requests;

    void serve(const std::string& url, std::vector<uint8_t> body, int status = 200) {
        // Serving the same URL again replaces the earlier answer, so a test can change it between
        // two calls.
        routes[url] = HttpResponse{status, std::move(body)};
    }
    Result<HttpResponse> get(const std::string& url, const std::string& accept) override {
        // Recorded before the lookup, so a request that ends in a 404 is listed too.
        requests.push_back({url, accept});
        auto it = routes.find(url);
        // An unknown URL is still a successful Result, with status 404 and an empty body; this
        // fake never reports a transport error.
        return it == routes.end() ? HttpResponse{404, {}} : it->second;
    }
};

class RecordingEvents : public EventSink {
public:
    std::vector<std::pair<std::string, Json>> emitted;
    void emit(const std::string& event, const Json& payload) override { emitted.emplace_back(event, payload); }
};

class RecordingNotifier : public Notifier {
public:
    std::vector<std::pair<std::string, std::string>> shown;
    Status notify(const std::string& title, const std::string& body) override {
        shown.emplace_back(title, body);
        return {};
    }
};

// Sleeping only records the duration.
class FakeClock : public Clock {
public:
    std::vector<std::chrono::milliseconds> sleeps;
    // Time moves only through sleep_for: after sleeps of 500 ms and 250 ms this is 750 ms past the
    // start.
    std::chrono::steady_clock::time_point now() override { return start_ + elapsed_; }
    void sleep_for(std::chrono::milliseconds duration) override {
        sleeps.push_back(duration);
        elapsed_ += duration;
    }

private:
    std::chrono::steady_clock::time_point start_{};
    std::chrono::milliseconds elapsed_{0};
};

// Files kept in memory by path; launches and relaunches recorded.
class FakeInstallSystem : public InstallSystem {
public:
    bool windows = false;
    std::optional<std::filesystem::path> app_image;
    std::filesystem::path temp = "/tmp";
    std::map<std::filesystem::path, std::vector<uint8_t>> files;
    std::vector<std::pair<std::filesystem::path, std::vector<std::string>>> launched;
    std::vector<std::filesystem::path> relaunched;
    bool launch_fails = false;

    bool installs_with_windows_installer() override { return windows; }
    std::optional<std::filesystem::path> running_app_image() override { return app_image; }
    std::filesystem::path temp_directory() override { return temp; }
    Status create_file(const std::filesystem::path& path, std::span<const uint8_t> bytes) override {
        // An existing path is refused and keeps its bytes, so a second create under the same name
        // fails.
        if (files.contains(path)) return make_error("Could not create " + path.string());
        files[path].assign(bytes.begin(), bytes.end());
        return {};
    }
    Status replace_file(const std::filesystem::path& target, std::span<const uint8_t> bytes) override {
        // The reverse of create_file: the target must already be there.
        if (!files.contains(target)) return make_error("Could not read " + target.string());
        files[target].assign(bytes.begin(), bytes.end());
        return {};
    }
    void remove_file(const std::filesystem::path& path) override { files.erase(path); }
    Status launch_detached(const std::filesystem::path& program, const std::vector<std::string>& args) override {
        // The same switch fails relaunch_after_exit as well, and a failed start is not recorded.
        if (launch_fails) return make_error("could not start " + program.string());
        launched.emplace_back(program, args);
        return {};
    }
    Status relaunch_after_exit(const std::filesystem::path& program) override {
        if (launch_fails) return make_error("could not start " + program.string());
        relaunched.push_back(program);
        return {};
    }
};

class FakeAppControl : public AppControl {
public:
    std::vector<int> exit_codes;
    void open_main_window() override {}
    // Returns to the caller, so the code after an exit call still runs in a test, and a second
    // call adds a second entry.
    void exit(int code) override { exit_codes.push_back(code); }
};

}  // namespace tavrel::testing

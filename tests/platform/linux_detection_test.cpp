// The Linux backends against real processes and real X11 windows (run under
// Xvfb with openbox by run-under-xvfb.sh).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "proc_process_source.h"
#include "processes/match.h"
#include "processes/process_list.h"
#include "user_window_processes.h"
#include "x11_window_system.h"

namespace tavrel {
namespace {

// A running test-window program; stopped by its PID when destroyed.
class TestWindowProcess {
public:
    TestWindowProcess(const std::string& argv0, const std::vector<std::string>& specs) {
        int to_child[2], from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(to_child[0], 0);
            dup2(from_child[1], 1);
            close(to_child[1]);
            close(from_child[0]);
            std::vector<char*> args{const_cast<char*>(argv0.c_str())};
            for (const auto& spec : specs) args.push_back(const_cast<char*>(spec.c_str()));
            args.push_back(nullptr);
            execv(TEST_WINDOW_PROGRAM, args.data());
            _exit(127);
        }
        close(to_child[0]);
        close(from_child[1]);
        stdin_ = to_child[1];
        FILE* out = fdopen(from_child[0], "r");
        char line[64];
        while (fgets(line, sizeof line, out) && std::string(line) != "ready\n") windows_.push_back(std::stoull(line));
        fclose(out);
        if (windows_.size() != specs.size()) throw std::runtime_error("test window program failed");
    }
    ~TestWindowProcess() {
        close(stdin_);
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    uint32_t pid() const { return static_cast<uint32_t>(pid_); }
    WindowHandle window(size_t index) const { return windows_.at(index); }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    std::vector<WindowHandle> windows_;
};

std::vector<WindowInfo> windows_of(const std::vector<WindowInfo>& windows, uint32_t pid) {
    std::vector<WindowInfo> out;
    for (const auto& window : windows)
        if (window.process_id == pid) out.push_back(window);
    return out;
}

const WindowInfo* find_window(const std::vector<WindowInfo>& windows, WindowHandle handle) {
    for (const auto& window : windows)
        if (window.handle == handle) return &window;
    return nullptr;
}

class LinuxDetectionTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        system_ = X11WindowSystem::create().value().release();
        // Started the way Wine starts a game: argv[0] is the Windows path.
        game_ = new TestWindowProcess("C:\\Games\\Counter-Strike\\cs2.exe",
                                      {"Had\u00e8s II|800|600", "Small|100|299", "Threshold|100|300",
                                       "Tool|400|400|utility", "Owned|400|400|transient", "Dock|400|400|dock",
                                       "Caf\u00e9 Legacy|400|300|legacy", "Minimised|400|400|iconic"});
        native_ = new TestWindowProcess(TEST_WINDOW_PROGRAM, {"No pid|500|500|nopid", "Native Game|640|480"});
        wait_for_window_manager();
    }
    static void TearDownTestSuite() {
        delete game_;
        delete native_;
        delete system_;
    }

    // The window manager lists new windows asynchronously.
    static void wait_for_window_manager() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            const auto windows = system_->list_game_windows();
            if (find_window(windows, game_->window(6)) && find_window(windows, native_->window(0)) &&
                find_window(windows, native_->window(1)))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    static X11WindowSystem* system_;
    static TestWindowProcess* game_;
    static TestWindowProcess* native_;
};

X11WindowSystem* LinuxDetectionTest::system_ = nullptr;
TestWindowProcess* LinuxDetectionTest::game_ = nullptr;
TestWindowProcess* LinuxDetectionTest::native_ = nullptr;

TEST_F(LinuxDetectionTest, ProcessNamesAreWhatAPlayerRecognises) {
    auto source = ProcProcessSource::create().value();
    ASSERT_TRUE(source->refresh().ok());
    std::map<uint32_t, std::string> names;
    for (const auto& process : source->processes()) names[process.pid] = process.executable;
    EXPECT_EQ(names[game_->pid()], "cs2.exe");
    EXPECT_EQ(names[native_->pid()], "tavrel-x11-test-window");  // not the 15-character kernel name
    EXPECT_EQ(names[static_cast<uint32_t>(getpid())], "tavrel_platform_tests");
}

TEST(ProcProcessSourceTest, ANameFollowsAnExecOfTheSameProcess) {
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    if (child == 0) {
        char byte;
        if (read(go[0], &byte, 1) == 1) execl("/bin/sleep", "sleep", "30", nullptr);
        _exit(1);
    }
    close(go[0]);
    const auto name_of_child = [&](ProcessSource& source) {
        EXPECT_TRUE(source.refresh().ok());
        for (const auto& process : source.processes())
            if (process.pid == static_cast<uint32_t>(child)) return process.executable;
        return std::string();
    };
    auto source = ProcProcessSource::create().value();
    EXPECT_EQ(name_of_child(*source), "tavrel_platform_tests");
    ASSERT_EQ(write(go[1], "x", 1), 1);
    const std::string exe_link = "/proc/" + std::to_string(child) + "/exe";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char target[4096] = {};
    while (std::chrono::steady_clock::now() < deadline) {
        const ssize_t length = readlink(exe_link.c_str(), target, sizeof target - 1);
        if (length > 0 && std::string(target, static_cast<size_t>(length)).ends_with("/sleep")) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(name_of_child(*source), "sleep");
    close(go[1]);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
}

struct NameCase {
    std::string cmdline;
    std::string exe;
    std::string comm;
    std::string expected;
};

TEST(ExecutableNameTest, WindowsNamesFromTheCommandLine) {
    using namespace std::string_literals;
    const std::vector<NameCase> cases{
        {"C:\\Games\\cs2.exe\0-novid\0"s, "/usr/bin/wine64-preloader", "cs2.exe", "cs2.exe"},
        {"Z:\\home\\p\\Game Dir\\Game.EXE\0"s, "", "", "Game.EXE"},
        {"/usr/bin/wine64\0--debug\0C:\\x\\eldenring.exe\0"s, "/usr/bin/wine64", "wine64", "eldenring.exe"},
        {"/usr/bin/wine64\0"s, "/usr/bin/wine64", "wine64", "wine64"},
        {"./hollow_knight.x86_64\0"s, "/opt/hk/hollow_knight.x86_64", "hollow_knight.x", "hollow_knight.x86_64"},
        {"bash\0-c\0run game.exe\0"s, "/usr/bin/bash", "bash", "bash"},
        {"/tmp/game\0"s, "/tmp/game (deleted)", "game", "game"},
        {"python3\0"s, "", "python3", "python3"},
        {""s, "", "kworker/0:1\n", "kworker/0:1"},
        {"C:\\bad\xff.exe\0"s, "", "", "bad\ufffd.exe"},
    };
    for (const auto& c : cases) EXPECT_EQ(executable_name_from(c.cmdline, c.exe, c.comm), c.expected) << c.cmdline;
}

TEST_F(LinuxDetectionTest, OnlyQualifyingWindowsAreListed) {
    const auto windows = system_->list_game_windows();
    const auto game_windows = windows_of(windows, game_->pid());
    std::vector<std::string> titles;
    for (const auto& window : game_windows) titles.push_back(window.title);
    std::sort(titles.begin(), titles.end());
    // Small (29900), the utility, owned, dock and minimised windows are left out.
    EXPECT_EQ(titles, (std::vector<std::string>{"Caf\u00e9 Legacy", "Had\u00e8s II", "Threshold"}));

    const WindowInfo* large = find_window(windows, game_->window(0));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->area, 800 * 600);
    EXPECT_EQ(find_window(windows, game_->window(2))->area, 30000);

    const WindowInfo* no_pid = find_window(windows, native_->window(0));
    ASSERT_NE(no_pid, nullptr);
    EXPECT_EQ(no_pid->process_id, 0u);
}

TEST_F(LinuxDetectionTest, RunningGamesFromTheRealSystem) {
    auto source = ProcProcessSource::create().value();
    const auto snapshot = take_process_snapshot(*source);
    const std::vector<GameBinding> bindings{{"u1", "Counter-Strike 2", {"CS2.exe"}, true}};
    const std::vector<TwitchEntry> twitch{{"t1", "Had\u00e8s II"}, {"t2", "Native Game"}};
    const auto running = match_running_games(snapshot, system_->list_game_windows(), bindings, {}, twitch,
                                             static_cast<uint32_t>(getpid()));
    ASSERT_EQ(running.size(), 3u);
    EXPECT_EQ(running[0].key, "u1");
    EXPECT_EQ(running[0].window, game_->window(0));  // the process's largest qualifying window
    // Directory matches follow the stacking order: the later program's window is on top.
    EXPECT_EQ(running[1].key, "twitch:t2");
    EXPECT_EQ(running[1].window, native_->window(1));
    EXPECT_EQ(running[2].key, "twitch:t1");
    EXPECT_EQ(running[2].window, game_->window(0));
}

TEST_F(LinuxDetectionTest, WindowQueries) {
    const WindowHandle game_window = game_->window(0);
    EXPECT_TRUE(system_->is_window(game_window));
    EXPECT_FALSE(system_->is_window(0));
    EXPECT_FALSE(system_->is_window(0x3fffffff));
    EXPECT_EQ(system_->window_process_id(game_window), game_->pid());
    EXPECT_EQ(system_->window_process_id(native_->window(0)), std::nullopt);
    EXPECT_FALSE(system_->is_minimised(game_window));
    EXPECT_TRUE(system_->is_minimised(game_->window(7)));
    const auto area = system_->client_area_on_screen(game_window);
    ASSERT_TRUE(area.has_value());
    EXPECT_EQ(area->width, 800);
    EXPECT_EQ(area->height, 600);
    EXPECT_FALSE(system_->exclusive_fullscreen());

    ASSERT_EQ(std::system(("xdotool windowactivate " + std::to_string(game_window)).c_str()), 0);
    // The window manager handles the activation request asynchronously.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (system_->foreground_window() != game_window && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(system_->foreground_window(), game_window);

    // The window manager raises the window it activates, but keeps a dock
    // above every normal window.
    const WindowHandle dock = game_->window(5);
    EXPECT_EQ(system_->top_window(), dock);

    // The follow tick's questions asked together give the same answers.
    const FollowFacts facts = system_->follow_facts(game_window);
    EXPECT_TRUE(facts.exists);
    EXPECT_EQ(facts.foreground, game_window);
    EXPECT_FALSE(facts.minimised);
    EXPECT_EQ(facts.client_area, area);
    EXPECT_EQ(facts.top, dock);
    EXPECT_TRUE(system_->follow_facts(game_->window(7)).minimised);
    for (const WindowHandle missing : {WindowHandle{0}, WindowHandle{0x3fffffff}}) {
        const FollowFacts gone = system_->follow_facts(missing);
        EXPECT_FALSE(gone.exists);
        EXPECT_EQ(gone.client_area, std::nullopt);
        EXPECT_EQ(gone.top, dock) << "the stacking order is told without a game window";
    }
    EXPECT_EQ(system_->client_area_on_screen(game_window), area) << "no answer of the gone window left queued";
}

TEST_F(LinuxDetectionTest, ConnectionsAreUsableFromSeveralThreads) {
    std::vector<std::thread> threads;
    std::vector<size_t> counts(4);
    for (size_t i = 0; i < counts.size(); ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round) counts[i] = system_->list_game_windows().size();
        });
    for (auto& thread : threads) thread.join();
    for (const size_t count : counts) EXPECT_EQ(count, counts[0]);
}

TEST_F(LinuxDetectionTest, PickerListsTheUsersWindowOwners) {
    const auto extra = current_user_window_processes(*system_);
    EXPECT_TRUE(extra.contains(game_->pid()));
    EXPECT_TRUE(extra.contains(native_->pid()));
    auto source = ProcProcessSource::create().value();
    ASSERT_TRUE(source->refresh().ok());
    const auto names = list_process_names(source->processes(), extra);
    EXPECT_NE(std::find(names.begin(), names.end(), "cs2.exe"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "tavrel-x11-test-window"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "tavrel_platform_tests"), names.end());
}

}  // namespace
}  // namespace tavrel

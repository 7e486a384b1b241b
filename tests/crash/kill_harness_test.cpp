// Kills a writer process with SIGKILL at random points while it writes, then
// opens what it left: the file is intact, every write the writer reported
// before it died is there, and no record is half-written. The writers are
// small programs over the real store and window-state code; they report each
// finished write on a pipe. TAVREL_KILLS sets the number of kills per test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "crash/crash_writes.h"
#include "fakes/sqlite_peer.h"
#include "fakes/temp_dir.h"
#include "store/host_store.h"
#include "windows/window_memory.h"

namespace {

using namespace tavrel;
using namespace tavrel::crash;

int kill_count() {
    const char* text = std::getenv("TAVREL_KILLS");
    return text ? std::atoi(text) : 40;
}

std::string writer_path(const char* variable) {
    const char* path = std::getenv(variable);
    if (!path) throw std::runtime_error(std::string(variable) + " is not set");
    return path;
}

// Starts `program file first`, waits until it has reported `acks_before_kill`
// writes, kills it with SIGKILL and reads what it reported up to its death.
// Returns every reported sequence number.
std::vector<uint64_t> run_and_kill(const std::string& program, const std::string& file, uint64_t first,
                                   int acks_before_kill) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
    const std::string first_text = std::to_string(first);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipe_fds[1], STDOUT_FILENO);
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        ::execl(program.c_str(), program.c_str(), file.c_str(), first_text.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    std::vector<uint64_t> acked;
    std::string pending;
    bool killed = false;
    const auto kill_now = [&] {
        ::kill(pid, SIGKILL);
        killed = true;
    };
    if (acks_before_kill == 0) kill_now();
    std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t count = ::read(pipe_fds[0], buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        pending.append(buffer.data(), static_cast<size_t>(count));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            acked.push_back(std::stoull(pending.substr(0, end)));
            if (!killed && static_cast<int>(acked.size()) >= acks_before_kill) kill_now();
        }
    }
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended on its own: " << status;
    return acked;
}

uint64_t number_in(const std::string& text, const std::string& prefix = "", const std::string& suffix = "") {
    EXPECT_TRUE(text.starts_with(prefix) && text.ends_with(suffix)) << text;
    return std::stoull(text.substr(prefix.size(), text.size() - prefix.size() - suffix.size()));
}

// Checks the store after a kill against the last reported write of each kind.
void check_store(const std::filesystem::path& dir, const std::array<std::optional<uint64_t>, WRITE_KINDS>& last) {
    if (!std::filesystem::exists(dir / "tavrel.db")) {
        // Killed before the first run made the file: nothing may be reported.
        for (const auto& seq : last) EXPECT_FALSE(seq) << "a reported write without a store file";
        return;
    }
    {
        fakes::SqlitePeer peer(dir / "tavrel.db");
        const auto check = peer.column("pragma integrity_check");
        ASSERT_EQ(check.size(), 1u);
        ASSERT_EQ(check[0], "ok");
    }
    auto opened = HostStore::open(dir);
    ASSERT_TRUE(opened.ok()) << opened.error();
    HostStore& store = **opened;

    if (last[0]) {
        const Settings settings = store.load_settings();
        const uint64_t seq = number_in(settings.lock_hotkey);
        EXPECT_GE(seq, *last[0]);
        EXPECT_EQ(settings.auto_show, seq % 2 == 0) << "half-written settings " << seq;
    }
    const auto games = store.list_game_bindings();
    ASSERT_TRUE(games.ok()) << games.error();
    if (last[4]) {
        ASSERT_EQ(games->size(), static_cast<size_t>(GAME_COUNT));
        const std::string& first_name = games->front().name;
        const uint64_t seq = number_in(first_name.substr(0, first_name.find(" #")), "gen ");
        EXPECT_GE(seq, *last[4]);
        for (int i = 0; i < GAME_COUNT; ++i) EXPECT_EQ((*games)[i].name, game_name(seq, i)) << "half-written game list";
    }
    if (last[1]) {
        ASSERT_FALSE(games->empty());
        EXPECT_GE(number_in(games->front().processes.at(0), "p", ".exe"), *last[1]);
    }
    const auto overlay = store.load_overlay_state("kill");
    ASSERT_TRUE(overlay.ok()) << overlay.error();
    if (last[2]) {
        ASSERT_TRUE(overlay->has_value());
        ASSERT_TRUE((*overlay)->x && (*overlay)->y);
        EXPECT_GE(static_cast<uint64_t>(*(*overlay)->x), *last[2]);
        EXPECT_EQ(*(*overlay)->x, -*(*overlay)->y) << "half-written geometry";
    }
    if (last[3]) {
        ASSERT_TRUE(overlay->has_value() && (*overlay)->folder_id && (*overlay)->note_id);
        const uint64_t seq = number_in(*(*overlay)->folder_id, "f");
        EXPECT_GE(seq, *last[3]);
        EXPECT_EQ(*(*overlay)->note_id, "n" + std::to_string(seq)) << "half-written selection";
    }
    if (last[5]) {
        const auto a = store.read_setting("kill.a"), b = store.read_setting("kill.b");
        ASSERT_TRUE(a.ok() && b.ok() && *a && *b);
        EXPECT_GE(number_in(**a), *last[5]);
        EXPECT_EQ(**a, **b) << "half of a two-key write";
    }
}

TEST(KillHarness, StoreWritesSurviveSigkill) {
    const std::string writer = writer_path("TAVREL_STORE_WRITER");
    fakes::TempDir dir;
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> acks(0, 3 * static_cast<int>(WRITE_KINDS));
    std::array<std::optional<uint64_t>, WRITE_KINDS> last{};
    // Every run starts on a game-list write until one has landed: a binding
    // reported before any game list has no game to show it on.
    uint64_t next = 4;
    const int kills = kill_count();
    for (int kill = 0; kill < kills; ++kill) {
        for (const uint64_t seq : run_and_kill(writer, dir.path().string(), next, acks(random))) {
            last[seq % WRITE_KINDS] = seq;
            next = seq + 1;
        }
        // A write in flight at the kill may have landed: start past it.
        next += WRITE_KINDS;
        check_store(dir.path(), last);
        if (::testing::Test::HasFailure()) FAIL() << "after kill " << kill + 1 << " of " << kills << ", seed " << seed;
    }
    std::cout << kills << " kills: 0 corrupt files, 0 lost writes\n";
}

TEST(KillHarness, WindowStateSurvivesSigkill) {
    const std::string writer = writer_path("TAVREL_WINDOW_STATE_WRITER");
    fakes::TempDir dir;
    const std::filesystem::path file = dir.path() / "window-state.json";
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> acks(0, 20);
    std::optional<uint64_t> last;
    uint64_t next = 1;
    const int kills = kill_count();
    for (int kill = 0; kill < kills; ++kill) {
        for (const uint64_t seq : run_and_kill(writer, file.string(), next, acks(random))) last = seq, next = seq + 1;
        next += 1;
        if (!last) continue;
        QFile read(QString::fromStdString(file.string()));
        ASSERT_TRUE(read.open(QIODevice::ReadOnly)) << "after kill " << kill + 1;
        const auto state = shell::remembered_window_from_json(read.readAll());
        ASSERT_TRUE(state.has_value()) << "half-written window state after kill " << kill + 1;
        const int seq = state->normal_geometry.x();
        EXPECT_GE(static_cast<uint64_t>(seq), *last);
        EXPECT_EQ(state->normal_geometry, QRect(seq, seq, 800, 600));
        EXPECT_EQ(state->maximized, seq % 2 == 0) << "half-written window state";
        if (::testing::Test::HasFailure()) FAIL() << "after kill " << kill + 1 << " of " << kills;
    }
    std::cout << kills << " kills: 0 unreadable files, 0 lost writes\n";
}

}  // namespace

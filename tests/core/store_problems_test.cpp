// What stops the store from opening is told apart (the player gets a
// different message for each), and a damaged file can be set aside whole.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "fakes/sqlite_peer.h"
#include "fakes/temp_dir.h"
#include "store/host_store.h"

namespace tavrel {
namespace {

std::string read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const std::filesystem::path& file, const std::string& bytes, std::streamoff at = 0) {
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    if (!out) out.open(file, std::ios::binary | std::ios::out);
    out.seekp(at);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class StoreProblemTest : public ::testing::Test {
protected:
    std::filesystem::path data() const { return dir.path() / "data"; }
    std::filesystem::path db_file() const { return data() / "tavrel.db"; }
    fakes::TempDir dir;
};

TEST_F(StoreProblemTest, AFileThatIsNoDatabaseIsDamaged) {
    std::filesystem::create_directories(data());
    write_bytes(db_file(), std::string(8192, 'x'));
    const StoreOpening opening = HostStore::open_diagnosed(data());
    EXPECT_EQ(opening.store, nullptr);
    EXPECT_EQ(opening.problem, StoreProblem::corrupt) << opening.detail;
}

TEST_F(StoreProblemTest, ADamagedPageInsideAReadableFileIsDamaged) {
    {
        auto store = HostStore::open(data());
        ASSERT_TRUE(store.ok()) << store.error();
        for (int i = 0; i < 200; ++i) {
            ASSERT_TRUE((*store)->write_setting("key" + std::to_string(i), std::string(100, 'v')).ok());
        }
    }
    const auto size = std::filesystem::file_size(db_file());
    ASSERT_GT(size, 4 * 4096u);
    // The schema page stays whole; a page of rows further in is overwritten.
    write_bytes(db_file(), std::string(4096, '\x5a'), 2 * 4096);
    const StoreOpening opening = HostStore::open_diagnosed(data());
    EXPECT_EQ(opening.store, nullptr);
    EXPECT_EQ(opening.problem, StoreProblem::corrupt) << opening.detail;
}

TEST_F(StoreProblemTest, AFileHeldExclusivelyByAnotherProgramIsLocked) {
    ASSERT_TRUE(HostStore::open(data()).ok());
    fakes::SqlitePeer other(db_file());
    other.exec("pragma locking_mode = exclusive; begin exclusive;");
    const StoreOpening opening = HostStore::open_diagnosed(data());
    EXPECT_EQ(opening.store, nullptr);
    EXPECT_EQ(opening.problem, StoreProblem::locked) << opening.detail;
}

TEST_F(StoreProblemTest, ASoundStoreOpensWithoutAProblem) {
    const StoreOpening opening = HostStore::open_diagnosed(data());
    EXPECT_NE(opening.store, nullptr);
    EXPECT_EQ(opening.problem, StoreProblem::none);
}

TEST_F(StoreProblemTest, SettingAsideKeepsTheDamagedFileAndItsJournalsUnderTheDatedName) {
    std::filesystem::create_directories(data());
    write_bytes(db_file(), "damaged bytes");
    write_bytes(data() / "tavrel.db-wal", "journal bytes");
    const auto aside = set_aside_store(data(), "2026-12-14-221500");
    ASSERT_TRUE(aside.ok()) << aside.error();
    EXPECT_EQ(*aside, data() / "tavrel.db.damaged-2026-12-14-221500");
    EXPECT_EQ(read_bytes(*aside), "damaged bytes");
    EXPECT_EQ(read_bytes(data() / "tavrel.db.damaged-2026-12-14-221500-wal"), "journal bytes");
    EXPECT_FALSE(std::filesystem::exists(db_file()));
    EXPECT_FALSE(std::filesystem::exists(data() / "tavrel.db-wal"));
    // The fresh store starts empty beside the kept file.
    const StoreOpening opening = HostStore::open_diagnosed(data());
    ASSERT_NE(opening.store, nullptr) << opening.detail;
    EXPECT_EQ(opening.store->read_setting("anything").value(), std::nullopt);
}

}  // namespace
}  // namespace tavrel

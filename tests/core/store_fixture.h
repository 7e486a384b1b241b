#pragma once
// A real store file in a fresh temporary directory, plus a second connection
// to the same file for looking behind the store's back.
#include <gtest/gtest.h>

#include <memory>

#include "fakes/sqlite_peer.h"
#include "fakes/temp_dir.h"
#include "store/host_store.h"

namespace tavrel::fakes {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = HostStore::open(dir.path() / "data");
        ASSERT_TRUE(opened.ok()) << opened.error();
        store = std::move(opened).value();
        peer = std::make_unique<SqlitePeer>(db_file());
    }

    std::filesystem::path db_file() const { return dir.path() / "data" / "tavrel.db"; }

    TempDir dir;
    std::unique_ptr<HostStore> store;
    std::unique_ptr<SqlitePeer> peer;
};

}  // namespace tavrel::fakes

/*
 * Checks the SQLite-backed HostStore by calling it through store while peer, a second connection
 * to the same database, shows what really reached the file. The settings travel as one JSON text
 * in the settings table under the key 'settings', and load_settings either accepts that text or
 * returns DEFAULT_SETTINGS whole. The same table holds free keys such as 'catalog' and 'pin',
 * which are written, read and deleted one at a time. The last tests add a competing write lock and
 * a refusing trigger to fix what a caller sees when the database says no.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "store_fixture.h"

namespace tavrel {
namespace {

using fakes::SqlitePeer;
using fakes::StoreTest;
using fakes::TempDir;

using StoreOpenTest = StoreTest;

// The list is exact, so adding a table to the schema means changing this test. An autoincrement
// column would break it too, because SQLite then lists its own sqlite_sequence table.
TEST_F(StoreOpenTest, CreatesTheDirectoryAndExactlyFourTablesInWalMode) {
    auto tables = peer->column("select name from sqlite_master where type = 'table' order by name");
    // Stops the test here on a wrong count, since the lines below index up to tables[3].
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_EQ(tables[0], "bindings");
    EXPECT_EQ(tables[1], "games");
    EXPECT_EQ(tables[2], "overlay_state");
    EXPECT_EQ(tables[3], "settings");
    // The indexes SQLite builds itself for primary keys and unique constraints have a null sql
    // column, so this counts just those made with create index.
    EXPECT_EQ(peer->value("select count(*) from sqlite_master where type = 'index' and sql is not null"), "0");
    // WAL mode is recorded in the database file, which is why a different connection can observe
    // it.
    EXPECT_EQ(peer->value("pragma journal_mode"), "wal");
}

TEST_F(StoreOpenTest, ReopeningAnExistingFileKeepsItsRows) {
    ASSERT_TRUE(store->write_setting("catalog", "[]").ok());
    // Destroys the first store before the second open, so the row can only come back from the
    // file.
    store.reset();
    auto reopened = HostStore::open(dir.path() / "data");
    ASSERT_TRUE(reopened.ok()) << reopened.error();
    EXPECT_EQ((*reopened)->read_setting("catalog").value(), "[]");
}

TEST(StoreOpenFailureTest, AFileInPlaceOfTheDirectoryIsAnError) {
    TempDir dir;
    // The temporary stream closes at the end of the statement, leaving an ordinary file where the
    // path below needs a directory.
    std::ofstream(dir.path() / "blocker") << "x";
    auto opened = HostStore::open(dir.path() / "blocker" / "data");
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.error().find("blocker"), std::string::npos) << opened.error();
}

using SettingsTest = StoreTest;

// Looking at the row count through peer shows that falling back to the defaults has no side
// effect: the row stays absent until something is saved.
TEST_F(SettingsTest, AFreshProfileReadsTheDefaultsAndWritesNothing) {
    EXPECT_EQ(store->load_settings(), DEFAULT_SETTINGS);
    EXPECT_EQ(peer->value("select count(*) from settings"), "0");
}

// The exact comparison fixes the member order, the lack of spaces, and that an unassigned
// hands-free action is written as an empty string, not left out.
TEST_F(SettingsTest, SavedSettingsReadBackByteForByteInCompactForm) {
    ASSERT_TRUE(store->save_settings(DEFAULT_SETTINGS).ok());
    EXPECT_EQ(peer->value("select value from settings where key = 'settings'"),
              R"({"toggleHotkey":"Alt+N","lockHotkey":"Alt+L","autoShow":false,"handsFree":{"scrollDown":"",)"
              R"("scrollUp":"","tickNext":"","untickLast":"","counterUp":"","counterDown":"","nextNote":"",)"
              R"("previousNote":""}})");
    // The spaces around the plus signs are deliberate input: the hotkey text must come back as it
    // was given, not in a normalised spelling.
    Settings changed{"Ctrl + Shift + K", "F8", true, {}};
    changed.hands_free[HandsFreeAction::tick_next] = "Ctrl+Alt+T";
    changed.hands_free[HandsFreeAction::previous_note] = "F9";
    ASSERT_TRUE(store->save_settings(changed).ok());
    EXPECT_EQ(store->load_settings(), changed);
    // The second save replaced the first row; two saves still leave one.
    EXPECT_EQ(peer->value("select count(*) from settings"), "1");
}

// One stored text and the settings it must load as. The name becomes part of the test's name, so
// it has to be unique and made of letters, digits or underscores.
struct StoredSettingsCase {
    const char* name;
    const char* stored;
    Settings expected;
};

// GoogleTest finds this overload by argument lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const StoredSettingsCase& c, std::ostream* os) { *os << c.name; }

// StoreTest is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class StoredSettingsTest : public StoreTest, public ::testing::WithParamInterface<StoredSettingsCase> {};

TEST_P(StoredSettingsTest, ReadsStrictlyOrFallsBackToTheDefaultsWhole) {
    // Goes round save_settings so that texts it would not produce can be stored. The text is
    // pasted between single quotes, so a case must not contain one.
    peer->exec(std::string("insert into settings (key, value) values ('settings', '") + GetParam().stored + "')");
    EXPECT_EQ(store->load_settings(), GetParam().expected);
    EXPECT_EQ(peer->value("select value from settings where key = 'settings'"), GetParam().stored)
        << "reading must not write back";
}

// Differs from the defaults in toggle, lock and autoShow, so a fallback can't be mistaken for a
// successful read.
const Settings STORED{"Ctrl+K", "F8", true, {}};

// Two actions assigned and the others left empty, which is what a partial handsFree object must
// load as.
Settings stored_with_hands_free() {
    Settings settings = STORED;
    settings.hands_free[HandsFreeAction::tick_next] = "Ctrl+T";
    settings.hands_free[HandsFreeAction::counter_up] = "Ctrl+Up";
    return settings;
}

// Duplicates matter just for known members at their own level: "theme" may appear twice and
// "toggleHotkey" may also sit inside "x", but a repeated "autoShow" is refused even with the same
// value. One bad member discards the good ones too, so without autoShow the toggle reads as Alt+N
// and not the stored Ctrl+K.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredSettingsTest,
    ::testing::Values(
        // Rows stored before the hands-free hotkeys existed read with none assigned.
        StoredSettingsCase{"Complete", R"({"toggleHotkey":"Ctrl+K","lockHotkey":"F8","autoShow":true})", STORED},
        StoredSettingsCase{"OtherOrderAndSpaces",
                           R"( { "autoShow" : true, "lockHotkey":"F8", "toggleHotkey":"Ctrl+K" } )", STORED},
        StoredSettingsCase{"ExtraMembersSkipped",
                           R"({"theme":1,"toggleHotkey":"Ctrl+K","lockHotkey":"F8","autoShow":true,"theme":[2]})",
                           STORED},
        StoredSettingsCase{"NestedKeysAreNotDuplicates",
                           R"({"x":{"toggleHotkey":0},"toggleHotkey":"Ctrl+K","lockHotkey":"F8","autoShow":true})",
                           STORED},
        StoredSettingsCase{"MissingAutoShow", R"({"toggleHotkey":"Ctrl+K","lockHotkey":"F8"})", DEFAULT_SETTINGS},
        StoredSettingsCase{"MissingToggle", R"({"lockHotkey":"F8","autoShow":true})", DEFAULT_SETTINGS},
        StoredSettingsCase{"WrongTypeAutoShow", R"({"toggleHotkey":"Ctrl+K","lockHotkey":"F8","autoShow":"yes"})",
                           DEFAULT_SETTINGS},
        StoredSettingsCase{"NullHotkey", R"({"toggleHotkey":null,"lockHotkey":"F8","autoShow":true})",
                           DEFAULT_SETTINGS},
        StoredSettingsCase{"DuplicateMember",
                           R"({"toggleHotkey":"Alt+X","toggleHotkey":"Ctrl+K","lockHotkey":"F8","autoShow":true})",
                           DEFAULT_SETTINGS},
        StoredSettingsCase{"DuplicateSameValue",
                           R"({"toggleHotkey":"Ctrl+K","lockHotkey":"F8","autoShow":true,"autoShow":true})",
                           DEFAULT_SETTINGS},
        StoredSettingsCase{"InvalidJson", R"({"toggleHotkey":"Ctrl+K","lockHotkey":"F8","autoShow":true)",
                           DEFAULT_SETTINGS},
        StoredSettingsCase{"TrailingGarbage", R"({"toggleHotkey":"Ctrl+K","lockHotkey":"F8","autoShow":true} x)",
                           DEFAULT_SETTINGS},
        StoredSettingsCase{"Array", R"(["Ctrl+K","F8",true])", DEFAULT_SETTINGS},
        StoredSettingsCase{"Empty", "", DEFAULT_SETTINGS},
        StoredSettingsCase{"HandsFreeMembersMayBeMissingOrNull",
                           R"({"toggleHotkey":"Ctrl+K","lockHotkey":"F8","autoShow":true,)"
                           R"("handsFree":{"tickNext":"Ctrl+T","counterUp":"Ctrl+Up","scrollUp":null,"later":1}})",
                           stored_with_hands_free()},
        StoredSettingsCase{"HandsFreeWrongMemberType",
                           R"({"toggleHotkey":"Ctrl+K","lockHotkey":"F8","autoShow":true,"handsFree":{"tickNext":5}})",
                           DEFAULT_SETTINGS},
        StoredSettingsCase{"HandsFreeNotAnObject",
                           R"({"toggleHotkey":"Ctrl+K","lockHotkey":"F8","autoShow":true,"handsFree":"Ctrl+T"})",
                           DEFAULT_SETTINGS},
        StoredSettingsCase{"HandsFreeRepeated",
                           R"({"toggleHotkey":"Ctrl+K","lockHotkey":"F8","autoShow":true,)"
                           R"("handsFree":{},"handsFree":{}})",
                           DEFAULT_SETTINGS}),
    [](const auto& info) { return std::string(info.param.name); });

using SettingKeysTest = StoreTest;

TEST_F(SettingKeysTest, WriteReadAndDeleteAKey) {
    // An absent key is a successful read holding nullopt, which keeps it apart from a failed read.
    EXPECT_EQ(store->read_setting("pin").value(), std::nullopt);
    ASSERT_TRUE(store->write_setting("pin", R"({"gameId":"g"})").ok());
    // Writing an existing key replaces its value instead of failing on the duplicate.
    ASSERT_TRUE(store->write_setting("pin", R"({"gameId":"h"})").ok());
    EXPECT_EQ(store->read_setting("pin").value(), R"({"gameId":"h"})");
    ASSERT_TRUE(store->delete_setting("pin").ok());
    EXPECT_EQ(store->read_setting("pin").value(), std::nullopt);
    EXPECT_TRUE(store->delete_setting("pin").ok()) << "deleting a missing key is not an error";
}

TEST_F(SettingKeysTest, KeysAndValuesAreBoundNotSpliced) {
    // Pasted into the insert, this text would end the string literal and run the drop. As a bound
    // parameter it is plain data, both as key and as value.
    const std::string hostile = "x'); drop table games; --";
    ASSERT_TRUE(store->write_setting(hostile, hostile).ok());
    EXPECT_EQ(store->read_setting(hostile).value(), hostile);
    EXPECT_EQ(peer->value("select count(*) from sqlite_master where name = 'games'"), "1");
}

TEST_F(SettingKeysTest, WaitsForAnotherConnectionsWriteLock) {
    SqlitePeer holder(db_file());
    // An immediate transaction takes the write lock at once, before its first write.
    holder.exec("begin immediate");
    holder.exec("insert into settings (key, value) values ('twitch', '[]')");
    // Released well inside the 5000 ms busy timeout: the write must wait, not fail.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // From the thread's start until the join just this thread uses holder, so the connection
        // is not shared at any one moment.
        holder.exec("commit");
    });
    const auto written = store->write_setting("catalog", "[]");
    // Joins before any check, because the thread refers to the local holder and a joinable
    // std::thread ends the program when destroyed.
    release.join();
    EXPECT_TRUE(written.ok()) << written.error();
    // The holder's row is there as well, so both writes landed.
    EXPECT_EQ(store->read_setting("twitch").value(), "[]");
}

TEST_F(SettingKeysTest, GivesUpOnALockHeldPastTheBusyTimeout) {
    SqlitePeer holder(db_file());
    holder.exec("begin immediate");
    // Held for the whole write: after its busy timeout the store reports the
    // lock instead of waiting for ever, and works again once it is released.
    const auto written = store->write_setting("catalog", "[]");
    // Comes before the assertions so the lock is already free for the retry at the end, and the
    // holder's transaction leaves nothing behind.
    holder.exec("rollback");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), "database is locked");
    EXPECT_TRUE(store->write_setting("catalog", "[]").ok());
}

TEST_F(SettingKeysTest, DatabaseFailuresCarrySqlitesMessage) {
    // The trigger aborts inserts into settings with its own text, which gives a database error
    // with a known message.
    peer->exec("create trigger refuse before insert on settings begin select raise(abort, 'disk says no'); end");
    const auto written = store->write_setting("catalog", "[]");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), "disk says no");
    // The trigger does not touch reads, and the refused insert left no row, so loading still gives
    // the defaults.
    EXPECT_EQ(store->load_settings(), DEFAULT_SETTINGS);
}

}  // namespace
}  // namespace tavrel

// Links planted where the settings store and its log go: the store is made as a plain file in the
// data folder, and nothing a link points at is created or written.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/base/files.h"
#include "engine/store/user_default.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;
using twig::Files;
using twig::UserDefault;

namespace {

// A store of another program's, with one row, made by SQLite directly.
void makeOtherStore(const fs::path& p) {
    sqlite3* db = nullptr;
    // ASSERT returns from the function it stands in, so it needs a void function and ends only
    // this helper, not SetUp.
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    // The row is a marker: if the store under test can see it, a link was followed.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);"
                           "INSERT INTO settings VALUES ('theirs', 'int', 7);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed here so that SQLite has let go of the file before SetUp reads its bytes.
    sqlite3_close(db);
}

// The name becomes both the scratch directory and the test's suffix, so it must be unique and use
// only letters, digits and underscores.
struct LinkCase {
    const char* name;
    std::function<void(const fs::path& data, const fs::path& outside)> plant;
};

class StoreLinks : public ::testing::TestWithParam<LinkCase> {
protected:
    void SetUp() override {
        // The store is a single shared instance. Dropping it first makes the test's getInstance
        // build a new one after the folder has changed.
        UserDefault::destroyInstance();
        saved_ = Files::getInstance().getWritableFolder();
        fs::path root = pw_test::scratchDir("storelinks", GetParam().name);
        data_ = root / "data";
        outside_ = root / "outside";
        fs::create_directories(data_);
        fs::create_directories(outside_);
        makeOtherStore(outside_ / "other.sqlite");
        // The whole file is kept, so even a changed header byte would show.
        otherBefore_ = pw_test::readFile(outside_ / "other.sqlite");
        put(outside_ / "plain.txt", "not a log");
        Files::getInstance().setWritableFolder(data_.string());
    }
    void TearDown() override {
        UserDefault::destroyInstance();
        Files::getInstance().setWritableFolder(saved_);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk on return.
    static void put(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

    fs::path data_, outside_;
    std::string otherBefore_, saved_;
};

TEST_P(StoreLinks, TheStoreIsAPlainFileInTheDataFolderAndNothingOutsideChanges) {
    // The links must be in place before the first getInstance.
    GetParam().plant(data_, outside_);
    UserDefault& store = UserDefault::getInstance();
    EXPECT_FALSE(store.getBoolForKey("theirs")) << "another store's rows are not read";
    store.setIntegerForKey("Is_Level_Open_2", 1);
    store.flush();
    EXPECT_TRUE(store.isPersistent());
    // Dropping the instance means the last check has to read the value back from disk, not from
    // memory.
    UserDefault::destroyInstance();

    // symlink_status looks at the entry itself; plain status would follow a link and report its
    // target.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data_ / "settings.sqlite")));
    EXPECT_EQ(pw_test::readFile(outside_ / "other.sqlite"), otherBefore_);
    EXPECT_EQ(pw_test::readFile(outside_ / "plain.txt"), "not a log");
    EXPECT_FALSE(fs::exists(outside_ / "made.sqlite")) << "a dangling link's target is not made";
    // SQLite names its side files after the database path, so one appearing here would mean the
    // other store had been opened for use.
    for (const char* suffix : {"-wal", "-journal", "-shm"})
        EXPECT_FALSE(fs::exists(outside_ / (std::string("other.sqlite") + suffix))) << suffix;
    // A new launch finds what this one wrote.
    EXPECT_EQ(UserDefault::getInstance().getIntegerForKey("Is_Level_Open_2"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreLinks,
    ::testing::Values(LinkCase{"link_to_another_store",
                               [](const fs::path& d, const fs::path& o) {
                                   // The target is a valid store, so following the link would
                                   // raise no error.
                                   fs::create_symlink(o / "other.sqlite", d / "settings.sqlite");
                               }},
                      LinkCase{"dangling_link",
                               [](const fs::path& d, const fs::path& o) {
                                   // The target does not exist, so opening through the link would
                                   // create it outside.
                                   fs::create_symlink(o / "made.sqlite", d / "settings.sqlite");
                               }},
                      LinkCase{"shared_memory_linked_to_a_file",
                               [](const fs::path& d, const fs::path& o) {
                                   // Here the store's own name is free and only the shared memory
                                   // file that SQLite uses in WAL mode is taken by a link.
                                   fs::create_symlink(o / "plain.txt", d / "settings.sqlite-shm");
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

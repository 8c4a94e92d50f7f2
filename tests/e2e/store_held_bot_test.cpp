// Another program holds the settings store through a whole level: the child plays Level 1 to its
// end, the player is told once, and the level it unlocked reaches the disk once the program lets go.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "engine/store/user_default.h"
#include "tests/e2e/child_bot.h"
#include "tests/support/store_lock.h"

using pw_bot::ChildBot;
using pw_test::GameDriver;
using pw_test::OtherProgramLock;
using twig::UserDefault;

namespace {

// What the file itself says of a key, read as another program would; -1 when it cannot tell.
int onDisk(const std::string& file, const std::string& key) {
    sqlite3* db = nullptr;
    int value = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 0);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &st, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            value = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

TEST(StoreHeldBot, TheLevelUnlockedWhileTheStoreWasHeldLandsOnDiskOnceItIsFree) {
    GameDriver g;
    const std::string file = g.dataDir() + "/settings.sqlite";
    std::unique_ptr<OtherProgramLock> lock;
    g.relaunchWith([&](const std::string&) { lock = std::make_unique<OtherProgramLock>(file, false); });
    ASSERT_TRUE(lock->locked());
    ASSERT_TRUE(UserDefault::getInstance().isWaitingForFile());

    ChildBot bot(g, 1);
    ASSERT_NE(bot.content, nullptr);
    ASSERT_NO_FATAL_FAILURE(pw_bot::openLevel(g, {1, pw_bot::kScreens[0]}));
    ASSERT_EQ(bot.play(23), 23);
    EXPECT_EQ(bot.playLast(), 60) << "the popup one second after the last drop, as always";
    EXPECT_EQ(g.storeInt("Is_Level_Open_2"), 1) << "the run has it";
    EXPECT_EQ(onDisk(file, "Is_Level_Open_2"), 0) << "the file does not, while it is held";
    EXPECT_EQ(g.host().callsOf("showSaveErrorMessage").size(), 1u) << "held a whole level: said once";

    lock->release();
    // Game frames until the store has the file; the bound on real time only keeps a broken store
    // from hanging the suite.
    for (int i = 0; i < 2000 && !UserDefault::getInstance().isPersistent(); ++i) {
        g.step();
        usleep(2000);
    }
    EXPECT_EQ(onDisk(file, "Is_Level_Open_2"), 1) << "on disk while the game still runs";
    EXPECT_TRUE(pw_bot::popupShown(g));
    EXPECT_EQ(g.host().callsOf("showSaveErrorMessage").size(), 1u);
    g.relaunch();
    EXPECT_EQ(g.storeInt("Is_Level_Open_2"), 1);
}

}  // namespace

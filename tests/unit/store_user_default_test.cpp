// The settings store on real SQLite files in a fresh directory per test.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/store/user_default.h"
#include "tests/support/files.h"
#include "tests/support/store_lock.h"

namespace fs = std::filesystem;
using pw_test::OtherProgramLock;
using pw_test::readFile;
using twig::Files;
using twig::UserDefault;

namespace {

// Binary mode and truncation make the file hold exactly the given bytes. A path that can't be
// opened leaves nothing on disk and reports nothing, so the folder has to exist first.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs SQL on a file with SQLite directly, as another program would.
std::vector<std::vector<std::string>> query(const std::string& path, const std::string& sql) {
    // An open or SQL error isn't reported: the caller gets the rows collected so far, often none.
    // Tests therefore compare against exact expected rows, or check the size before indexing into
    // the result.
    std::vector<std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    // The create flag lets the same helper build a database from scratch, which the bad-file
    // makers and the table cases below depend on. It makes the file but not its folder.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
        SQLITE_OK) {
        sqlite3_exec(
            db, sql.c_str(),
            [](void* out, int n, char** values, char**) {
                std::vector<std::string> row;
                // Values arrive as C strings, so numbers show in SQLite's text form ("1", "1.0")
                // and a value with a zero byte would be cut there. SQL NULL becomes the word NULL,
                // because a string can't be built from a null pointer.
                for (int i = 0; i < n; ++i) row.emplace_back(values[i] ? values[i] : "NULL");
                static_cast<std::vector<std::vector<std::string>>*>(out)->push_back(row);
                // Any other return value would make sqlite3_exec stop after this row.
                return 0;
            },
            &rows, nullptr);
    }
    // SQLite can hand back a handle even when opening fails, so the close runs on both paths.
    // Closing a null handle does nothing.
    sqlite3_close(db);
    return rows;
}

// Gives each test an empty folder, a closed store and a record of the log. The store is a
// singleton that opens on first use, so a test can prepare files or change the folder before its
// first store() call.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A store still open from earlier would go on using its own folder, so it is closed before
        // the writable folder changes.
        UserDefault::destroyInstance();
        savedWritable_ = Files::getInstance().getWritableFolder();
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable
        // array, and dir_ is copied from it only after the call.
        char tmpl[] = "/tmp/twig_store_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        Files::getInstance().setWritableFolder(dir_);
        // Only lines tagged "twig" are kept, so other log output can't upset the counts. The sink
        // captures this fixture, so it must be removed before the fixture goes away.
        sink_ = twig::addLogSink([this](const std::string& tag, const std::string& line) {
            if (tag == "twig") lines_.push_back(line);
        });
    }
    void TearDown() override {
        // The store closes first, while its folder still exists: closing can write, and it makes a
        // removed folder again, which would leave files behind after the clean-up.
        UserDefault::destroyInstance();
        twig::removeLogSink(sink_);
        Files::getInstance().setWritableFolder(savedWritable_);
        // The error_code form keeps a folder that can't be fully removed from throwing out of the
        // tear-down.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Looks the instance up on each call, so tests never hold a reference that relaunch() has made
    // stale.
    UserDefault& store() { return UserDefault::getInstance(); }
    // Closes the store so the next store() opens the file again, as a new launch would.
    void relaunch() { UserDefault::destroyInstance(); }
    // Builds on dir_, not on the current writable folder. Tests that move the store into a
    // subfolder have to spell out its file path themselves.
    std::string path(const std::string& name = "settings.sqlite") const { return dir_ + "/" + name; }
    // Runs `writes` in a child process that they end by SIGKILL, with no chance to close anything,
    // and waits for it. No open connection may cross the fork, so the store is closed first.
    void killedWhileWriting(const std::function<void(UserDefault&)>& writes) {
        relaunch();
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child opens a store of its own here, because the parent closed its store before
            // the fork.
            writes(UserDefault::getInstance());
            // Should `writes` return, the child leaves at once without running the rest of the
            // suite as a second process. The parent then sees a normal exit and fails the
            // WIFSIGNALED check.
            _exit(3);  // never reached
        }
        int status = 0;
        // An ASSERT here returns only from this helper, which is why callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_EQ(WTERMSIG(status), SIGKILL);
    }
    // Returns bare names from the top level of dir_, without descending into subfolders. The
    // prefix "settings.sqlite" matches the store, its -wal and -shm companions and the kept copies
    // alike.
    std::vector<std::string> filesNamed(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir_)) {
            std::string n = e.path().filename().string();
            if (n.rfind(prefix, 0) == 0) out.push_back(n);
        }
        // Directory order is unspecified, so the names are sorted to compare with fixed lists.
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string dir_, savedWritable_;
    int sink_ = 0;
    // Grows over the whole test, relaunches included. Tests that loop clear it so that counts
    // apply to one round.
    std::vector<std::string> lines_;
};

TEST_F(StoreTest, MissingKeysReadTheDefaultGiven) {
    // Each key is read twice with different defaults. If a read stored its default, the second
    // read would return the first one's value.
    EXPECT_FALSE(store().getBoolForKey("isGameLaunchFirstTime"));
    EXPECT_TRUE(store().getBoolForKey("isGameLaunchFirstTime", true));
    EXPECT_EQ(store().getIntegerForKey("Is_Level_Open_7"), 0);
    EXPECT_EQ(store().getIntegerForKey("Is_Level_Open_7", -5), -5);
    EXPECT_EQ(store().getFloatForKey("AdScaleRatio"), 0.0f);
    EXPECT_EQ(store().getFloatForKey("AdScaleRatio", 1.25f), 1.25f);
    EXPECT_EQ(store().getStringForKey("bannerAdSequence_1"), "");
    EXPECT_EQ(store().getStringForKey("bannerAdSequence_1", "ADMOB"), "ADMOB");
    EXPECT_FALSE(store().hasKey("isGameLaunchFirstTime"));

    // Reads neither write nor complain, and the file is where the game expects it.
    EXPECT_EQ(store().getFilePath(), path());
    EXPECT_TRUE(store().isPersistent());
    EXPECT_TRUE(fs::exists(path()));
    // Counted through a second connection while the store is open: the table already exists, and
    // the reads above left no row in it.
    EXPECT_EQ(query(path(), "SELECT count(*) FROM settings"), (std::vector<std::vector<std::string>>{{"0"}}));
    EXPECT_TRUE(lines_.empty());
}

TEST_F(StoreTest, EveryTypeRoundTripsAcrossALaunch) {
    // The two ends of the int range would show a value that was narrowed or changed sign on its
    // way through the file.
    const std::vector<int> ints = {0, 1, -1, 35, INT_MIN, INT_MAX};
    // Exact comparison works even for 0.1f, which has no exact binary form: a float widened to
    // SQLite's 8-byte real and narrowed again gives the same float.
    const std::vector<float> floats = {0.0f, 1.0f, 0.01f, -3.5f, 1e-30f, FLT_MAX, 0.1f};
    // The length 3 is passed explicitly because a plain C string would end at the zero byte and
    // test only "a".
    const std::vector<std::string> texts = {"", "ADMOB", "h\xC3\xA9llo \xE2\x98\x80", std::string("a\0b", 3),
                                            std::string(20000, 'x')};
    store().setBoolForKey("b0", false);
    store().setBoolForKey("b1", true);
    for (size_t i = 0; i < ints.size(); ++i) store().setIntegerForKey("i" + std::to_string(i), ints[i]);
    for (size_t i = 0; i < floats.size(); ++i) store().setFloatForKey("f" + std::to_string(i), floats[i]);
    for (size_t i = 0; i < texts.size(); ++i) store().setStringForKey("t" + std::to_string(i), texts[i]);
    store().flush();
    relaunch();

    // Defaults that differ from the stored values, so a default cannot pass for a read.
    EXPECT_FALSE(store().getBoolForKey("b0", true));
    EXPECT_TRUE(store().getBoolForKey("b1", false));
    for (size_t i = 0; i < ints.size(); ++i)
        EXPECT_EQ(store().getIntegerForKey("i" + std::to_string(i), 424242), ints[i]) << i;
    for (size_t i = 0; i < floats.size(); ++i)
        EXPECT_EQ(store().getFloatForKey("f" + std::to_string(i), 4242.0f), floats[i]) << i;
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(store().getStringForKey("t" + std::to_string(i), "unset"), texts[i]) << i;
    // With an empty value the text read above can't tell a row from a missing key read with an
    // empty default, so presence is checked by itself.
    EXPECT_TRUE(store().hasKey("t0"));  // an empty text is still a value
}

TEST_F(StoreTest, RowsCarryTheirTypeNames) {
    store().setBoolForKey("isMusicOn", true);
    store().setIntegerForKey("isReviewCancle", 2);
    store().setFloatForKey("AdScaleRatio", 1.0f);
    store().setStringForKey("rewardAdSequence_1", "ADMOB");
    store().flush();
    relaunch();
    // typeof shows how SQLite holds the value, while the type column holds the store's own name
    // for it. A bool is saved as integer 1, so only the type column tells it from an int. Capitals
    // sort before small letters, which puts AdScaleRatio first.
    EXPECT_EQ(query(path(), "SELECT key, type, typeof(value), value FROM settings ORDER BY key"),
              (std::vector<std::vector<std::string>>{{"AdScaleRatio", "float", "real", "1.0"},
                                                     {"isMusicOn", "bool", "integer", "1"},
                                                     {"isReviewCancle", "int", "integer", "2"},
                                                     {"rewardAdSequence_1", "text", "text", "ADMOB"}}));
}

TEST_F(StoreTest, OverwriteKeepsOneRowWithTheLastValueAndType) {
    store().setIntegerForKey("isReviewCancle", 2);
    store().setIntegerForKey("isReviewCancle", 0);
    EXPECT_EQ(store().getIntegerForKey("isReviewCancle", 9), 0);
    // The key changes from int to text, so the write has to replace the type column along with the
    // value.
    store().setStringForKey("isReviewCancle", "later");
    store().flush();
    relaunch();
    EXPECT_EQ(store().getStringForKey("isReviewCancle"), "later");
    EXPECT_EQ(store().getIntegerForKey("isReviewCancle", 9), 9);  // "later" is no number
    EXPECT_EQ(query(path(), "SELECT type, value FROM settings WHERE key = 'isReviewCancle'"),
              (std::vector<std::vector<std::string>>{{"text", "later"}}));
}

TEST_F(StoreTest, DeletedKeyReadsTheDefaultAgain) {
    store().setIntegerForKey("AD_SHOW_COUNTER", 35);
    store().deleteValueForKey("AD_SHOW_COUNTER");
    // Deleting a key that was never written has to pass quietly.
    store().deleteValueForKey("never-written");
    EXPECT_FALSE(store().hasKey("AD_SHOW_COUNTER"));
    EXPECT_EQ(store().getIntegerForKey("AD_SHOW_COUNTER", 7), 7);
}

TEST_F(StoreTest, ReadingWithAnotherTypeConverts) {
    // One written value and what each getter returns for it. The defaults (99, 99.5 and both
    // bools) differ from the converted values, so a result equal to the default means the value
    // had no reading of that type.
    struct Case {
        const char* what;
        std::function<void(UserDefault&)> write;
        bool asBool;    // read with default false...
        bool asBoolT;   // ...and with default true
        int asInt;      // read with default 99
        float asFloat;  // read with default 99.5
        std::string asText;
    };
    // Floats lose their fraction toward zero (2.75 gives 2, -2.75 gives -2) and stop at the int
    // range (1e20 gives INT_MAX). As a bool a number is true unless zero, so 0.01 is true though
    // its int is 0. Text counts as a number only as a whole: " 3.5 " gives 3.5, but "12abc" gives
    // the default. "Yes" is true, while "off" and empty text are false.
    const std::vector<Case> cases = {
        {"bool true", [](UserDefault& s) { s.setBoolForKey("k", true); }, true, true, 1, 1.0f, "true"},
        {"bool false", [](UserDefault& s) { s.setBoolForKey("k", false); }, false, false, 0, 0.0f, "false"},
        {"int 7", [](UserDefault& s) { s.setIntegerForKey("k", 7); }, true, true, 7, 7.0f, "7"},
        {"int 0", [](UserDefault& s) { s.setIntegerForKey("k", 0); }, false, false, 0, 0.0f, "0"},
        {"int -12", [](UserDefault& s) { s.setIntegerForKey("k", -12); }, true, true, -12, -12.0f, "-12"},
        {"float 2.75", [](UserDefault& s) { s.setFloatForKey("k", 2.75f); }, true, true, 2, 2.75f, "2.75"},
        {"float -2.75", [](UserDefault& s) { s.setFloatForKey("k", -2.75f); }, true, true, -2, -2.75f,
         "-2.75"},
        {"float 0.01", [](UserDefault& s) { s.setFloatForKey("k", 0.01f); }, true, true, 0, 0.01f, "0.01"},
        {"float 1e20", [](UserDefault& s) { s.setFloatForKey("k", 1e20f); }, true, true, INT_MAX, 1e20f,
         "1e+20"},
        {"text 42", [](UserDefault& s) { s.setStringForKey("k", "42"); }, true, true, 42, 42.0f, "42"},
        {"text ' 3.5 '", [](UserDefault& s) { s.setStringForKey("k", " 3.5 "); }, true, true, 3, 3.5f,
         " 3.5 "},
        {"text 0", [](UserDefault& s) { s.setStringForKey("k", "0"); }, false, false, 0, 0.0f, "0"},
        {"text yes", [](UserDefault& s) { s.setStringForKey("k", "Yes"); }, true, true, 99, 99.5f, "Yes"},
        {"text off", [](UserDefault& s) { s.setStringForKey("k", "off"); }, false, false, 99, 99.5f, "off"},
        {"text empty", [](UserDefault& s) { s.setStringForKey("k", ""); }, false, false, 99, 99.5f, ""},
        {"text abc", [](UserDefault& s) { s.setStringForKey("k", "abc"); }, false, true, 99, 99.5f, "abc"},
        {"text 12abc", [](UserDefault& s) { s.setStringForKey("k", "12abc"); }, false, true, 99, 99.5f,
         "12abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes the same key, so it also replaces a value that often had another type.
        c.write(store());
        // Opposite defaults separate a real false from no answer: "off" gives false both times,
        // "abc" gives false and then true.
        EXPECT_EQ(store().getBoolForKey("k", false), c.asBool);
        EXPECT_EQ(store().getBoolForKey("k", true), c.asBoolT);
        EXPECT_EQ(store().getIntegerForKey("k", 99), c.asInt);
        EXPECT_EQ(store().getFloatForKey("k", 99.5f), c.asFloat);
        EXPECT_EQ(store().getStringForKey("k", "def"), c.asText);
    }
}

TEST_F(StoreTest, KeysWithQuotesAndSemicolonsAreStoredLiterally) {
    const std::vector<std::string> keys = {
        "it's", "say \"hi\"",  "a; DROP TABLE settings; --", "x'); DELETE FROM settings; --", "?1",
        "%s%d", "back\\slash",
    };
    // Each key gets its own number, from 100 for the first to 106 for the last, so two keys
    // landing on one row would show up as a wrong value.
    for (size_t i = 0; i < keys.size(); ++i) store().setIntegerForKey(keys[i], static_cast<int>(i) + 100);
    store().flush();
    relaunch();
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(store().getIntegerForKey(keys[i], -1), static_cast<int>(i) + 100) << keys[i];
    // "it" is what remains of "it's" when cut at the quote. Finding a value under it would mean
    // the key had been split.
    EXPECT_EQ(store().getIntegerForKey("it", -1), -1);

    std::vector<std::vector<std::string>> expected;
    std::vector<std::string> sorted = keys;
    // For these ASCII keys std::sort uses the same byte order as SQLite's default text order, so
    // the lists can be compared directly.
    std::sort(sorted.begin(), sorted.end());
    for (auto& k : sorted) expected.push_back({k});
    UserDefault::destroyInstance();
    // The exact list also shows that the table is still there, with no row lost or added by the
    // SQL inside the keys.
    EXPECT_EQ(query(path(), "SELECT key FROM settings ORDER BY key"), expected);
}

// The child process writes, flushes and is killed at once.
TEST_F(StoreTest, FlushedValuesSurviveSigkill) {
    ASSERT_NO_FATAL_FAILURE(killedWhileWriting([](UserDefault& s) {
        s.setBoolForKey("isGameLaunchFirstTime", true);
        s.setFloatForKey("AdScaleRatio", 0.75f);
        s.setStringForKey("bannerAdSequence_1", "ADMOB");
        for (int n = 1; n <= 12; ++n) s.setIntegerForKey("Is_Level_Open_" + std::to_string(n), n);
        s.flush();
        // SIGKILL can't be caught and runs no destructors, so what the parent reads back was
        // already handed to the system by then.
        raise(SIGKILL);
    }));

    EXPECT_TRUE(store().getBoolForKey("isGameLaunchFirstTime"));
    EXPECT_EQ(store().getFloatForKey("AdScaleRatio"), 0.75f);
    EXPECT_EQ(store().getStringForKey("bannerAdSequence_1"), "ADMOB");
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(store().getIntegerForKey("Is_Level_Open_" + std::to_string(n)), n);
    // The child left the store unclosed. The next open has to recover it without treating it as a
    // damaged file.
    EXPECT_TRUE(filesNamed("settings.sqlite.corrupt").empty());
}

TEST_F(StoreTest, EmptyFileIsTakenAsANewStore) {
    // SQLite accepts a file of zero bytes as a new database, so nothing is moved aside and nothing
    // is logged.
    writeFile(path(), "");
    EXPECT_EQ(store().getIntegerForKey("Is_Level_Open_1", 4), 4);
    store().setIntegerForKey("Is_Level_Open_1", 1);
    EXPECT_EQ(store().getIntegerForKey("Is_Level_Open_1"), 1);
    EXPECT_TRUE(filesNamed("settings.sqlite.corrupt").empty());
    EXPECT_TRUE(lines_.empty());
}

TEST_F(StoreTest, UnopenableDirectoryKeepsValuesForThisRunOnly) {
    // A plain file in the middle of the path stops folder creation even for root, which permission
    // bits would not.
    writeFile(path("blocker"), "a file where a directory should be");
    Files::getInstance().setWritableFolder(dir_ + "/blocker/data");
    store().setIntegerForKey("Is_Level_Open_2", 1);
    EXPECT_EQ(store().getIntegerForKey("Is_Level_Open_2"), 1);
    EXPECT_FALSE(store().isPersistent());
    // Flushing has to be harmless when there is no file behind the store.
    store().flush();
    ASSERT_FALSE(lines_.empty());
    EXPECT_NE(lines_.back().find("cannot be opened"), std::string::npos) << lines_.back();
    relaunch();
    // The value lived in memory only, so after the relaunch the read falls back to the default 0.
    EXPECT_EQ(store().getIntegerForKey("Is_Level_Open_2"), 0);
    EXPECT_EQ(readFile(path("blocker")), "a file where a directory should be");
}

// Bad files: each is written in place of the store, the game starts on defaults, and the bad
// file is kept under a new name.
struct BadFile {
    // Used as the test's name suffix, so it has to be unique and made of letters and digits.
    const char* name;
    // Called with the store closed and once per round, so it must be able to build the file again
    // at the same path.
    std::function<void(const std::string& path)> make;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BadFile& b, std::ostream* os) { *os << b.name; }

// Writes through the store itself, so the data goes to the settings file in the current writable
// folder. Callers read it back from `file`, so the two must be the same place.
void makeRealStore(const std::string& file) {
    // A real store with enough rows to span several pages.
    for (int i = 0; i < 24; ++i)
        UserDefault::getInstance().setStringForKey("key_" + std::to_string(i), std::string(900, 'a' + i));
    // Flushed and closed, so that the callers can read the rows from the main file alone and
    // damage them there.
    UserDefault::getInstance().flush();
    UserDefault::destroyInstance();
}

const BadFile kBadFiles[] = {
    {"RandomBytes",
     [](const std::string& file) {
         // A fixed seed gives the same bytes in each run, so a failure can be repeated.
         std::mt19937 rng(7);
         std::string bytes(8192, '\0');
         for (char& c : bytes) c = static_cast<char>(rng());
         writeFile(file, bytes);
     }},
    {"PlainText", [](const std::string& file) { writeFile(file, "isMusicOn=true\nisSoundOn=true\n"); }},
    {"TruncatedStore",
     [](const std::string& file) {
         makeRealStore(file);
         std::string bytes = readFile(file);
         // The extra 100 bytes end the file inside a page. For example, 32768 bytes are cut to
         // 16484: four whole pages of 4096 bytes and 100 bytes of the next. The header at the
         // front stays intact.
         writeFile(file, bytes.substr(0, bytes.size() / 2 + 100));
     }},
    {"DamagedPage",
     [](const std::string& file) {
         makeRealStore(file);
         std::string bytes = readFile(file);
         // The first 4096 bytes stay as they were, so the file still begins like a real database
         // and the damage only shows further in. The second bound keeps a shorter file from being
         // overrun.
         for (size_t i = 4096; i < 8192 && i < bytes.size(); ++i) bytes[i] = '\xAB';
         writeFile(file, bytes);
     }},
    {"WrongSchema",
     [](const std::string& file) {
         // A sound database whose settings table has other column names. Its row uses a real key
         // with the value 1, so the test's default of 5 shows that the row was not taken over.
         query(file,
               "CREATE TABLE settings(name TEXT, val INTEGER); INSERT INTO settings "
               "VALUES('Is_Level_Open_1', 1)");
     }},
    {"OtherTables",
     [](const std::string& file) {
         // Also sound, but with no settings table at all. It is moved aside like the damaged ones,
         // so its scores stay in the kept copy.
         query(file, "CREATE TABLE scores(player TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1)");
     }},
};

class StoreBadFileTest : public StoreTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(StoreBadFileTest, IsMovedAsideAndTheGameStartsOnDefaults) {
    // The second round meets a folder that already has a kept copy, so its file has to take the
    // next number, corrupt-2.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        GetParam().make(path());
        // Taken before the store opens the file, for comparison with the kept copy.
        const std::string bad = readFile(path());
        // Some makers run a real store first, so the log is cleared to count only what opening the
        // bad file reports.
        lines_.clear();

        EXPECT_EQ(store().getIntegerForKey("Is_Level_Open_1", 5), 5);
        // makeRealStore writes key_1, so it must not turn up in the fresh store after the
        // truncated or page-damaged file.
        EXPECT_FALSE(store().hasKey("key_1"));
        EXPECT_TRUE(store().isPersistent());

        const std::string kept = "settings.sqlite.corrupt-" + std::to_string(round);
        EXPECT_EQ(readFile(path(kept)), bad) << "the bad file is kept as it was";
        ASSERT_EQ(lines_.size(), 1u);
        EXPECT_NE(lines_[0].find(kept), std::string::npos) << lines_[0];

        // The fresh store works and lasts.
        store().setIntegerForKey("Is_Level_Open_1", 1);
        store().flush();
        relaunch();
        EXPECT_EQ(store().getIntegerForKey("Is_Level_Open_1"), 1);
        // Closed before the file is removed, because a store that finds its file gone when closing
        // writes it again.
        relaunch();
        fs::remove(path());
    }
    // The first bad file was not overwritten by the second.
    std::vector<std::string> keptFiles;
    // A kept file can have its log files beside it under the same prefix. They are left out so
    // that the list counts damaged stores only.
    for (auto& n : filesNamed("settings.sqlite.corrupt-"))
        if (n.find("-wal") == std::string::npos && n.find("-shm") == std::string::npos)
            keptFiles.push_back(n);
    EXPECT_EQ(keptFiles,
              (std::vector<std::string>{"settings.sqlite.corrupt-1", "settings.sqlite.corrupt-2"}));
}

// The generator puts BadFile::name at the end of each test name in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Store, StoreBadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFile>& info) { return info.param.name; });

TEST_F(StoreTest, AnEarlierCorruptCopyIsNeverReplaced) {
    // With numbers 1 and 2 taken, the damaged file has to become corrupt-3, and neither older copy
    // may change.
    writeFile(path("settings.sqlite.corrupt-1"), "from last week");
    writeFile(path("settings.sqlite.corrupt-2"), "from yesterday");
    writeFile(path(), "garbage garbage garbage garbage garbage garbage garbage garbage garbage!");
    // This read is what opens the store and sets off the move.
    EXPECT_FALSE(store().getBoolForKey("isMusicOn"));
    EXPECT_EQ(readFile(path("settings.sqlite.corrupt-1")), "from last week");
    EXPECT_EQ(readFile(path("settings.sqlite.corrupt-2")), "from yesterday");
    EXPECT_EQ(readFile(path("settings.sqlite.corrupt-3")),
              "garbage garbage garbage garbage garbage garbage garbage garbage garbage!");
}

TEST_F(StoreTest, TheLogOfABadFileMovesWithIt) {
    // Replaying an old log into the fresh store would bring back pages of the damaged one.
    writeFile(path(), std::string(4096, '\x5A'));
    writeFile(path("settings.sqlite-wal"), "an old log");
    store().setIntegerForKey("Is_Level_Open_1", 1);
    EXPECT_EQ(readFile(path("settings.sqlite.corrupt-1-wal")), "an old log");
    // The fresh store may have a log of its own under this name, so the check is on the content,
    // not on the file being gone.
    EXPECT_NE(readFile(path("settings.sqlite-wal")), "an old log");
    relaunch();
    EXPECT_EQ(store().getIntegerForKey("Is_Level_Open_1"), 1);
}

}  // namespace

namespace {

// Fills the store with the game's progress keys, closed and folded into the main file.
void writeProgress(int levelsOpen) {
    // Writes 15 values: two bools, twelve levels and one float. The salvage tests look for that
    // number in the log. Levels above levelsOpen are stored as 0, so they are present but closed.
    UserDefault& s = UserDefault::getInstance();
    s.setBoolForKey("isGameLaunchFirstTime", true);
    s.setBoolForKey("isMusicOn", true);
    for (int n = 1; n <= 12; ++n)
        s.setIntegerForKey("Is_Level_Open_" + std::to_string(n), n <= levelsOpen ? 1 : 0);
    s.setFloatForKey("AdScaleRatio", 1.0f);
    s.flush();
    UserDefault::destroyInstance();
}

// The default -1 tells a missing row from a closed level: expectProgress(4) wants 1 for levels 1
// to 4 and a stored 0 for levels 5 to 12. It opens the store when none is open, so it is often the
// step that starts a recovery.
void expectProgress(int levelsOpen) {
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(UserDefault::getInstance().getIntegerForKey("Is_Level_Open_" + std::to_string(n), -1),
                  n <= levelsOpen ? 1 : 0)
            << "level " << n;
}

// Counts lines, not occurrences, so a line that holds the text twice counts once.
int countContaining(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

}  // namespace

// One flipped bit in the key index makes a look-up of a key land on another row: a quick check
// cannot see it, the full one can, and the table itself is still whole, so nothing is lost.
TEST_F(StoreTest, AFlippedBitInTheKeyIndexKeepsEveryValue) {
    writeProgress(2);
    // SQLite makes this index by itself for a primary key that is not the row id. Its root page is
    // read from the file so that the test needn't assume a layout.
    auto root =
        query(path(), "SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_settings_1'");
    auto pageSize = query(path(), "PRAGMA page_size");
    ASSERT_EQ(root.size(), 1u);
    std::string bytes = readFile(path());
    // Pages are numbered from 1, hence the minus one: root page 3 with 4096-byte pages starts at
    // byte 8192.
    size_t page = (std::stoul(root[0][0]) - 1) * std::stoul(pageSize[0][0]);
    // The index cell holds the key and then its row id; flip the low bit of the row id.
    size_t at = bytes.find("Is_Level_Open_2", page);
    ASSERT_NE(at, std::string::npos);
    ASSERT_LT(at, page + std::stoul(pageSize[0][0]));
    // The key has 15 characters, so this is the first byte after it. A row id of 4, for instance,
    // turns into 5, and the look-up ends at the neighbouring row.
    bytes[at + 15] ^= 1;
    writeFile(path(), bytes);
    ASSERT_EQ(query(path(), "PRAGMA quick_check"), (std::vector<std::vector<std::string>>{{"ok"}}))
        << "the fault must be one a quick check misses";
    ASSERT_NE(query(path(), "SELECT value FROM settings WHERE key = 'Is_Level_Open_2'"),
              (std::vector<std::vector<std::string>>{{"1"}}))
        << "the damaged index must lead the look-up astray";

    // The first read opens the damaged store. It has to find the mismatch and take the values from
    // the table rows, not through the index.
    expectProgress(2);
    EXPECT_TRUE(store().getBoolForKey("isMusicOn"));
    EXPECT_TRUE(store().isPersistent());
    EXPECT_EQ(readFile(path("settings.sqlite.corrupt-1")), bytes) << "the damaged file is kept as found";
    EXPECT_EQ(countContaining(lines_, "kept the 15 values"), 1);
    relaunch();
    expectProgress(2);
    // The full check runs on the replacement file, whose index has to agree with its table again.
    EXPECT_EQ(query(path(), "PRAGMA integrity_check"), (std::vector<std::vector<std::string>>{{"ok"}}));
}

// A table with our column names but other rules would refuse writes; its rows move to a store
// of our own.
TEST_F(StoreTest, ATableWithOtherRulesIsReplacedKeepingItsRows) {
    struct Case {
        const char* name;
        const char* sql;
        // 1 where the old row survives the move. It is 0 for the integer key, because that row's
        // key is 7 and never was this name.
        int keptLevel2;  // what Is_Level_Open_2 reads afterwards
    };
    // Each table would refuse some ordinary write: the first a text key, the second a float
    // because its type isn't 'int', the third a text value in an integer column.
    const Case cases[] = {
        {"integer key",
         "CREATE TABLE settings(key INTEGER PRIMARY KEY, type TEXT NOT NULL, value);"
         "INSERT INTO settings VALUES(7, 'int', 1)",
         0},
        {"check",
         "CREATE TABLE settings(key TEXT PRIMARY KEY, type TEXT NOT NULL, value CHECK(value < 2 AND type = "
         "'int'));"
         "INSERT INTO settings VALUES('Is_Level_Open_2', 'int', 1)",
         1},
        {"strict integer value",
         "CREATE TABLE settings(key TEXT PRIMARY KEY, type TEXT NOT NULL, value INTEGER) STRICT;"
         "INSERT INTO settings VALUES('Is_Level_Open_2', 'int', 1)",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        query(path(), c.sql);
        // A row that was carried over reads 1. Otherwise the default -1 comes back.
        EXPECT_EQ(store().getIntegerForKey("Is_Level_Open_2", -1), c.keptLevel2 ? 1 : -1);
        // Every kind of write the game makes now lands and lasts.
        store().setFloatForKey("AdScaleRatio", 1.0f);
        store().setStringForKey("bannerAdSequence_1", "ADMOB");
        store().setBoolForKey("isSoundOn", true);
        store().flush();
        relaunch();
        EXPECT_EQ(store().getFloatForKey("AdScaleRatio"), 1.0f);
        EXPECT_EQ(store().getStringForKey("bannerAdSequence_1"), "ADMOB");
        EXPECT_TRUE(store().getBoolForKey("isSoundOn"));
        EXPECT_TRUE(store().isPersistent());
        // A refused write would only show in the log while the value still reads well from memory,
        // so the log is checked too.
        EXPECT_TRUE(lines_.end() == std::find_if(lines_.begin(), lines_.end(), [](const std::string& l) {
                        return l.find("write failed") != std::string::npos;
                    }));
        // The store closes before its files go. Removing the kept copies and logs as well lets the
        // next case start from an empty folder.
        relaunch();
        for (auto& f : filesNamed("settings.sqlite")) fs::remove(path(f));
        lines_.clear();
    }
}

TEST_F(StoreTest, GroupedWritesAreAllOrNothingAcrossAKill) {
    ASSERT_NO_FATAL_FAILURE(killedWhileWriting([](UserDefault& s) {
        // Written outside the group, so it has to survive the kill although nothing was flushed
        // after it.
        s.setIntegerForKey("before", 1);
        s.transaction([&] {
            s.setBoolForKey("isGameLaunchFirstTime", true);
            s.flush();  // deferred, so nothing of the group reaches the disk early
            s.setBoolForKey("isMusicOn", true);
            // The kill comes inside the group, after both writes but before it can complete.
            raise(SIGKILL);
        });
    }));
    EXPECT_EQ(store().getIntegerForKey("before"), 1);
    EXPECT_FALSE(store().hasKey("isGameLaunchFirstTime"));
    EXPECT_FALSE(store().hasKey("isMusicOn"));

    // Completed, the group is all there, and reads inside it see its own writes.
    bool seen = false;
    store().transaction([&] {
        store().setBoolForKey("isGameLaunchFirstTime", true);
        // Read inside the group, before it completes, and checked afterwards.
        seen = store().getBoolForKey("isGameLaunchFirstTime");
        store().setBoolForKey("isMusicOn", true);
    });
    EXPECT_TRUE(seen);
    relaunch();
    EXPECT_TRUE(store().getBoolForKey("isGameLaunchFirstTime"));
    EXPECT_TRUE(store().getBoolForKey("isMusicOn"));
}

// A file SQLite will only read (its header asks for a newer writer) would never take a write
// again: its rows go to a fresh file, it is kept aside as found, and the progress is saved again.
TEST_F(StoreTest, AFileSQLiteOnlyReadsIsSalvagedIntoAFreshOne) {
    writeProgress(2);
    std::string bytes = readFile(path());
    // An SQLite header is 100 bytes long, so byte 18 is certain to lie within it.
    ASSERT_GE(bytes.size(), 100u);
    // SQLite writes 1 or 2 here. A larger number makes it open the file for reading only, while
    // the rows stay readable.
    bytes[18] = 3;  // write version
    writeFile(path(), bytes);

    expectProgress(2);
    EXPECT_TRUE(store().getBoolForKey("isMusicOn"));
    EXPECT_TRUE(store().isPersistent());
    EXPECT_EQ(readFile(path("settings.sqlite.corrupt-1")), bytes) << "kept aside as found";
    EXPECT_EQ(countContaining(lines_, "kept the 15 values"), 1);
    EXPECT_EQ(countContaining(lines_, "progress cannot be saved"), 0);
    store().setIntegerForKey("Is_Level_Open_3", 1);
    // One level goes in by a plain write and one through a group, so both ways are tried on the
    // new file.
    store().transaction([&] { store().setIntegerForKey("Is_Level_Open_4", 1); });
    store().flush();
    relaunch();
    expectProgress(4);
    EXPECT_TRUE(store().isPersistent());
    // The cast matters where char is signed: a byte above 127 would be negative and pass the
    // comparison.
    EXPECT_LE(static_cast<unsigned char>(readFile(path())[18]), 2) << "the new file takes writes";
    EXPECT_EQ(countContaining(lines_, "failed"), 0);
}

namespace {

// A small file system of our own at dir, where the machine allows mounting (root); unmounted
// lazily so an open file cannot keep it.
class Mount {
public:
    // Mounting fails without the needed rights. That isn't an error here: ok() lets the test take
    // another way or skip.
    Mount(const std::string& dir, const std::string& options) : dir_(dir) {
        ok_ = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~Mount() {
        if (ok_) ::umount2(dir_.c_str(), MNT_DETACH);
    }
    bool ok() const { return ok_; }
    // The system refuses this while a file on the mount is open for writing, so the store has to
    // be closed first.
    bool makeReadOnly() {
        return ::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    std::string dir_;
    bool ok_ = false;
};

}  // namespace

TEST_F(StoreTest, AReadOnlyFolderShowsItsProgressAndKeepsTheRunsChanges) {
    std::string data = path("data");
    fs::create_directory(data);
    Mount mount(data, "size=1m");
    Files::getInstance().setWritableFolder(data);
    writeProgress(5);
    // A leftover -shm file would mean the store had not closed fully, and the read-only case would
    // start from another state.
    ASSERT_FALSE(fs::exists(data + "/settings.sqlite-shm")) << "closing folds the log away";
    // Root writes through permission bits, so a read-only mount stands in where we are root.
    if (mount.ok())
        ASSERT_TRUE(mount.makeReadOnly());
    else
        fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);

    expectProgress(5);
    store().setIntegerForKey("Is_Level_Open_6", 1);
    store().setIntegerForKey("Is_Level_Open_7", 1);
    // Levels 6 and 7 exist in memory only, yet they read together with the five from the file.
    expectProgress(7);
    EXPECT_FALSE(store().isPersistent());
    // Two writes were made, but the warning comes once per run, not once per write.
    EXPECT_EQ(countContaining(lines_, "progress cannot be saved"), 1);
    relaunch();
    expectProgress(5);
    // Closes the store that expectProgress opened before the folder's rights change back. The
    // owner needs them for TearDown to empty the folder.
    relaunch();
    if (!mount.ok()) fs::permissions(data, fs::perms::owner_all);
}

TEST_F(StoreTest, AFullDiskLosesNothingWrittenBefore) {
    std::string data = path("data");
    fs::create_directory(data);
    // Small enough to fill quickly, with room for the store that writeProgress makes first.
    Mount mount(data, "size=256k");
    if (!mount.ok()) GTEST_SKIP() << "mounting a small file system needs root here";
    Files::getInstance().setWritableFolder(data);
    writeProgress(4);
    // Opens the store while there is still space, so the disk fills up under a running store.
    expectProgress(4);
    {
        // Fill every block that is left.
        std::ofstream filler(data + "/filler", std::ios::binary);
        std::string block(4096, 'f');
        // Flushing after each block makes a full disk show at that block, not later from the
        // stream's buffer. The loop ends at the first write that fails.
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }
    // Values big enough that the log must grow.
    for (int i = 0; i < 8; ++i)
        store().setStringForKey("big_" + std::to_string(i), std::string(8000, 'a' + i));
    store().setIntegerForKey("Is_Level_Open_5", 1);
    expectProgress(5);
    // The last of the eight values is filled with 'a' + 7, which is 'h'.
    EXPECT_EQ(store().getStringForKey("big_7"), std::string(8000, 'h'));
    EXPECT_FALSE(store().isPersistent());
    EXPECT_EQ(countContaining(lines_, "progress cannot be saved"), 1);
    // Closed with the disk still full, so this run's level 5 and big values are gone. What must
    // remain is the four levels saved before.
    relaunch();
    fs::remove(data + "/filler");
    expectProgress(4);
    EXPECT_TRUE(store().isPersistent());
    store().setIntegerForKey("Is_Level_Open_5", 1);
    relaunch();
    expectProgress(5);
    // Closes the store before `mount` goes out of scope and detaches the file system under it.
    relaunch();
}

namespace {

// Plays frames of the store's time until pred holds; the wall-clock bound only keeps a broken
// store from hanging the suite.
bool framesUntil(const std::function<bool()>& pred) {
    // At most 4000 rounds: about 67 seconds of the store's time, and at least 20 real seconds from
    // the sleeps of 5 ms.
    for (int i = 0; i < 4000; ++i) {
        if (pred()) return true;
        UserDefault::update(1.0f / 60);
        usleep(5000);
    }
    // One last look, because the final frame in the loop may be the one that made it true.
    return pred();
}

}  // namespace

// Another program holds the write lock: the game reads on and plays on in memory; once the lock
// is gone the run's changes land in the file, with nothing of the file's lost.
TEST_F(StoreTest, AStoreLockedByAnotherProgramIsTakenOnceFree) {
    // The lock is tried with both SQLite journal modes. The whole course has to be the same in
    // each.
    for (bool rollback : {false, true}) {
        SCOPED_TRACE(rollback ? "rollback journal" : "write-ahead log");
        writeProgress(3);
        OtherProgramLock lock(path(), rollback);
        ASSERT_TRUE(lock.locked());

        expectProgress(3);
        // A plain write, a group and a deletion, because each has to be carried over to the file
        // once the lock is gone.
        store().setIntegerForKey("Is_Level_Open_4", 1);
        store().transaction([&] { store().setIntegerForKey("Is_Level_Open_5", 1); });
        store().deleteValueForKey("AdScaleRatio");
        expectProgress(5);
        EXPECT_FALSE(store().isPersistent());
        EXPECT_TRUE(store().isWaitingForFile());
        EXPECT_EQ(countContaining(lines_, "held by another program"), 1);
        EXPECT_EQ(countContaining(lines_, "progress cannot be saved"), 0);
        // Three seconds of the store's time pass under the lock. Trying again must not end the
        // wait while the lock is held.
        for (int i = 0; i < 3; ++i) UserDefault::update(1.0f);
        EXPECT_TRUE(store().isWaitingForFile()) << "still held";

        lock.release();
        EXPECT_TRUE(framesUntil([] { return UserDefault::getInstance().isPersistent(); }));
        EXPECT_FALSE(store().isWaitingForFile());
        EXPECT_EQ(
            query(path(), "SELECT value FROM settings WHERE key IN ('Is_Level_Open_4', 'Is_Level_Open_5')"),
            (std::vector<std::vector<std::string>>{{"1"}, {"1"}}))
            << "on disk while the game still runs";
        // The row was in the file when the lock was taken, so its absence shows that the deletion
        // was carried over and not just the new values.
        EXPECT_EQ(query(path(), "SELECT count(*) FROM settings WHERE key = 'AdScaleRatio'"),
                  (std::vector<std::vector<std::string>>{{"0"}}));
        // A write after the wait goes to the file directly and has to outlast the relaunch too.
        store().setIntegerForKey("Is_Level_Open_6", 1);
        relaunch();
        expectProgress(6);
        EXPECT_TRUE(store().getBoolForKey("isMusicOn"));
        EXPECT_TRUE(store().isPersistent());
        relaunch();
        for (auto& f : filesNamed("settings.sqlite")) fs::remove(path(f));
        lines_.clear();
    }
}

// The run ends while the other program still holds the file, which lets go a moment later:
// closing the store takes its last chance.
TEST_F(StoreTest, AStoreStillHeldAtTheEndSavesWhenItIsFreeByThen) {
    writeProgress(1);
    OtherProgramLock lock(path(), false);
    ASSERT_TRUE(lock.locked());
    store().setIntegerForKey("Is_Level_Open_2", 1);
    EXPECT_TRUE(store().isWaitingForFile());
    lock.release();
    // No update runs between the release and the close, so the close itself has to save the value.
    relaunch();
    expectProgress(2);
}

// Held for long, the player is told once that the progress is not being saved.
TEST_F(StoreTest, AStoreHeldForLongIsToldOnce) {
    int told = 0;
    // The listener holds a reference to a local variable, so it is cleared at the end of the test,
    // before `told` goes away.
    UserDefault::setCannotSaveListener([&](const std::string&) { ++told; });
    writeProgress(1);
    {
        OtherProgramLock lock(path(), false);
        ASSERT_TRUE(lock.locked());
        store().setIntegerForKey("Is_Level_Open_2", 1);
        // 20 steps of 0.25 make 5 seconds, and the 40 below bring the total to 15. The message has
        // to come between the two, and only once.
        for (int i = 0; i < 20; ++i) UserDefault::update(0.25f);
        EXPECT_EQ(told, 0) << "five seconds is not long";
        for (int i = 0; i < 40; ++i) UserDefault::update(0.25f);
        EXPECT_EQ(told, 1);
        EXPECT_TRUE(store().isWaitingForFile()) << "and it still waits";
    }
    UserDefault::setCannotSaveListener(nullptr);
}

// The data folder removed while the game runs: the next write makes it again, with every value of
// the run, so nothing written afterwards is lost in silence.
TEST_F(StoreTest, AFolderRemovedWhileRunningIsMadeAgainAtTheNextWrite) {
    // Two levels deep, so that the store has to make both folders again after the upper one is
    // removed.
    std::string data = path("data/pebblewick");
    Files::getInstance().setWritableFolder(data);
    writeProgress(2);
    store().setIntegerForKey("Is_Level_Open_3", 1);
    fs::remove_all(path("data"));
    ASSERT_FALSE(fs::exists(data));

    store().setIntegerForKey("Is_Level_Open_4", 1);
    // Checked without a flush: the write itself has to bring the file back.
    EXPECT_TRUE(fs::exists(data + "/settings.sqlite"));
    EXPECT_TRUE(store().isPersistent());
    EXPECT_EQ(countContaining(lines_, "was removed while the game ran"), 1);
    // A group after the recovery shows that the store now works on the new file, which the query
    // then reads from outside.
    store().transaction([&] { store().setIntegerForKey("Is_Level_Open_5", 1); });
    store().flush();
    EXPECT_EQ(query(data + "/settings.sqlite", "SELECT value FROM settings WHERE key = 'Is_Level_Open_5'"),
              (std::vector<std::vector<std::string>>{{"1"}}));
    relaunch();
    expectProgress(5);
    EXPECT_TRUE(store().getBoolForKey("isMusicOn"));
    EXPECT_EQ(store().getFloatForKey("AdScaleRatio"), 1.0f);
    // The mask keeps just the read, write and execute bits, so the check is for exactly 0700.
    EXPECT_EQ(fs::status(path("data")).permissions() & fs::perms::all, fs::perms::owner_all)
        << "made for the user alone";
}

// A link put where the removed file was is never written through, dangling or not.
TEST_F(StoreTest, ALinkInThePlaceOfTheRemovedFileIsNotWrittenThrough) {
    for (bool dangling : {true, false}) {
        SCOPED_TRACE(dangling ? "dangling" : "to another store");
        // The dangling link points into a folder that doesn't exist, so creating that folder would
        // be a trace of following the link.
        std::string other = path(dangling ? "nowhere/other.sqlite" : "other.sqlite");
        if (!dangling) query(other, "CREATE TABLE settings(key TEXT PRIMARY KEY, type TEXT NOT NULL, value)");
        writeProgress(2);
        store().setIntegerForKey("Is_Level_Open_3", 1);
        // Removed while the store is open, so the next write meets the link where its file was.
        fs::remove(path());
        fs::create_symlink(other, path());

        store().setIntegerForKey("Is_Level_Open_4", 1);
        expectProgress(4);
        EXPECT_FALSE(store().isPersistent());
        EXPECT_EQ(countContaining(lines_, "progress cannot be saved"), 1);
        EXPECT_FALSE(fs::exists(path("nowhere")));
        if (!dangling) {
            // The target has a table with matching columns and would accept the rows, so a count
            // of 0 shows that none went through the link.
            EXPECT_EQ(query(other, "SELECT count(*) FROM settings"),
                      (std::vector<std::vector<std::string>>{{"0"}}));
        }
        relaunch();
        // Removing the link leaves its target alone, so the target is removed separately. In the
        // dangling round there is nothing to remove, and the call just returns false.
        for (auto& f : filesNamed("settings.sqlite")) fs::remove(path(f));
        fs::remove(other);
        lines_.clear();
    }
}

// Removed after the last write of the run: closing the store puts the run's values back.
TEST_F(StoreTest, AFolderRemovedAfterTheLastWriteIsMadeAgainAtTheEnd) {
    std::string data = path("data");
    Files::getInstance().setWritableFolder(data);
    writeProgress(2);
    store().setIntegerForKey("Is_Level_Open_3", 1);
    fs::remove_all(data);
    relaunch();
    // Checked before expectProgress, which opens the store and could create the file itself.
    EXPECT_TRUE(fs::exists(data + "/settings.sqlite"));
    expectProgress(3);
    EXPECT_TRUE(store().getBoolForKey("isMusicOn"));
}

// Where the folder cannot be made again the run goes on in memory and the player is told once.
TEST_F(StoreTest, AFolderRemovedThatCannotBeMadeAgainIsToldOnce) {
    std::vector<std::string> told;
    UserDefault::setCannotSaveListener([&](const std::string& why) { told.push_back(why); });
    std::string data = path("data");
    Files::getInstance().setWritableFolder(data);
    writeProgress(2);
    store().setIntegerForKey("Is_Level_Open_3", 1);
    fs::remove_all(data);
    // A plain file under the folder's name keeps the folder from being made again, for root too.
    writeFile(data, "a file where the folder was");

    store().setIntegerForKey("Is_Level_Open_4", 1);
    // Level 2 is deleted and set again, so levels 1 to 4 should still read as open. It also gives
    // three changes after the loss, against one log line and one message.
    store().deleteValueForKey("Is_Level_Open_2");
    store().setIntegerForKey("Is_Level_Open_2", 1);
    expectProgress(4);
    EXPECT_FALSE(store().isPersistent());
    EXPECT_EQ(countContaining(lines_, "progress cannot be saved"), 1);
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(readFile(data), "a file where the folder was");
    UserDefault::setCannotSaveListener(nullptr);
}

// Damaged files are kept aside, but only the last three: each can be as big as the store was.
TEST_F(StoreTest, TheFourthDamagedFileRemovesTheFirst) {
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        writeFile(path(), "damaged store number " + std::to_string(n) + std::string(200, '!'));
        // Only the first file gets a log. When its copy is dropped the log has to go too, or
        // corrupt-1-wal would show up in the final list.
        if (n == 1) writeFile(path("settings.sqlite-wal"), "the first one's log");
        EXPECT_FALSE(store().hasKey("isMusicOn"));
        relaunch();
        fs::remove(path());
        // The prefix ends in a dash, so it matches the store's -wal and -shm files but not the
        // kept copies.
        for (auto& f : filesNamed("settings.sqlite-")) fs::remove(path(f));
    }
    std::vector<std::string> kept;
    for (auto& n : filesNamed("settings.sqlite.corrupt-")) kept.push_back(n);
    // Numbers keep rising instead of being reused: the fourth file pushes out copy 1 and the fifth
    // pushes out copy 2, which leaves 3 to 5 and two removal lines in the log.
    EXPECT_EQ(kept, (std::vector<std::string>{"settings.sqlite.corrupt-3", "settings.sqlite.corrupt-4",
                                              "settings.sqlite.corrupt-5"}));
    // rfind with position 0 matches only at the start, so this checks that copy 5 really holds the
    // fifth file.
    EXPECT_EQ(readFile(path("settings.sqlite.corrupt-5")).rfind("damaged store number 5", 0), 0u);
    EXPECT_EQ(readFile(path("settings.sqlite.corrupt-3")).rfind("damaged store number 3", 0), 0u);
    EXPECT_EQ(countContaining(lines_, "removed the old damaged copy"), 2);
}

// The persistent key-value store: one SQLite file, "settings.sqlite" in the writable directory,
// table settings(key TEXT PRIMARY KEY, type TEXT NOT NULL, value) with types bool, int, float, text.
// A key never written reads as the default the caller gives. flush() makes every earlier write
// durable.
//
// Reading a key that was stored with another type converts it:
//   bool  -> int 0/1, float 0/1, text "true"/"false"
//   int   -> bool (non-zero), float, text in decimal
//   float -> bool (non-zero), int (truncated toward zero, clamped to the int range; NaN gives the
//            default), text (shortest form that reads back to the same float)
//   text  -> bool ("true"/"yes"/"on" or a non-zero number are true; "false"/"no"/"off"/"" or 0
//            are false; anything else gives the default), int or float when the whole text
//            (surrounding blanks allowed) is a number, otherwise the default
//
// The file is checked in full when it opens (integrity_check, so a damaged key index counts, and the
// table's exact definition). A file that is not a sound store (not SQLite, damaged, another schema
// or other tables) is renamed to "settings.sqlite.corrupt-<n>" with the first unused n and a fresh
// store is created; whatever rows of its settings table can still be read are copied into the fresh
// one, so a damaged index or page costs no progress that is still legible.
//
// When the store cannot be written (a read-only file or folder, a full disk, a file locked by
// another program) it says so once in the log and goes on in memory from what it could read: the
// run keeps its changes, the file keeps what it had. When no file can be opened at all the store
// starts empty in memory for this run.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace twig {

class UserDefault {
public:
    // Opens (or creates) the store in Files' writable path on first use.
    static UserDefault& getInstance();
    // Closes the store; the next getInstance() opens it again (tests switch data directories).
    static void destroyInstance();

    bool getBoolForKey(const std::string& key, bool def = false);
    int getIntegerForKey(const std::string& key, int def = 0);
    float getFloatForKey(const std::string& key, float def = 0.0f);
    std::string getStringForKey(const std::string& key, const std::string& def = "");
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);
    bool hasKey(const std::string& key);
    void deleteValueForKey(const std::string& key);
    void flush();
    // Runs writes as one transaction: after a kill either all of them are on disk or none is.
    // Flushes inside are deferred to the commit.
    void transaction(const std::function<void()>& writes);

    const std::string& getFilePath() const { return path_; }
    // False when the file cannot be written and values only live until the process ends.
    bool isPersistent() const { return persistent_; }

private:
    struct Row;
    struct Salvaged;

    UserDefault() = default;
    ~UserDefault();
    void open();
    void close();
    // Opens path_ and checks it is our store; fills why with the reason when it is not, and keeps
    // the legible rows of a damaged one in salvaged_.
    enum class OpenResult { Ok, Corrupt, Unavailable };
    enum class Access { Write, Read, Immutable };
    OpenResult tryOpen(Access access, std::string& why);
    void salvage();
    // Writes the rows salvage() kept into the store now open; tells the log when asked.
    void restoreSalvaged(bool tell);
    bool prepareStatements();
    void moveAside(const std::string& why);
    // Carries on in memory from what the file holds; logs why once.
    void keepInMemory(const std::string& why);
    bool fetch(const std::string& key, Row& row);
    // Binds and runs the upsert; returns SQLite's result.
    int put(const std::string& key, const char* type, const Row& value);
    void write(const std::string& key, const Row& value);
    // Runs one change (returning SQLite's result); when the file refuses it, outside a transaction
    // the store moves to memory and runs it again there, inside one the commit is called off.
    void apply(const char* what, const std::function<int()>& change);
    void report(const char* what, int rc);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* del_ = nullptr;
    std::string path_;
    bool persistent_ = false;
    bool inMemory_ = false;
    bool inTransaction_ = false;
    bool transactionFailed_ = false;
    std::string transactionError_;
    std::vector<Salvaged> salvaged_;
};

}  // namespace twig

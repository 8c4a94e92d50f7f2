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
// one, so a damaged index or page costs no progress that is still legible. A file SQLite will only
// read (its header asks for a newer writer) counts as damaged too: it would never be written
// again. The last three files moved aside are kept; older ones are removed.
//
// When the store cannot be written (a read-only file or folder, a full disk) it says so once in the
// log, tells the cannot-save listener once, and goes on in memory from what it could read: the run
// keeps its changes, the file keeps what it had. When no file can be opened at all the store
// starts empty in memory for this run.
//
// A file locked by another program is waited for only a moment; the run goes on in memory, tries
// the file again every frame-quarter second (update()) and, once it is free, writes this run's
// changes into it and goes on there. A store file removed while the game runs (its folder
// deleted) is noticed at the next write: the folder and the file are made again and the values
// of this run written whole.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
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
    // True while another program holds the file and the store waits to take it.
    bool isWaitingForFile() const { return waiting_; }
    // Tries at once to take a file another program held; true when the store is on file again.
    bool retryFile();

    // Called on the game thread with the store's frame time: retries a held file now and then.
    // Does nothing without a store or with nothing to wait for.
    static void update(float dt);
    // Told once a run, with the reason, when the values of this run cannot be saved: the file
    // cannot be written, or another program has held it for a long while.
    static void setCannotSaveListener(std::function<void(const std::string& why)> listener);

private:
    struct Row;
    struct Salvaged;

    UserDefault() = default;
    ~UserDefault();
    void open();
    void close();
    // Opens path_ and checks it is our store; fills why with the reason when it is not, and keeps
    // the legible rows of a damaged one in salvaged_.
    enum class OpenResult { Ok, Corrupt, Unavailable, Busy };
    enum class Access { Write, Read, Immutable };
    OpenResult tryOpen(Access access, std::string& why, int busyMs);
    void salvage();
    // Writes the rows salvage() kept into the store now open; tells the log when asked.
    void restoreSalvaged(bool tell);
    bool prepareStatements();
    void moveAside(const std::string& why);
    // Removes all but the newest kept-aside files.
    void pruneAside();
    // Every row of the store now open, as stored.
    std::vector<Salvaged> allRows();
    // A fresh in-memory store holding rows.
    void toMemory(std::vector<Salvaged> rows);
    // Moves a link (or anything but a plain file) out of the store's place before SQLite opens it.
    void refuseLinkedStoreFiles();
    // Carries on in memory from what the file holds; logs why once and tells the listener.
    void keepInMemory(const std::string& why);
    // The file is held by another program: carries on in memory and waits for it.
    void waitForFile(const std::string& why);
    // Falls back to memory after a change the file refused with rc.
    void fallBack(int rc, const std::string& why);
    void tellCannotSave(const std::string& why);
    // The file was removed under the open store: makes it again from this run's values.
    void remakeIfGone();
    void remember(const std::string& key, const Row* value);
    bool fetch(const std::string& key, Row& row);
    // Binds and runs the upsert; returns SQLite's result.
    int put(const std::string& key, const char* type, const Row& value);
    int erase(const std::string& key);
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
    int transactionRc_ = 0;
    std::string transactionError_;
    std::vector<Salvaged> salvaged_;
    bool waiting_ = false;
    bool openedLink_ = false;
    bool told_ = false;
    double waited_ = 0, sinceTry_ = 0;
    // The changes made while waiting for the file, by key (no value: deleted).
    std::vector<std::pair<std::string, std::unique_ptr<Salvaged>>> pending_;
};

}  // namespace twig

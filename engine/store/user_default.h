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
// A file that is not a readable store (not SQLite, damaged, or holding other tables) is renamed to
// "settings.sqlite.corrupt-<n>" with the first unused n and a fresh store is created, so the game
// starts on defaults. When no file can be opened at all the store lives in memory for this run.
#pragma once
#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace twig {

class UserDefault {
public:
    // Opens (or creates) the store in FileUtils' writable path on first use.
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

    const std::string& getFilePath() const { return path_; }
    // False when the file could not be opened and values only live until the process ends.
    bool isPersistent() const { return persistent_; }

private:
    struct Row;

    UserDefault() = default;
    ~UserDefault();
    void open();
    void close();
    // Opens path_ and checks it is our store; fills why with the reason when it is not.
    enum class OpenResult { Ok, Corrupt, Unavailable };
    OpenResult tryOpen(bool create, std::string& why);
    bool prepareStatements();
    void moveAside(const std::string& why);
    bool fetch(const std::string& key, Row& row);
    // Writes the value already bound to ?3 of put_ under key with its type name.
    void put(const std::string& key, const char* type);
    void report(const char* what, int rc);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* del_ = nullptr;
    std::string path_;
    bool persistent_ = false;
};

}  // namespace twig

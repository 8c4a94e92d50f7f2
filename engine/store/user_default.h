// The persistent key-value store: one SQLite file, "settings.sqlite" in the writable directory,
// table settings(key TEXT PRIMARY KEY, type TEXT NOT NULL, value) with types bool, int, float, text.
// A key never written reads as its type's default. flush() makes every earlier write durable.
#pragma once
#include <string>

struct sqlite3;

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
    void flush();

    const std::string& getFilePath() const { return path_; }

private:
    UserDefault() = default;
    ~UserDefault();
    void open();
    sqlite3* db_ = nullptr;
    std::string path_;
};

}  // namespace twig

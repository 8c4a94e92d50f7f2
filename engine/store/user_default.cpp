#include "engine/store/user_default.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/safe_file.h"

namespace fs = std::filesystem;

namespace twig {

namespace {

UserDefault* s_instance = nullptr;
std::function<void(const std::string&)> s_cannotSave;

const char* const kFileName = "settings.sqlite";
const char* const kAside = ".corrupt-";
// Damaged files kept beside the store, newest first; each can be as big as the store was.
const int kKeepAside = 3;
// How long opening or writing waits for another program's lock before going on in memory: the
// launch writes before the first frame.
const int kBusyMs = 200;
// While another program holds the file: how often it is tried again, and after how long the
// player is told that the progress is not being saved.
const double kRetrySeconds = 0.25;
const double kTellAfterSeconds = 10;

// Every value is written in its own autocommit transaction and the database runs in WAL mode
// with synchronous=FULL: a set returns only after its log frame has been fsync'ed, so a value is
// on disk before the next line of game code runs and survives a kill (even a power cut). flush()
// then only folds the log back into the main file. Where WAL is refused (no shared memory on the
// file system) SQLite stays on its rollback journal, which FULL makes just as durable.
// The table's definition as SQLite keeps it in sqlite_master; anything else is not our store.
// Created only if missing: another process may be creating it in the same moment.
#define PW_SETTINGS_COLUMNS "settings(key TEXT PRIMARY KEY, type TEXT NOT NULL, value)"
const char* const kTableSql = "CREATE TABLE " PW_SETTINGS_COLUMNS;
const char* const kCreateTable = "CREATE TABLE IF NOT EXISTS " PW_SETTINGS_COLUMNS;
const char* const kGet = "SELECT type, value FROM settings WHERE key = ?1";
const char* const kPut =
    "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
const char* const kDelete = "DELETE FROM settings WHERE key = ?1";
// A table scan that trusts no index: the rows of a store whose index is damaged.
const char* const kScan = "SELECT key, type, value FROM settings NOT INDEXED";

bool isCorruption(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool isBusy(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// The header's write version (byte 18): above 2, SQLite opens the file for reading only and no
// write will ever land. 0 when the header cannot be read.
int writeVersion(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    unsigned char header[20] = {};
    ssize_t n = ::pread(fd, header, sizeof header, 0);
    ::close(fd);
    return n == static_cast<ssize_t>(sizeof header) ? header[18] : 0;
}

// The n of "<store>.corrupt-<n>", or 0 when name is not one (its log and journal included).
long asideNumber(const std::string& name, const std::string& stem) {
    if (name.rfind(stem, 0) != 0) return 0;
    std::string rest = name.substr(stem.size());
    for (const char* suffix : {"-wal", "-journal", "-shm"}) {
        size_t len = std::char_traits<char>::length(suffix);
        if (rest.size() > len && rest.compare(rest.size() - len, len, suffix) == 0) {
            rest.resize(rest.size() - len);
            break;
        }
    }
    long n = 0;
    auto r = std::from_chars(rest.data(), rest.data() + rest.size(), n);
    return r.ec == std::errc() && r.ptr == rest.data() + rest.size() && n > 0 && rest[0] != '0' ? n : 0;
}

std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The whole text as a number: integers exactly, anything else through double.
bool parseInt(const std::string& text, int64_t& out) {
    std::string t = trimmed(text);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    const char* end = t.data() + t.size();
    auto r = std::from_chars(t.data(), end, out);
    return !t.empty() && r.ec == std::errc() && r.ptr == end;
}

bool parseDouble(const std::string& text, double& out) {
    std::string t = trimmed(text);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
#ifdef __EMSCRIPTEN__
    // The web's C++ library has no floating-point from_chars: strtod, held to the same grammar
    // (no sign twice, no hexadecimal, no spaces).
    if (t.empty() || t[0] == '+' || t.find_first_of("xX \t\n\r\f\v") != std::string::npos) return false;
    errno = 0;
    char* stop = nullptr;
    double v = std::strtod(t.c_str(), &stop);
    if (stop != t.c_str() + t.size() || errno == ERANGE) return false;
    out = v;
    return true;
#else
    const char* end = t.data() + t.size();
    auto r = std::from_chars(t.data(), end, out);
    return !t.empty() && r.ec == std::errc() && r.ptr == end;
#endif
}

int clampToInt(int64_t v) {
    if (v < INT_MIN) return INT_MIN;
    if (v > INT_MAX) return INT_MAX;
    return static_cast<int>(v);
}

bool doubleToInt(double d, int& out) {
    if (std::isnan(d)) return false;
    d = std::trunc(d);
    if (d <= static_cast<double>(INT_MIN))
        out = INT_MIN;
    else if (d >= static_cast<double>(INT_MAX))
        out = INT_MAX;
    else
        out = static_cast<int>(d);
    return true;
}

std::string floatToText(float f) {
    char buf[64];
#ifdef __EMSCRIPTEN__
    // The shortest text that reads back as the same float, as to_chars gives elsewhere.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(f));
        if (std::strtof(buf, nullptr) == f || std::isnan(f)) break;
    }
    return buf;
#else
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
#endif
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string columnText(sqlite3_stmt* st, int col) {
    const unsigned char* t = sqlite3_column_text(st, col);
    return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st, col)) : std::string();
}

// Runs a statement that returns no rows we need; returns the last result code.
int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// A file URI for a path, with the characters URIs reserve escaped.
std::string fileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            uri += buf;
        } else {
            uri += c;
        }
    }
    return uri + "?" + query;
}

}  // namespace

struct UserDefault::Row {
    enum Kind { Bool, Int, Float, Text, Null } kind = Null;
    int64_t i = 0;
    double d = 0;
    std::string text;

    static const char* typeName(Kind k) {
        switch (k) {
            case Bool:
                return "bool";
            case Int:
                return "int";
            case Float:
                return "float";
            case Text:
                return "text";
            case Null:
                break;
        }
        return nullptr;
    }
};

// One legible row of a damaged store, as it was stored.
struct UserDefault::Salvaged {
    std::string key, type;
    Row value;
};

UserDefault& UserDefault::getInstance() {
    if (!s_instance) {
        s_instance = new UserDefault();
        s_instance->open();
    }
    return *s_instance;
}

void UserDefault::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

UserDefault::~UserDefault() {
    // A last look at a file another program held: its lock may be gone by now; and at a file
    // removed since the last write.
    if (waiting_) retryFile();
    remakeIfGone();
    close();
}

void UserDefault::close() {
    for (sqlite3_stmt** st : {&get_, &put_, &del_}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void UserDefault::open() {
    path_ = Files::getInstance().getWritableFolder() + kFileName;
    persistent_ = inMemory_ = waiting_ = false;
    salvaged_.clear();
    refuseLinkedStoreFiles();

    std::string why;
    OpenResult r = tryOpen(Access::Write, why, kBusyMs);
    if (r == OpenResult::Corrupt) {
        moveAside(why);
        // A file that could not be moved is still in the way; tryOpen then fails again and the
        // store reads what it can below.
        r = tryOpen(Access::Write, why, kBusyMs);
        if (r == OpenResult::Corrupt) r = OpenResult::Unavailable;
    }
    if (r == OpenResult::Ok) {
        persistent_ = true;
        restoreSalvaged(true);
        return;
    }
    // Not writable here (a read-only folder cannot even make the log's shared-memory file): read
    // what is there, so the progress on disk still shows, and keep this run's changes in memory.
    // immutable=1 reads the main file without the lock and shared-memory files. A file another
    // program holds has been waited for once already.
    const bool held = r == OpenResult::Busy;
    std::string cannotWrite = why;
    for (Access access : {Access::Read, Access::Immutable}) {
        if (tryOpen(access, why, held ? 0 : kBusyMs) == OpenResult::Ok) {
            if (held)
                waitForFile(cannotWrite);
            else
                keepInMemory(cannotWrite);
            return;
        }
    }
    log("twig", "settings store %s cannot be opened (%s); settings last only for this run", path_.c_str(),
        cannotWrite.c_str());
    std::vector<Salvaged> rows = std::move(salvaged_);
    toMemory(std::move(rows));
    if (held)
        waitForFile(cannotWrite);
    else
        tellCannotSave(cannotWrite);
}

UserDefault::OpenResult UserDefault::tryOpen(Access access, std::string& why, int busyMs) {
    close();
    int flags = access == Access::Write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    std::string name = path_;
    if (access == Access::Immutable) {
        flags |= SQLITE_OPEN_URI;
        name = fileUri(path_, "immutable=1");
    }
    int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
    auto fail = [&](int code, const std::string& reason) {
        why = reason;
        close();
        return isCorruption(code) ? OpenResult::Corrupt
               : isBusy(code)     ? OpenResult::Busy
                                  : OpenResult::Unavailable;
    };
    // What cannot be trusted is moved aside, but its legible rows are kept first.
    auto damaged = [&](const std::string& reason) {
        salvage();
        return fail(SQLITE_CORRUPT, reason);
    };
    if (rc != SQLITE_OK) return fail(rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    sqlite3_busy_timeout(db_, busyMs);
    // Until the file checks out, closing must leave its log alone: SQLite would otherwise fold
    // the log into a damaged file or delete it before it can be moved aside with it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Look before writing anything: a damaged file is moved aside exactly as it was found. The
    // full check also compares every index with the table (the table is tiny); a quick check
    // would pass a key index that leads a look-up to another row.
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &st, nullptr);
    if (rc != SQLITE_OK)
        return isCorruption(rc) ? damaged(sqlite3_errmsg(db_)) : fail(rc, sqlite3_errmsg(db_));
    std::string verdict;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) verdict += (verdict.empty() ? "" : ";") + columnText(st, 0);
    std::string stepError = sqlite3_errmsg(db_);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return isCorruption(rc) ? damaged(stepError) : fail(rc, stepError);
    if (verdict != "ok") {
        if (verdict.size() > 200) verdict = verdict.substr(0, 200) + "...";
        return damaged("damaged: " + verdict);
    }

    // Only our one table, exactly as we define it (a table with the right column names but an
    // integer key, a CHECK or STRICT would refuse our writes), and its key index.
    bool haveTable = false;
    std::string problem;
    rc = sqlite3_prepare_v2(db_, "SELECT type, name, sql FROM sqlite_master", -1, &st, nullptr);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db_));
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string type = columnText(st, 0);
        std::string name = columnText(st, 1);
        if (type == "table" && name == "settings") {
            haveTable = true;
            if (columnText(st, 2) != kTableSql && problem.empty()) problem = "wrong schema of table settings";
        } else if (!(type == "index" && name == "sqlite_autoindex_settings_1") && problem.empty()) {
            problem = "not a settings store: holds " + type + " " + name;
        }
    }
    stepError = sqlite3_errmsg(db_);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return fail(rc, stepError);
    if (!problem.empty()) return damaged(problem);
    // Sound, but no write would ever land: its rows go to a fresh file like a damaged one's.
    if (access == Access::Write) {
        int version = writeVersion(path_);
        if (version > 2)
            return damaged("SQLite only reads it: its header asks for write version " +
                           std::to_string(version));
    }

    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (access == Access::Write) {
        // Best effort: the in-memory store answers "memory" and that is fine.
        exec(db_, "PRAGMA journal_mode=WAL");
        exec(db_, "PRAGMA synchronous=FULL");
        if (!haveTable) {
            rc = exec(db_, kCreateTable);
            if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db_));
        }
        // Another program's lock shows here rather than at the launch's first write.
        rc = exec(db_, "BEGIN IMMEDIATE");
        if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db_));
        exec(db_, "ROLLBACK");
    }
    if (!prepareStatements() && access == Access::Write)
        return fail(sqlite3_errcode(db_), sqlite3_errmsg(db_));
    struct stat file;
    openedLink_ = ::lstat(path_.c_str(), &file) == 0 && S_ISLNK(file.st_mode);
    return OpenResult::Ok;
}

void UserDefault::salvage() {
    salvaged_.clear();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, kScan, -1, &st, nullptr) != SQLITE_OK) return;
    // A damaged index may have let a key in twice: the later row is the later write.
    std::map<std::string, Salvaged> rows;
    // The scan stops at the first page that cannot be read; the rows before it are sound.
    while (sqlite3_step(st) == SQLITE_ROW) {
        int storage = sqlite3_column_type(st, 2);
        if (sqlite3_column_type(st, 0) == SQLITE_NULL || storage == SQLITE_NULL) continue;
        Salvaged& r = rows[columnText(st, 0)];
        r.type = columnText(st, 1);
        r.value.kind = storage == SQLITE_INTEGER ? Row::Int
                       : storage == SQLITE_FLOAT ? Row::Float
                                                 : Row::Text;
        r.value.i = sqlite3_column_int64(st, 2);
        r.value.d = sqlite3_column_double(st, 2);
        r.value.text = columnText(st, 2);
    }
    sqlite3_finalize(st);
    for (auto& [key, row] : rows) {
        row.key = key;
        salvaged_.push_back(std::move(row));
    }
}

void UserDefault::restoreSalvaged(bool tell) {
    if (salvaged_.empty()) return;
    std::vector<Salvaged> rows = std::move(salvaged_);
    salvaged_.clear();
    transaction([&] {
        for (const Salvaged& r : rows) apply("write", [&] { return put(r.key, r.type.c_str(), r.value); });
    });
    if (tell)
        log("twig", "settings store %s: kept the %zu values that could still be read", path_.c_str(),
            rows.size());
}

bool UserDefault::prepareStatements() {
    return sqlite3_prepare_v2(db_, kGet, -1, &get_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, kPut, -1, &put_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, kDelete, -1, &del_, nullptr) == SQLITE_OK;
}

std::vector<UserDefault::Salvaged> UserDefault::allRows() {
    salvage();
    std::vector<Salvaged> rows = std::move(salvaged_);
    salvaged_.clear();
    return rows;
}

void UserDefault::toMemory(std::vector<Salvaged> rows) {
    // Row by row rather than page by page: a page copy would carry a header that refuses writes.
    close();
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        exec(db_, kCreateTable) != SQLITE_OK || !prepareStatements())
        report("moving to memory", sqlite3_errcode(db_));
    persistent_ = false;
    inMemory_ = true;
    salvaged_ = std::move(rows);
    restoreSalvaged(false);
}

void UserDefault::keepInMemory(const std::string& why) {
    toMemory(db_ ? allRows() : std::vector<Salvaged>());
    log("twig",
        "settings store %s cannot be written (%s); progress cannot be saved, this run keeps its changes in "
        "memory",
        path_.c_str(), why.c_str());
    tellCannotSave(why);
}

void UserDefault::waitForFile(const std::string& why) {
    if (!inMemory_) toMemory(db_ ? allRows() : std::vector<Salvaged>());
    if (waiting_) return;
    log("twig",
        "settings store %s is held by another program (%s); this run keeps its changes in memory and saves "
        "them once the file is free",
        path_.c_str(), why.c_str());
    waiting_ = true;
    waited_ = sinceTry_ = 0;
}

void UserDefault::fallBack(int rc, const std::string& why) {
    if (isBusy(rc))
        waitForFile(why);
    else
        keepInMemory(why);
}

void UserDefault::tellCannotSave(const std::string& why) {
    if (told_) return;
    told_ = true;
    if (s_cannotSave) s_cannotSave(why);
}

void UserDefault::setCannotSaveListener(std::function<void(const std::string&)> listener) {
    s_cannotSave = std::move(listener);
}

void UserDefault::remember(const std::string& key, const Row* value) {
    if (!waiting_) return;
    std::unique_ptr<Salvaged> change;
    if (value) change.reset(new Salvaged{key, Row::typeName(value->kind), *value});
    pending_.emplace_back(key, std::move(change));
}

void UserDefault::update(float dt) {
    if (!s_instance || !s_instance->waiting_) return;
    UserDefault& s = *s_instance;
    s.waited_ += dt;
    s.sinceTry_ += dt;
    if (s.sinceTry_ >= kRetrySeconds) s.retryFile();
    if (s.waiting_ && s.waited_ >= kTellAfterSeconds) s.tellCannotSave("held by another program");
}

bool UserDefault::retryFile() {
    if (!waiting_) return persistent_;
    sinceTry_ = 0;
    // A look that waits for nothing: can a write begin now?
    sqlite3* probe = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &probe, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(probe, 0);
        rc = exec(probe, "BEGIN IMMEDIATE");
        if (rc == SQLITE_OK) exec(probe, "ROLLBACK");
    }
    sqlite3_close_v2(probe);
    if (isBusy(rc)) return false;

    std::vector<Salvaged> rows = allRows();
    std::string why;
    OpenResult r = tryOpen(Access::Write, why, kBusyMs);
    // The other program may have left it damaged: then this run's values are all there is.
    bool fresh = false;
    if (r == OpenResult::Corrupt) {
        moveAside(why);
        r = tryOpen(Access::Write, why, kBusyMs);
        fresh = true;
    }
    salvaged_.clear();
    std::vector<std::pair<std::string, std::unique_ptr<Salvaged>>> changes = std::move(pending_);
    pending_.clear();
    if (r == OpenResult::Ok) {
        bool ok = exec(db_, "BEGIN IMMEDIATE") == SQLITE_OK;
        if (fresh)
            for (const Salvaged& row : rows)
                ok = ok && put(row.key, row.type.c_str(), row.value) == SQLITE_DONE;
        else
            for (const auto& [key, change] : changes)
                ok = ok &&
                     (change ? put(key, change->type.c_str(), change->value) : erase(key)) == SQLITE_DONE;
        ok = ok && exec(db_, "COMMIT") == SQLITE_OK;
        if (ok) {
            persistent_ = true;
            inMemory_ = false;
            waiting_ = false;
            log("twig", "settings store %s is free again; saved the %zu changes of this run", path_.c_str(),
                fresh ? rows.size() : changes.size());
            flush();
            return true;
        }
        rc = sqlite3_errcode(db_);
        why = sqlite3_errmsg(db_);
        exec(db_, "ROLLBACK");
        r = isBusy(rc) ? OpenResult::Busy : OpenResult::Unavailable;
    }
    toMemory(std::move(rows));
    if (r == OpenResult::Busy) {
        // Taken again in the meantime: the changes go on waiting.
        pending_ = std::move(changes);
        return false;
    }
    waiting_ = false;
    log("twig",
        "settings store %s cannot be written (%s); progress cannot be saved, this run keeps its changes in "
        "memory",
        path_.c_str(), why.c_str());
    tellCannotSave(why);
    return false;
}

void UserDefault::remakeIfGone() {
    if (!persistent_ || inTransaction_ || !db_) return;
    // lstat: a link put in its place (even a dangling one) is no store that went away, and is
    // never written through.
    struct stat st;
    if (::lstat(path_.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode) && !openedLink_) keepInMemory("a link took the place of the file");
        return;
    }
    if (errno != ENOENT && errno != ENOTDIR) return;
    // The open file still reads (it is only unlinked), but nothing written to it would be found
    // again: this run's values go whole into a new file where the old one was.
    std::vector<Salvaged> rows = allRows();
    std::string folder = fs::path(path_).parent_path().string();
    std::string why;
    OpenResult r = OpenResult::Unavailable;
    if (folder.empty() || ensurePrivateFolder(folder, &why))
        r = tryOpen(Access::Write, why, kBusyMs);
    else
        why = "its folder cannot be made again: " + why;
    if (r == OpenResult::Ok) {
        log("twig",
            "settings store %s was removed while the game ran; made it again with the %zu values of this run",
            path_.c_str(), rows.size());
        salvaged_ = std::move(rows);
        restoreSalvaged(false);
        flush();
        return;
    }
    toMemory(std::move(rows));
    log("twig",
        "settings store %s was removed and cannot be made again (%s); progress cannot be saved, this run "
        "keeps "
        "its changes in memory",
        path_.c_str(), why.c_str());
    tellCannotSave(why);
}

// SQLite follows a link where the store or its log should be: a dangling one would make a store
// outside the data folder, one to another store would write into it. The store's files are plain
// files; anything else is moved out of the way, never written through.
void UserDefault::refuseLinkedStoreFiles() {
    if (path_.empty() || path_ == ":memory:") return;
    for (const char* suffix : {"-wal", "-journal", "-shm"}) {
        const std::string p = path_ + suffix;
        if (isPlainFileOrAbsent(p)) continue;
        // The link itself goes; what it points at is left as it is.
        if (::unlink(p.c_str()) == 0)
            log("twig", "settings store %s: removed %s, a link or not a plain file", path_.c_str(),
                p.c_str());
    }
    if (!isPlainFileOrAbsent(path_)) moveAside("a link or not a plain file");
}

void UserDefault::moveAside(const std::string& why) {
    close();
    std::error_code ec;
    // Numbered after the newest one kept, so the numbers tell the order even once old ones go.
    const fs::path dir = fs::path(path_).parent_path();
    const std::string stem = fs::path(path_).filename().string() + kAside;
    long next = 1;
    for (auto it = fs::directory_iterator(dir.empty() ? "." : dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        next = std::max(next, asideNumber(it->path().filename().string(), stem) + 1);
    for (long n = next; n < next + 100000; ++n) {
        std::string target = path_ + kAside + std::to_string(n);
        // link() fails instead of replacing an existing name, so an earlier copy is never lost
        // even if two processes race; rename() is the fallback where hard links are refused.
        bool moved = false;
        if (::link(path_.c_str(), target.c_str()) == 0) {
            moved = ::unlink(path_.c_str()) == 0;
        } else if (errno == EEXIST) {
            continue;
        } else if (!fs::exists(target, ec)) {
            moved = std::rename(path_.c_str(), target.c_str()) == 0;
        } else {
            continue;
        }
        if (!moved) break;
        // The log and journal belong to the damaged file; a stale log next to the fresh store
        // would be replayed into it. The shared-memory index is rebuilt from the log anyway.
        for (const char* suffix : {"-wal", "-journal"}) {
            if (fs::exists(path_ + suffix, ec)) fs::rename(path_ + suffix, target + suffix, ec);
        }
        fs::remove(path_ + "-shm", ec);
        log("twig", "settings store %s is unreadable (%s); moved it to %s and started on defaults",
            path_.c_str(), why.c_str(), target.c_str());
        pruneAside();
        return;
    }
    log("twig", "settings store %s is unreadable (%s) and could not be moved aside", path_.c_str(),
        why.c_str());
}

void UserDefault::pruneAside() {
    std::error_code ec;
    const fs::path dir = fs::path(path_).parent_path();
    const std::string stem = fs::path(path_).filename().string() + kAside;
    std::map<long, std::vector<fs::path>, std::greater<long>> byNumber;
    for (auto it = fs::directory_iterator(dir.empty() ? "." : dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        if (long n = asideNumber(it->path().filename().string(), stem)) byNumber[n].push_back(it->path());
    int kept = 0;
    for (auto& [n, files] : byNumber) {
        if (++kept <= kKeepAside) continue;
        // A link is removed itself, never what it points at.
        for (const fs::path& f : files) fs::remove(f, ec);
        log("twig", "settings store: removed the old damaged copy %s%ld", stem.c_str(), n);
    }
}

void UserDefault::report(const char* what, int rc) {
    log("twig", "settings store: %s failed: %s", what, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
}

bool UserDefault::fetch(const std::string& key, Row& row) {
    if (!get_) return false;
    sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(get_);
    bool found = rc == SQLITE_ROW;
    if (found) {
        std::string type = columnText(get_, 0);
        int storage = sqlite3_column_type(get_, 1);
        row.i = sqlite3_column_int64(get_, 1);
        row.d = sqlite3_column_double(get_, 1);
        row.text = columnText(get_, 1);
        if (type == "bool")
            row.kind = Row::Bool;
        else if (type == "int")
            row.kind = Row::Int;
        else if (type == "float")
            row.kind = Row::Float;
        else if (type == "text")
            row.kind = Row::Text;
        // A type name we never write: go by what SQLite holds.
        else if (storage == SQLITE_INTEGER)
            row.kind = Row::Int;
        else if (storage == SQLITE_FLOAT)
            row.kind = Row::Float;
        else if (storage == SQLITE_TEXT || storage == SQLITE_BLOB)
            row.kind = Row::Text;
        if (storage == SQLITE_NULL) row.kind = Row::Null;
    } else if (rc != SQLITE_DONE) {
        report("read", rc);
    }
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    return found && row.kind != Row::Null;
}

int UserDefault::put(const std::string& key, const char* type, const Row& value) {
    if (!put_) return SQLITE_MISUSE;
    sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(put_, 2, type, -1, SQLITE_TRANSIENT);
    switch (value.kind) {
        case Row::Bool:
        case Row::Int:
            sqlite3_bind_int64(put_, 3, value.i);
            break;
        case Row::Float:
            sqlite3_bind_double(put_, 3, value.d);
            break;
        case Row::Text:
            sqlite3_bind_text(put_, 3, value.text.data(), static_cast<int>(value.text.size()),
                              SQLITE_TRANSIENT);
            break;
        case Row::Null:
            sqlite3_bind_null(put_, 3);
            break;
    }
    int rc = sqlite3_step(put_);
    sqlite3_reset(put_);
    sqlite3_clear_bindings(put_);
    return rc;
}

void UserDefault::apply(const char* what, const std::function<int()>& change) {
    if (!db_) return;
    int rc = change();
    if (rc == SQLITE_DONE) return;
    std::string why = sqlite3_errmsg(db_);
    if (inTransaction_) {
        if (!transactionFailed_) transactionError_ = why, transactionRc_ = rc;
        transactionFailed_ = true;
        return;
    }
    if (inMemory_) {
        report(what, rc);
        return;
    }
    fallBack(rc, why);
    rc = change();
    if (rc != SQLITE_DONE) report(what, rc);
}

void UserDefault::write(const std::string& key, const Row& value) {
    remakeIfGone();
    apply("write", [&] { return put(key, Row::typeName(value.kind), value); });
    remember(key, &value);
}

int UserDefault::erase(const std::string& key) {
    if (!del_) return SQLITE_MISUSE;
    sqlite3_bind_text(del_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(del_);
    sqlite3_reset(del_);
    sqlite3_clear_bindings(del_);
    return rc;
}

bool UserDefault::getBoolForKey(const std::string& key, bool def) {
    Row row;
    if (!fetch(key, row)) return def;
    switch (row.kind) {
        case Row::Bool:
        case Row::Int:
            return row.i != 0;
        case Row::Float:
            return std::isnan(row.d) ? def : row.d != 0;
        case Row::Text: {
            std::string t = lower(trimmed(row.text));
            if (t == "true" || t == "yes" || t == "on") return true;
            if (t == "false" || t == "no" || t == "off" || t.empty()) return false;
            double d;
            if (parseDouble(t, d) && !std::isnan(d)) return d != 0;
            return def;
        }
        case Row::Null:
            break;
    }
    return def;
}

int UserDefault::getIntegerForKey(const std::string& key, int def) {
    Row row;
    if (!fetch(key, row)) return def;
    int out = def;
    switch (row.kind) {
        case Row::Bool:
        case Row::Int:
            return clampToInt(row.i);
        case Row::Float:
            return doubleToInt(row.d, out) ? out : def;
        case Row::Text: {
            int64_t i;
            if (parseInt(row.text, i)) return clampToInt(i);
            double d;
            if (parseDouble(row.text, d) && doubleToInt(d, out)) return out;
            return def;
        }
        case Row::Null:
            break;
    }
    return def;
}

float UserDefault::getFloatForKey(const std::string& key, float def) {
    Row row;
    if (!fetch(key, row)) return def;
    switch (row.kind) {
        case Row::Bool:
        case Row::Int:
            return static_cast<float>(row.i);
        case Row::Float:
            return static_cast<float>(row.d);
        case Row::Text: {
            double d;
            return parseDouble(row.text, d) ? static_cast<float>(d) : def;
        }
        case Row::Null:
            break;
    }
    return def;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& def) {
    Row row;
    if (!fetch(key, row)) return def;
    switch (row.kind) {
        case Row::Bool:
            return row.i != 0 ? "true" : "false";
        case Row::Int:
            return std::to_string(row.i);
        case Row::Float:
            return floatToText(static_cast<float>(row.d));
        case Row::Text:
            return row.text;
        case Row::Null:
            break;
    }
    return def;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    Row row;
    row.kind = Row::Bool;
    row.i = value ? 1 : 0;
    write(key, row);
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    Row row;
    row.kind = Row::Int;
    row.i = value;
    write(key, row);
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    Row row;
    row.kind = Row::Float;
    // A float widens to double exactly, so it reads back bit for bit.
    row.d = static_cast<double>(value);
    write(key, row);
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    Row row;
    row.kind = Row::Text;
    row.text = value;
    write(key, row);
}

bool UserDefault::hasKey(const std::string& key) {
    Row row;
    return fetch(key, row);
}

void UserDefault::deleteValueForKey(const std::string& key) {
    remakeIfGone();
    apply("delete", [&] { return erase(key); });
    remember(key, nullptr);
}

void UserDefault::transaction(const std::function<void()>& writes) {
    if (!inTransaction_) remakeIfGone();
    if (!db_ || inTransaction_ || exec(db_, "BEGIN IMMEDIATE") != SQLITE_OK) {
        // Nested, or a file that refuses even to begin: the writes move the store to memory
        // themselves on their first failure.
        writes();
        return;
    }
    inTransaction_ = true;
    transactionFailed_ = false;
    writes();
    inTransaction_ = false;
    int rc = transactionFailed_ ? transactionRc_ : exec(db_, "COMMIT");
    if (!transactionFailed_ && rc == SQLITE_OK) return;
    std::string why = transactionFailed_ ? transactionError_ : sqlite3_errmsg(db_);
    exec(db_, "ROLLBACK");
    if (inMemory_) {
        log("twig", "settings store: a group of writes failed: %s", why.c_str());
        return;
    }
    fallBack(rc, why);
    writes();
}

void UserDefault::flush() {
    if (!db_ || !persistent_ || inTransaction_) return;
    // Every write is already committed and synced; folding the log into the main file keeps the
    // log short and leaves a self-contained settings.sqlite.
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) report("flush", rc);
}

}  // namespace twig

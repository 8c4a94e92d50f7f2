// Another program holding the settings store's write lock, as a test needs it.
#pragma once
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace pw_test {

// Another program holding the store's write lock, in a process of its own, from the moment the
// constructor returns until release() or, with holdSeconds, until that time has passed.
class OtherProgramLock {
public:
    OtherProgramLock(const std::string& file, bool rollbackJournal, double holdSeconds = 0) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            sqlite3* db = nullptr;
            sqlite3_open(file.c_str(), &db);
            // In a rollback journal an exclusive lock keeps readers out too; in WAL only writers.
            if (rollbackJournal) sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
            int rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
            char c = rc == SQLITE_OK ? 'L' : 'x';
            (void)!write(fromChild[1], &c, 1);
            if (holdSeconds > 0)
                usleep(static_cast<useconds_t>(holdSeconds * 1e6));
            else
                (void)!read(toChild[0], &c, 1);
            _exit(0);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        toChild_ = toChild[1];
        char c = 0;
        locked_ = read(fromChild[0], &c, 1) == 1 && c == 'L';
        ::close(fromChild[0]);
    }
    ~OtherProgramLock() { release(); }
    bool locked() const { return locked_; }
    void release() {
        if (toChild_ >= 0) {
            // The child's read ends at the close (a write could meet a child already gone).
            ::close(toChild_);
            toChild_ = -1;
        }
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    bool locked_ = false;
};

}  // namespace pw_test

#pragma once

#include <QLockFile>
#include <QString>

#include <chrono>

// "Is another instance of this installation running for this user?", answered by a lock
// file that the running instance holds for its whole life. The file is keyed by the
// program's absolute path and the user, so other installations and other users do not
// count. A lock left by a process that died is taken over.
class InstanceLock
{
public:
    // programPath: the absolute path of the program file; user: who runs it.
    InstanceLock(const QString &programPath, const QString &user);
    // This program, this user.
    InstanceLock();
    // A lock at a given path: one per thing that only one client may use at a time.
    struct AtFile {
        QString path;
    };
    explicit InstanceLock(const AtFile &file);

    // False when another instance holds the lock for the whole wait.
    bool tryLock(std::chrono::milliseconds wait = std::chrono::milliseconds::zero());
    void unlock();
    // After a tryLock() that failed: whether another process holds the lock (rather than the
    // lock file could not be made at all, as in a read-only folder).
    bool heldElsewhere() const;
    bool isLocked() const;

    QString filePath() const { return path; }

    static QString currentUser();
    // Where the lock of that program and user lives (in the user's runtime directory).
    static QString filePathFor(const QString &programPath, const QString &user);

private:
    QString path;
    QLockFile lockFile;
};

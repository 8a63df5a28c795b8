#pragma once

#include <QByteArray>
#include <QString>

// The directory that holds the launcher's own program file. Everything the launcher
// touches lies here: the write-test file, the leftover "_tmp" cache and the client program.
class LauncherDirectory
{
public:
    explicit LauncherDirectory(const QString &path);

    QString path() const { return dirPath; }
    // path + "/" + name
    QString filePath(const QString &name) const;

    // True when a file could be created, written and deleted here.
    bool writeTest() const;
    // Removes "_tmp" with everything in it; only reported on the debug output.
    bool removeCacheDir() const;
    // Replaces (or creates) the program file `name` with `content` atomically: a failed or
    // short write leaves the old file whole. The result can be executed.
    bool writeProgram(const QString &name, const QByteArray &content, QString *errorText = nullptr) const;

private:
    QString dirPath;
};

// Deletes a directory tree; stops at the first entry that cannot be deleted. A missing
// directory counts as removed. Symbolic links are removed as links, never followed.
bool removeDirRecursive(const QString &path);

// Lower-case hexadecimal SHA-1 of a file's whole content; empty when it cannot be read.
QString fileSha1(const QString &path);
// Lower-case hexadecimal SHA-1 of `data`.
QString dataSha1(const QByteArray &data);

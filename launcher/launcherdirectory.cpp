/*
 * Handles the files beside the launcher: it tests write access, clears the cache tree, replaces a
 * program file and computes SHA-1 digests. The class only joins names to its directory path, and
 * the free functions below do the recursion and the hashing. Nothing is kept open between calls.
 */
#include "launcherdirectory.h"

#include "programwriter.h"
#include "sha1digest.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

LauncherDirectory::LauncherDirectory(const QString &path)
    : dirPath(path)
{
}

QString LauncherDirectory::filePath(const QString &name) const
{
    return dirPath + QLatin1Char('/') + name;
}

bool LauncherDirectory::writeTest() const
{
    const QString testPath = filePath(QStringLiteral("writeTest.txt"));
    qDebug().noquote() << "Write test : " + testPath;
    QFile file(testPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write("dir is writeble!");
    file.close();
    // Deleting counts too: a folder that lets files be created but not removed fails the test.
    return file.remove();
}

bool LauncherDirectory::removeCacheDir() const
{
    const bool removed = removeDirRecursive(filePath(QStringLiteral("_tmp")));
    qDebug().noquote() << (removed ? "cache dir removed" : "cache dir remove ERROR");
    return removed;
}

bool LauncherDirectory::writeProgram(const QString &name, const QByteArray &content, QString *errorText) const
{
    ProgramWriter program(filePath(name));
    // The && chain stops at the first failure, so commit() runs only after the whole content was
    // written.
    const bool ok = program.open() && program.write(content.constData(), content.size()) && program.commit();
    if (!ok) {
        if (errorText)
            *errorText = program.errorText();
        program.discard();
    }
    return ok;
}

bool removeDirRecursive(const QString &path)
{
    QDir dir(path);
    if (!dir.exists())
        return true;

    // Hidden and system entries must be listed as well, since rmdir() refuses a directory that
    // still holds anything. On Unix the System filter also brings in broken links.
    const QFileInfoList entries = dir.entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDir::DirsFirst | QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink()) {
            if (!removeDirRecursive(entry.absoluteFilePath()))
                return false;
        } else {
            // A link is deleted as itself: following it could empty a folder outside "_tmp".
            qDebug().noquote() << "REMORE RECURSE: " + entry.absoluteFilePath();
            if (!QFile::remove(entry.absoluteFilePath()))
                return false;
        }
    }
    qDebug().noquote() << "REMORE RECURSE: " + path;
    return QDir().rmdir(path);
}

QString fileSha1(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    Sha1Digest hash;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        // A read error returns an empty string, not the digest of the part read so far, which
        // would look like a valid result.
        if (n < 0)
            return QString();
        if (n == 0)
            break;
        hash.addData(QByteArrayView(chunk.constData(), n));
    }
    return hash.hexResult();
}

QString dataSha1(const QByteArray &data)
{
    Sha1Digest hash;
    hash.addData(data);
    return hash.hexResult();
}

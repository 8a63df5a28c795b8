#include "launcherdirectory.h"

#include "sha1digest.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    const QString target = filePath(name);
    const QFileInfo old(target);
    // A new program gets rwxr-xr-x; an old one keeps its permissions, plus execute for
    // whoever may read it, so the replaced client still starts.
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::ExeOther;
    if (old.exists()) {
        permissions = old.permissions() | QFileDevice::ExeOwner;
        if (permissions & QFileDevice::ReadGroup)
            permissions |= QFileDevice::ExeGroup;
        if (permissions & QFileDevice::ReadOther)
            permissions |= QFileDevice::ExeOther;
        permissions &= ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    }

    QSaveFile file(target);
    bool ok = file.open(QIODevice::WriteOnly);
    ok = ok && file.write(content) == content.size();
    ok = ok && file.setPermissions(permissions);
    if (ok) {
        ok = file.commit();
    } else {
        file.cancelWriting();
    }
    if (!ok && errorText)
        *errorText = QStringLiteral("Cannot write %1: %2").arg(target, file.errorString());
    return ok;
}

bool removeDirRecursive(const QString &path)
{
    QDir dir(path);
    if (!dir.exists())
        return true;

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

/*
 * Wraps a QLockFile whose path is either given by the caller or derived from program and user. The
 * derived path is a hash of both, so two starts of one program by one user arrive at the same file
 * without sharing anything else. heldElsewhere() reads the error left by the last tryLock(), so it
 * has to be asked after that call.
 */
#include "instancelock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// lockFile is built from path, so path must stay declared before it in the class.
InstanceLock::InstanceLock(const QString &programPath, const QString &user)
    : path(filePathFor(programPath, user)), lockFile(path)
{
    // A running client may hold its lock for days: only a dead owner makes it stale.
    lockFile.setStaleLockTime(std::chrono::milliseconds::zero());
}

InstanceLock::InstanceLock(const AtFile &file)
    : path(file.path), lockFile(path)
{
    lockFile.setStaleLockTime(std::chrono::milliseconds::zero());
    // The folder of a first start is still to be made.
    QDir().mkpath(QFileInfo(path).path());
}

InstanceLock::InstanceLock()
    : InstanceLock(QCoreApplication::applicationFilePath(), currentUser())
{
}

bool InstanceLock::tryLock(std::chrono::milliseconds wait)
{
    return lockFile.tryLock(wait);
}

void InstanceLock::unlock()
{
    lockFile.unlock();
}

bool InstanceLock::heldElsewhere() const
{
    return lockFile.error() == QLockFile::LockFailedError;
}

bool InstanceLock::isLocked() const
{
    return lockFile.isLocked();
}

QString InstanceLock::currentUser()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERDOMAIN") + QLatin1Char('\\') + qEnvironmentVariable("USERNAME");
#endif
}

QString InstanceLock::filePathFor(const QString &programPath, const QString &user)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    const QFileInfo info(programPath);
    // Resolves symbolic links, so a start through a link meets the same lock. It is empty for a
    // file that does not exist, hence the fallback.
    QString program = info.canonicalFilePath();
    if (program.isEmpty())
        program = QDir::cleanPath(info.absoluteFilePath());
    // The newline keeps the two parts apart: without it, "/a" with "b1" and "/ab" with "1" would
    // share a key.
    const QByteArray key = QCryptographicHash::hash(
        program.toUtf8() + '\n' + user.toUtf8(), QCryptographicHash::Sha1).toHex();
    return dir + QStringLiteral("/corvane-downloader-") + QString::fromLatin1(key)
        + QStringLiteral(".lock");
}

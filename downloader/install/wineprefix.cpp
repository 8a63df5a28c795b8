/*
 * Translates paths between Wine's drives and the local file system, and works out the log file and
 * environment for a program run in the prefix. localPath resolves a path as text and joins it to
 * the drive's root, which driveRoot gets from the links in "dosdevices"; whether the result exists
 * is not looked at. The only state that changes after construction is the memory of drive links,
 * which holdDriveLinks governs.
 */
#include "wineprefix.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// path's parts with "." and ".." applied; nothing when ".." climbs above the start.
std::optional<QStringList> resolvedParts(QStringView path)
{
    QStringList parts;
    for (QStringView part : path.tokenize(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            // ".." with nothing left to remove would leave the root, so the whole path is refused:
            // "a/../b" gives "b", "a/../../b" gives nothing.
            if (parts.isEmpty())
                return std::nullopt;
            parts.removeLast();
            continue;
        }
        parts.append(part.toString());
    }
    return parts;
}

} // namespace

WinePrefix::WinePrefix(QString directory) : m_directory(std::move(directory)) {}

QString WinePrefix::defaultDirectory()
{
    return QDir::current().absoluteFilePath(QStringLiteral("cache/wine"));
}

// Switching either way forgets the links, so a hold begins with fresh reads and none of its
// answers outlive it.
void WinePrefix::holdDriveLinks(bool held)
{
    m_linksHeld = held;
    m_heldRoots.clear();
}

std::optional<QString> WinePrefix::driveRoot(QChar drive) const
{
    if (m_linksHeld) {
        const auto known = m_heldRoots.constFind(drive);
        if (known != m_heldRoots.cend())
            return *known;
    }
    const QString link = m_directory + QStringLiteral("/dosdevices/") + drive + QLatin1Char(':');
    const QFileInfo info(link);
    std::optional<QString> root = info.symLinkTarget();
    // The target is empty for anything but a link; a plain folder in the link's place then serves
    // as the root itself.
    if (root->isEmpty())
        root = info.isDir() ? std::optional<QString>(link) : std::nullopt;
    if (m_linksHeld)
        m_heldRoots.insert(drive, root);
    return root;
}

std::optional<QString> WinePrefix::localPath(const QString &windowsPath) const
{
    QString path = windowsPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A local path begins with "/"; "\" begins a drive-relative or network path of Windows.
    if (windowsPath.startsWith(QLatin1Char('/')) && !path.startsWith(QLatin1String("//"))) {
        const std::optional<QStringList> parts = resolvedParts(path);
        if (!parts)
            return std::nullopt;
        return QLatin1Char('/') + parts->join(QLatin1Char('/'));
    }
    // Only an ASCII letter, a colon and then the end or a separator pass: "C:" and "C:/X" do, the
    // drive-relative "C:X" does not.
    const bool onDrive = path.size() >= 2 && path[0].isLetter() && path[0].unicode() < 128
                         && path[1] == QLatin1Char(':')
                         && (path.size() == 2 || path[2] == QLatin1Char('/'));
    if (!onDrive)
        return std::nullopt;
    const std::optional<QString> driveRootPath = driveRoot(path[0].toLower());
    if (!driveRootPath)
        return std::nullopt;
    const QString &root = *driveRootPath;
    const std::optional<QStringList> parts = resolvedParts(QStringView(path).mid(2));
    if (!parts)
        return std::nullopt;
    if (parts->isEmpty())
        return root;
    // A root of "/" already ends with the separator: "Z:\home\x" becomes "/home/x", not
    // "//home/x".
    return (root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'))
           + parts->join(QLatin1Char('/'));
}

QString WinePrefix::windowsPath(const QString &localPath)
{
    return QStringLiteral("Z:") + QString(localPath).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

QString WinePrefix::logPath(const QString &gameTitle) const
{
    QString name = gameTitle.trimmed();
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    // A blank title would leave no name, and a leading dot would hide the file: "" becomes "game",
    // ".x" becomes "game.x".
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1String("game"));
    // Cut at whole characters (a surrogate pair stays whole) to the bytes a file name has
    // room for; the title's own digest keeps apart titles that clean up to the same name.
    QByteArray bytes;
    for (qsizetype i = 0; i < name.size();) {
        const qsizetype length = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const QByteArray character = name.mid(i, length).toUtf8();
        if (bytes.size() + character.size() > logNameBytes)
            break;
        bytes += character;
        i += length;
    }
    const QByteArray digest =
        QCryptographicHash::hash(gameTitle.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    const QFileInfo prefix(m_directory);
    // At most 120 bytes of name, 1 for the dash, 16 of digest and 4 for ".log" make 141, within
    // the 143 allowed.
    return prefix.absolutePath() + QStringLiteral("/wine-logs/") + QString::fromUtf8(bytes)
           + QLatin1Char('-') + QString::fromLatin1(digest) + QStringLiteral(".log");
}

QProcessEnvironment WinePrefix::environment(QProcessEnvironment base) const
{
    // A WINEDEBUG already in base is kept; the two variables below replace whatever base holds.
    if (!base.contains(QStringLiteral("WINEDEBUG")))
        base.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("fixme-all"));
    base.insert(QStringLiteral("WINEPREFIX"), m_directory);
    base.insert(QStringLiteral("WINEDLLOVERRIDES"), QString::fromLatin1(dllOverrides));
    return base;
}

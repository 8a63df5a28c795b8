#include "wineprefix.h"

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
    const bool onDrive = path.size() >= 2 && path[0].isLetter() && path[0].unicode() < 128
                         && path[1] == QLatin1Char(':')
                         && (path.size() == 2 || path[2] == QLatin1Char('/'));
    if (!onDrive)
        return std::nullopt;
    const QString link = m_directory + QStringLiteral("/dosdevices/") + path[0].toLower()
                         + QLatin1Char(':');
    const QFileInfo drive(link);
    QString root = drive.symLinkTarget();
    if (root.isEmpty()) {
        if (!drive.isDir())
            return std::nullopt;
        root = link;
    }
    const std::optional<QStringList> parts = resolvedParts(QStringView(path).mid(2));
    if (!parts)
        return std::nullopt;
    if (parts->isEmpty())
        return root;
    return (root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'))
           + parts->join(QLatin1Char('/'));
}

QProcessEnvironment WinePrefix::environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("WINEPREFIX"), m_directory);
    base.insert(QStringLiteral("WINEDLLOVERRIDES"), QString::fromLatin1(dllOverrides));
    return base;
}

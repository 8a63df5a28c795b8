/*
 * Finds the real spelling of a path whose letter case may differ from the disk's, by walking it
 * from the root one component at a time. On Windows the path is returned as it is.
 */
#include "windowspath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace WindowsPath {

QString resolveCase(const QString &path)
{
#ifdef Q_OS_WIN
    return path;
#else
    // Relative paths are returned unchanged, as are those that already exist.
    if (path.isEmpty() || QFileInfo::exists(path) || !path.startsWith(QLatin1Char('/')))
        return path;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString resolved;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        const QString folder = resolved.isEmpty() ? QStringLiteral("/") : resolved;
        QString found;
        // An exact match wins over other spellings and saves listing the folder.
        if (QFileInfo::exists(folder + (resolved.isEmpty() ? QString() : QStringLiteral("/")) + part)) {
            found = part;
        } else {
            const QStringList entries = QDir(folder).entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
            for (const QString &entry : entries) {
                // Entries come unsorted, so the smallest name is taken to keep the choice stable:
                // "Setup.exe" before "setup.exe".
                if (entry.compare(part, Qt::CaseInsensitive) == 0 && (found.isEmpty() || entry < found))
                    found = entry;
            }
        }
        if (found.isEmpty()) {
            // Nothing there by that name: the rest as written.
            for (qsizetype j = i; j < parts.size(); ++j)
                resolved += QLatin1Char('/') + parts.at(j);
            break;
        }
        resolved += QLatin1Char('/') + found;
    }
    // Splitting dropped the closing slash.
    if (path.endsWith(QLatin1Char('/')) && !resolved.endsWith(QLatin1Char('/')))
        resolved += QLatin1Char('/');
    return resolved.isEmpty() ? path : resolved;
#endif
}

} // namespace WindowsPath

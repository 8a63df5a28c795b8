#include "installcommands.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString installed(const QString &debianPath, const QString &onPath)
{
    const QFileInfo debian(debianPath);
    if (debian.isFile() && debian.isExecutable())
        return debianPath;
    return onPath;
}

} // namespace

QString InstallCommands::defaultWine32()
{
    return installed(QStringLiteral("/usr/lib/wine/wine"), QStringLiteral("wine"));
}

QString InstallCommands::defaultWine64()
{
    const QString wine64 = installed(QStringLiteral("/usr/lib/wine/wine64"), QStringLiteral("wine64"));
    // Where Wine installs one loader only (a 64-bit build with its own 32-bit support), it
    // is "wine".
    if (wine64 == QLatin1String("wine64") && QStandardPaths::findExecutable(wine64).isEmpty())
        return QStringLiteral("wine");
    return wine64;
}

/*
 * Spells out the root of a registry key path and picks the registry implementation at compile
 * time, so callers need InstallRegistry alone.
 */
#include "installregistry.h"

#include "wineregistry.h"

#ifdef Q_OS_WIN
#include "nativeregistry_win.h"
#endif

QString InstallRegistry::withFullRoot(const QString &keyPath)
{
    static constexpr struct {
        QLatin1String full;
        QLatin1String brief;
    } roots[] = {
        {QLatin1String("HKEY_LOCAL_MACHINE"), QLatin1String("HKLM")},
        {QLatin1String("HKEY_CURRENT_USER"), QLatin1String("HKCU")},
        {QLatin1String("HKEY_CLASSES_ROOT"), QLatin1String("HKCR")},
        {QLatin1String("HKEY_USERS"), QLatin1String("HKU")},
        {QLatin1String("HKEY_CURRENT_CONFIG"), QLatin1String("HKCC")},
    };
    const qsizetype end = keyPath.indexOf(QLatin1Char('\\'));
    // The whole first component must match: "hklm\Software\X" has end = 4 and becomes
    // "HKEY_LOCAL_MACHINE" plus "\Software\X", while "HKLMX\A" comes back unchanged. Without a
    // backslash the entire path is taken as the root.
    const QStringView root = QStringView(keyPath).left(end < 0 ? keyPath.size() : end);
    for (const auto &name : roots) {
        if (root.compare(name.full, Qt::CaseInsensitive) == 0 || root.compare(name.brief, Qt::CaseInsensitive) == 0)
            return name.full + keyPath.mid(root.size());
    }
    return keyPath;
}

std::unique_ptr<InstallRegistry> InstallRegistry::create(const QString &winePrefix)
{
#ifdef Q_OS_WIN
    Q_UNUSED(winePrefix);
    return std::make_unique<NativeRegistry>();
#else
    return std::make_unique<WineRegistry>(winePrefix);
#endif
}

#include "installregistry.h"

#include "wineregistry.h"

#ifdef Q_OS_WIN
#include "nativeregistry_win.h"
#endif

std::unique_ptr<InstallRegistry> InstallRegistry::create(const QString &winePrefix)
{
#ifdef Q_OS_WIN
    Q_UNUSED(winePrefix);
    return std::make_unique<NativeRegistry>();
#else
    return std::make_unique<WineRegistry>(winePrefix);
#endif
}

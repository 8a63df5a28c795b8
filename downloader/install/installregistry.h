#pragma once

#include <QString>

#include <memory>
#include <optional>

// Where an installer records a game's install directory: a registry key and a value name.
// On Windows the system's registry; elsewhere the registry files of the client's Wine prefix.
class InstallRegistry {
public:
    virtual ~InstallRegistry() = default;

    // The value valueName of the key keyPath (root key name first, such as
    // "HKEY_LOCAL_MACHINE\Software\Vendor\Game"), as text; nothing when either does not exist.
    virtual std::optional<QString> value(const QString &keyPath, const QString &valueName) = 0;

    // While held, files behind the registry are looked at for changes once, not at every
    // value: a pass over thousands of games asks for thousands of values at once.
    virtual void holdFileChecks(bool held) { (void)held; }

    // The registry of this platform: the native one on Windows, the Wine prefix's files in
    // winePrefix elsewhere.
    static std::unique_ptr<InstallRegistry> create(const QString &winePrefix);
};

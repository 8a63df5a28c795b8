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

    // The value as the registry's owner holds it now (Wine's server keeps the registry in
    // memory and writes its files seconds later, or only once its last program ends): it
    // answers value() until the files behind the registry change.
    virtual void confirm(const QString &keyPath, const QString &valueName, const QString &value)
    {
        (void)keyPath, (void)valueName, (void)value;
    }

    // The registry of this platform: the native one on Windows, the Wine prefix's files in
    // winePrefix elsewhere.
    static std::unique_ptr<InstallRegistry> create(const QString &winePrefix);
};

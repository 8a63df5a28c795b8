#pragma once

#include <QString>

#include <functional>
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

    // From now on, files behind the registry that take long to read are read on a worker
    // thread; meanwhile the values are those from before, isReading() is true, and done is
    // called once the newer ones answer.
    virtual void readInBackground(std::function<void()> done) { (void)done; }
    virtual bool isReading() const { return false; }

    // The value as the registry's owner holds it now (Wine's server keeps the registry in
    // memory and writes its files seconds later, or only once its last program ends): it
    // answers value() until the files behind the registry change.
    virtual void confirm(const QString &keyPath, const QString &valueName, const QString &value)
    {
        (void)keyPath, (void)valueName, (void)value;
    }

    // keyPath with its root key named in full ("HKLM\\Software\\X" becomes
    // "HKEY_LOCAL_MACHINE\\Software\\X"): every root name Windows' and Wine's "reg" take, long
    // or short, in any case. keyPath as it is when its first component names no root key.
    static QString withFullRoot(const QString &keyPath);

    // The registry of this platform: the native one on Windows, the Wine prefix's files in
    // winePrefix elsewhere.
    static std::unique_ptr<InstallRegistry> create(const QString &winePrefix);
};

#pragma once

#include <QString>

#include <optional>

// The remembered password, in the user's keyring (QtKeychain; no plaintext fallback), under
// a service named from the organisation and application names of the settings store.
// Keyring jobs run to completion in a local event loop (bounded by jobTimeoutMs). A keyring that
// fails is reported on the debug output and the password is then simply not remembered.
//
// The store remembers what the keyring holds as far as it knows (from its own reads and
// writes), so that the periodic settings save touches the keyring only when the password or
// the remember option has changed.
class PasswordStore
{
public:
    static constexpr int jobTimeoutMs = 5000;
    static inline const QString key = QStringLiteral("pass");

    explicit PasswordStore(const QString &organisation = defaultOrganisation(),
                           const QString &application = defaultApplication());

    // "<organisation>/<application>"
    QString service() const { return serviceName; }

    // The remembered password; empty when none is stored or the keyring failed.
    QString read();

    // read(), or else the plain password an earlier version left in the settings store
    // (used this once: the next settings save removes it, and keep() moves it to the keyring).
    QString readRemembered(const QString &legacyPassword);

    // Called with every settings save: keeps password in the keyring when remember is set and
    // the password is not empty, removes it otherwise; does nothing when the keyring already
    // holds that state.
    void keep(bool remember, const QString &password);

    // Removes the remembered password (logout).
    void forget();

    // Keyring operations (read, write, remove) started so far.
    int keyringCalls() const { return calls; }

private:
    static QString defaultOrganisation();
    static QString defaultApplication();

    bool write(const QString &password);
    bool remove();

    QString serviceName;
    // What the keyring holds as far as this store knows: unset = not known, an empty
    // optional value = nothing stored. A failed write is remembered too, so that a broken
    // keyring is not asked again every few seconds for the same password.
    bool known = false;
    std::optional<QString> held;
    bool busy = false;
    int calls = 0;
};

#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The remembered password, in the user's keyring (QtKeychain; no plaintext fallback), under
// a service named from the organisation and application names of the settings store. A
// keyring that fails is reported on the debug output and the password is then simply not
// remembered.
//
// The window never waits on the keyring: readAsync(), keep() and forgetAsync() start a job and
// return; the answer comes later through the event loop (a job without an answer within
// jobTimeoutMs counts as failed). Only read() and forget() wait for their job, in a local event
// loop, for tools and tests.
//
// The store remembers what the keyring holds as far as its own jobs have shown it, and only
// what they have shown: a read that failed leaves the state unknown, and then nothing is removed
// (the password that could not be read is still there). A failed write or removal is not taken
// as done; it is not tried again with the same value in this run, so that a broken keyring is
// not asked every few seconds.
class PasswordStore
{
public:
    static constexpr int jobTimeoutMs = 5000;
    static inline const QString key = QStringLiteral("pass");

    explicit PasswordStore(const QString &organisation = defaultOrganisation(),
                           const QString &application = defaultApplication());
    ~PasswordStore();

    // "<organisation>/<application>"
    QString service() const;

    // What a read found: the password (empty: none stored), or nothing when the keyring
    // could not be read.
    using ReadDone = std::function<void(std::optional<QString> password)>;
    // Starts reading; done runs when the keyring answers (or the job times out), unless the
    // context is gone by then or this store is.
    void readAsync(QObject *context, ReadDone done);

    // Called with every settings save: keeps password in the keyring when remember is set and
    // the password is not empty, removes it otherwise; does nothing when the keyring is known
    // to hold that state already, while another job of this store runs, and (with remember
    // set) while the keyring's state is unknown and the field is empty.
    void keep(bool remember, const QString &password);

    // Removes the remembered password (logout); done(true) once it is gone.
    void forgetAsync(QObject *context, std::function<void(bool removed)> done);
    // Whether a job of this store is under way.
    bool isBusy() const;

    // Waiting forms of a read and a removal, for tools and tests.
    QString read();
    bool forget();

    // Keyring operations (read, write, remove) started so far.
    int keyringCalls() const;

private:
    static QString defaultOrganisation();
    static QString defaultApplication();

    struct Private;
    std::shared_ptr<Private> d;
};

/*
 * Keeps one password in the system keyring through asynchronous QtKeychain jobs and remembers what
 * their answers showed, so that repeated keep() calls leave the keyring alone when nothing has
 * changed. Reads, writes and removals all go through Private::run, which marks the store busy
 * until the answer or the time-out. Meanwhile keep() does nothing, whereas readAsync() and
 * forgetAsync() try again every 50 ms. The callbacks hold the shared state weakly, so an answer
 * that comes after the store is gone is dropped. read() and forget() wait for the asynchronous
 * calls in a local event loop.
 */
#include "passwordstore.h"

#include "settingsstore.h"

#include <qt6keychain/keychain.h>

#include <QDebug>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace {

// The defaults describe a time-out: neither ok() nor notFound() holds, so callers treat it as a
// failure.
struct JobResult {
    bool finished = false;  // false: no answer within the time-out
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString;
    QString text;

    bool ok() const { return finished && error == QKeychain::NoError; }
    bool notFound() const { return finished && error == QKeychain::EntryNotFound; }
};

// Starts a keyring job; done runs once, with its answer or, after jobTimeoutMs, without one.
// The job deletes itself when it finishes, also after a time-out here.
void startJob(QKeychain::Job *job, std::function<void(const JobResult &)> done)
{
    // Shared, because finish is copied into both lambdas below and the copies must see the same
    // flag. Whichever comes first wins; an answer after the time-out is ignored.
    auto answered = std::make_shared<bool>(false);
    auto finish = [answered, done = std::move(done)](const JobResult &result) {
        if (*answered)
            return;
        *answered = true;
        done(result);
    };
    QObject::connect(job, &QKeychain::Job::finished, job, [finish](QKeychain::Job *over) {
        JobResult result;
        result.finished = true;
        result.error = over->error();
        result.errorString = over->errorString();
        // Only a read job carries text; for writes and removals it stays empty.
        if (auto *reading = qobject_cast<QKeychain::ReadPasswordJob *>(over))
            result.text = reading->textData();
        finish(result);
    });
    // The job is the timer's context, so once it has finished and deleted itself the time-out no
    // longer fires.
    QTimer::singleShot(PasswordStore::jobTimeoutMs, job, [finish] {
        JobResult result;
        result.errorString = QStringLiteral("no answer from the keyring");
        finish(result);
    });
    job->setAutoDelete(true);
    // Without a usable keyring the job then fails instead of storing the password unencrypted.
    job->setInsecureFallback(false);
    job->start();
}

} // namespace

// weak_from_this() works only on an object owned by a shared_ptr, so this must be created with
// make_shared, as the constructor does.
struct PasswordStore::Private : std::enable_shared_from_this<PasswordStore::Private> {
    QString serviceName;
    // What the keyring holds as far as this store's jobs have shown: unset = not known, an
    // empty optional value = nothing stored.
    bool known = false;
    // Means something only while known is true.
    std::optional<QString> held;
    bool busy = false;
    int calls = 0;
    // The last write or removal that failed: not tried again alike.
    std::optional<QString> failedWrite;
    bool failedRemoval = false;

    // Runs job; its answer reaches done only while this store lives.
    void run(QKeychain::Job *job, std::function<void(Private &, const JobResult &)> done)
    {
        busy = true;
        ++calls;
        std::weak_ptr<Private> self = weak_from_this();
        startJob(job, [self, done = std::move(done)](const JobResult &result) {
            if (const std::shared_ptr<Private> store = self.lock()) {
                // Cleared before done runs, so that done may start the next job.
                store->busy = false;
                done(*store, result);
            }
        });
    }

    void write(const QString &password)
    {
        auto *job = new QKeychain::WritePasswordJob(serviceName);
        job->setKey(key);
        job->setTextData(password);
        run(job, [password](Private &store, const JobResult &result) {
            if (result.ok()) {
                store.known = true;
                store.held = password;
                // A success wipes both failure marks, so a password or a removal that failed
                // earlier may be tried again.
                store.failedWrite.reset();
                store.failedRemoval = false;
                return;
            }
            // The keyring's state is not known after a write that may or may not have landed.
            store.known = false;
            // keep() skips this same password from now on, but still tries a different one.
            store.failedWrite = password;
            qDebug() << "keyring: the password is not remembered:" << result.errorString;
        });
    }

    void remove(std::function<void(bool)> done = {})
    {
        auto *job = new QKeychain::DeletePasswordJob(serviceName);
        job->setKey(key);
        run(job, [done](Private &store, const JobResult &result) {
            // An entry that was not there counts as removed, since the wanted state is reached.
            const bool removed = result.ok() || result.notFound();
            if (removed) {
                store.known = true;
                store.held.reset();
                store.failedWrite.reset();
                store.failedRemoval = false;
            } else {
                store.known = false;
                // Holds back only keep(); forgetAsync() calls remove() without looking at it.
                store.failedRemoval = true;
                qDebug() << "keyring: the remembered password could not be removed:"
                         << result.errorString;
            }
            if (done)
                done(removed);
        });
    }
};

QString PasswordStore::defaultOrganisation()
{
    return SettingsStore::organisationName;
}

QString PasswordStore::defaultApplication()
{
    return SettingsStore::applicationName();
}

PasswordStore::PasswordStore(const QString &organisation, const QString &application)
    : d(std::make_shared<Private>())
{
    d->serviceName = organisation + QLatin1Char('/') + application;
}

// Lets the weak pointers held by running jobs expire. The jobs themselves are not cancelled, so a
// write under way can still reach the keyring.
PasswordStore::~PasswordStore() = default;

QString PasswordStore::service() const
{
    return d->serviceName;
}

bool PasswordStore::isBusy() const
{
    return d->busy;
}

int PasswordStore::keyringCalls() const
{
    return d->calls;
}

void PasswordStore::readAsync(QObject *context, ReadDone done)
{
    QPointer<QObject> receiver(context);
    if (d->busy) {
        // One job at a time: the read waits for the one under way to end.
        std::weak_ptr<Private> self = d;
        QTimer::singleShot(50, context, [this, self, receiver, done = std::move(done)]() mutable {
            // The raw this may be used only if self can still be locked, which shows that the
            // store exists.
            if (self.lock() && receiver)
                readAsync(receiver, std::move(done));
        });
        return;
    }
    auto *job = new QKeychain::ReadPasswordJob(d->serviceName);
    job->setKey(key);
    d->run(job, [receiver, done = std::move(done)](Private &store, const JobResult &result) {
        // Three outcomes: the stored text, an empty string when nothing is stored, and no value
        // when the read failed or timed out.
        std::optional<QString> password;
        if (result.ok()) {
            store.known = true;
            store.held = result.text;
            password = result.text;
        } else if (result.notFound()) {
            store.known = true;
            store.held.reset();
            password = QString();
        } else {
            store.known = false;
            qDebug() << "keyring: the password could not be read:" << result.errorString;
        }
        if (receiver && done)
            done(password);
    });
}

void PasswordStore::keep(bool remember, const QString &password)
{
    // The call is dropped, not queued: a change made meanwhile reaches the keyring only through a
    // later keep().
    if (d->busy)
        return;
    if (remember && !password.isEmpty()) {
        // With "a" known to be held, "b" is written; a further call with "b" does nothing. If that
        // write failed, "b" is skipped although known is false again.
        if ((!d->known || d->held != password) && d->failedWrite != password)
            d->write(password);
        return;
    }
    // With remember set an empty field removes only a password the keyring is known to hold:
    // one that could not be read stays.
    if (remember && !d->known)
        return;
    // Reached with remember off, or with an empty field and a known state. An unknown state also
    // leads to a removal, as something may be stored; a keyring known to be empty is left alone.
    if ((!d->known || d->held.has_value()) && !d->failedRemoval)
        d->remove();
}

void PasswordStore::forgetAsync(QObject *context, std::function<void(bool)> done)
{
    QPointer<QObject> receiver(context);
    auto answer = [receiver, done = std::move(done)](bool removed) {
        if (receiver && done)
            done(removed);
    };
    if (d->busy) {
        std::weak_ptr<Private> self = d;
        QTimer::singleShot(50, context, [this, self, receiver, answer]() mutable {
            if (self.lock() && receiver)
                forgetAsync(receiver, answer);
        });
        return;
    }
    // Runs even when the keyring is known to be empty or an earlier removal failed, because the
    // caller waits for an answer.
    d->remove(answer);
}

QString PasswordStore::read()
{
    QEventLoop loop;
    std::optional<QString> found;
    bool answered = false;
    // The lambda writes to locals of this function. With the loop as context, an answer that comes
    // after the return finds the receiver gone and touches none of them.
    readAsync(&loop, [&](std::optional<QString> password) {
        found = std::move(password);
        answered = true;
        loop.quit();
    });
    // quit() has no effect on a loop that has not started, so an answer that is already here must
    // skip exec(). User input is held back while waiting.
    if (!answered)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // A failed read and an empty keyring look the same here; readAsync() tells them apart.
    return found.value_or(QString());
}

bool PasswordStore::forget()
{
    QEventLoop loop;
    // Stays false unless the keyring confirms the removal or has no such entry; a time-out also
    // gives false.
    bool removed = false;
    bool answered = false;
    forgetAsync(&loop, [&](bool ok) {
        removed = ok;
        answered = true;
        loop.quit();
    });
    if (!answered)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return removed;
}

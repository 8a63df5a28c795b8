/*
 * Reads, writes and deletes one password entry through QtKeychain, turning each asynchronous job
 * into a call that waits for its result. Every operation goes through runJob(), and its outcome
 * updates known and held, the picture of the keyring that keep() consults before it starts another
 * job. The local event loop still delivers timers and other events, so a second call can arrive
 * while the first one waits; busy turns it away.
 */
#include "passwordstore.h"

#include "settingsstore.h"

#include <qt6keychain/keychain.h>

#include <QDebug>
#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace {

struct JobResult {
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString;
    QString text;
};

// Runs a keyring job to its end in a local event loop. The job deletes itself when it
// finishes, also after a timeout here.
JobResult runJob(QKeychain::Job *job)
{
    // The handler holds its own reference to the result. Its connection is tied to loop, so a job
    // that finishes after the timeout no longer calls into a loop that is gone.
    auto result = std::make_shared<JobResult>();
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [result, &loop](QKeychain::Job *done) {
        result->finished = true;
        result->error = done->error();
        result->errorString = done->errorString();
        if (auto *reading = qobject_cast<QKeychain::ReadPasswordJob *>(done))
            result->text = reading->textData();
        loop.quit();
    });
    QTimer::singleShot(PasswordStore::jobTimeoutMs, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->start();
    // quit() has no effect on a loop that is not running yet, so a job that finished inside
    // start() must skip exec() or it would wait for the whole timeout.
    if (!result->finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!result->finished)
        result->errorString = QStringLiteral("no answer from the keyring");
    return *result;
}

} // namespace

QString PasswordStore::defaultOrganisation()
{
    return SettingsStore::organisationName;
}

QString PasswordStore::defaultApplication()
{
    return SettingsStore::applicationName();
}

PasswordStore::PasswordStore(const QString &organisation, const QString &application)
    : serviceName(organisation + QLatin1Char('/') + application)
{
}

QString PasswordStore::read()
{
    if (busy)
        return QString();
    busy = true;
    ++calls;
    auto *job = new QKeychain::ReadPasswordJob(serviceName);
    job->setKey(key);
    const JobResult result = runJob(job);
    busy = false;

    if (result.finished && result.error == QKeychain::NoError) {
        known = true;
        held = result.text;
        return result.text;
    }
    // A missing entry is a definite answer, so known becomes true. After a timeout or another
    // error known stays false, and the next keep() starts a job whatever its arguments.
    if (result.finished && result.error == QKeychain::EntryNotFound) {
        known = true;
        held.reset();
        return QString();
    }
    qDebug() << "keyring: the password could not be read:" << result.errorString;
    known = false;
    return QString();
}

QString PasswordStore::readRemembered(const QString &legacyPassword)
{
    const QString password = read();
    return password.isEmpty() ? legacyPassword : password;
}

void PasswordStore::keep(bool remember, const QString &password)
{
    if (busy)
        return;
    // An empty password field has nothing to remember.
    if (remember && !password.isEmpty()) {
        // With "a" held, keep(true, "a") starts no job, keep(true, "b") writes and keep(false,
        // "b") removes; a further keep(false, "b") finds held unset and does nothing.
        if (!known || held != password)
            write(password);
    } else if (!known || held.has_value()) {
        remove();
    }
}

void PasswordStore::forget()
{
    if (!busy)
        remove();
}

bool PasswordStore::write(const QString &password)
{
    busy = true;
    ++calls;
    auto *job = new QKeychain::WritePasswordJob(serviceName);
    job->setKey(key);
    job->setTextData(password);
    const JobResult result = runJob(job);
    busy = false;

    // Also after a failure: the same password is not tried again until it changes.
    known = true;
    held = password;
    if (result.finished && result.error == QKeychain::NoError)
        return true;
    qDebug() << "keyring: the password is not remembered:" << result.errorString;
    return false;
}

bool PasswordStore::remove()
{
    busy = true;
    ++calls;
    auto *job = new QKeychain::DeletePasswordJob(serviceName);
    job->setKey(key);
    const JobResult result = runJob(job);
    busy = false;

    known = true;
    held.reset();
    // An entry that was not there counts as removed, since the result is the same.
    if (result.finished
        && (result.error == QKeychain::NoError || result.error == QKeychain::EntryNotFound))
        return true;
    qDebug() << "keyring: the remembered password could not be removed:" << result.errorString;
    return false;
}

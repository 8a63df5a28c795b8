#include "isolatedhome.h"

#include "settings/passwordstore.h"
#include "settings/settingsstore.h"

#include <QtTest>

#include <csignal>
#include <sys/types.h>

// Everything the program writes to the debug output, to show that no password is among it.
static QStringList messages;
static QtMessageHandler previousHandler = nullptr;

static void keepMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    messages.append(text);
    if (previousHandler)
        previousHandler(type, context, text);
}

namespace {

// A store of its own, as another run of the program would open it.
QString readFresh()
{
    return PasswordStore().read();
}

QString secretToolLookup(const QString &service)
{
    QProcess tool;
    tool.start("secret-tool", {"lookup", "server", service, "user", PasswordStore::key});
    if (!tool.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

bool throwawayKeyring()
{
    return qEnvironmentVariableIsSet("CORVANE_THROWAWAY_KEYRING");
}

bool noKeyring()
{
    return qEnvironmentVariableIsSet("CORVANE_NO_KEYRING");
}

// Waits until the store's job has answered (or timed out).
bool settle(const PasswordStore &store)
{
    QElapsedTimer t;
    t.start();
    while (store.isBusy() && t.elapsed() < 3 * PasswordStore::jobTimeoutMs)
        QTest::qWait(10);
    return !store.isBusy();
}

// What a save of another run leaves in the keyring.
void keepNow(bool remember, const QString &password)
{
    PasswordStore store;
    store.keep(remember, password);
    settle(store);
}

// The keyring daemon of run-with-keyring.sh, made slow (stopped) and well again.
class SlowKeyring
{
public:
    SlowKeyring() : pid(qEnvironmentVariableIntValue("CORVANE_KEYRING_PID")) {}
    ~SlowKeyring() { wake(); }
    bool known() const { return pid > 0; }
    void stop()
    {
        if (pid > 0)
            ::kill(pid, SIGSTOP);
    }
    void wake()
    {
        if (pid > 0)
            ::kill(pid, SIGCONT);
    }

private:
    int pid;
};

} // namespace

class TestPasswordStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void serviceNamedFromOrganisationAndApplication();
    void nothingStoredReadsEmpty();
    void rememberedPasswordRoundTrip_data();
    void rememberedPasswordRoundTrip();
    void writesOnlyWhenChanged();
    void rememberOffRemovesPassword();
    void forgetRemovesPassword();
    void legacyPlainPasswordMovesToKeyring();
    void keyringUnavailable();
    void slowKeyringReadIsWaitedForByNobody();
    void failedReadRemovesNothing();

private:
    QStringList passwords;
};

void TestPasswordStore::initTestCase()
{
    if (!throwawayKeyring() && !noKeyring())
        QSKIP("needs the throw-away keyring of run-with-keyring.sh; not touching the user's own");
    previousHandler = qInstallMessageHandler(keepMessage);
}

void TestPasswordStore::init()
{
    if (noKeyring() && QTest::currentTestFunction() != QByteArray("keyringUnavailable"))
        QSKIP("no keyring in this run");
    if (throwawayKeyring() && QTest::currentTestFunction() == QByteArray("keyringUnavailable"))
        QSKIP("the keyring is there in this run");
    if (throwawayKeyring())
        PasswordStore().forget();
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Corvane", SettingsStore::applicationName()).clear();
}

void TestPasswordStore::cleanupTestCase()
{
    for (const QString &message : std::as_const(messages))
        for (const QString &password : std::as_const(passwords))
            QVERIFY2(!message.contains(password), qPrintable(message));
}

void TestPasswordStore::serviceNamedFromOrganisationAndApplication()
{
    QCOMPARE(PasswordStore().service(), "Corvane/" + SettingsStore::applicationName());
    QCOMPARE(PasswordStore("Org", "App").service(), QString("Org/App"));
}

void TestPasswordStore::nothingStoredReadsEmpty()
{
    const qsizetype before = messages.size();
    QCOMPARE(readFresh(), QString());
    // An empty keyring is no error.
    QCOMPARE(messages.size(), before);
}

void TestPasswordStore::rememberedPasswordRoundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << "tajne123";
    QTest::newRow("form characters") << "a&b=c+d%e f";
    QTest::newRow("polish letters") << "zażółć gęślą jaźń";
    QTest::newRow("long") << QString(500, QChar(0x0416));
}

void TestPasswordStore::rememberedPasswordRoundTrip()
{
    QFETCH(QString, password);
    passwords << password;
    PasswordStore store;
    store.keep(true, password);
    QVERIFY(settle(store));
    QCOMPARE(readFresh(), password);
    // In the Secret Service itself, under the client's service name.
    QCOMPARE(secretToolLookup(store.service()), password);
}

void TestPasswordStore::writesOnlyWhenChanged()
{
    passwords << "first-pass" << "other-pass" << "second-pass" << "third-pass" << "fourth-pass";
    PasswordStore store;
    store.keep(true, "first-pass");
    QVERIFY(settle(store));
    const int afterFirst = store.keyringCalls();
    QCOMPARE(afterFirst, 1);

    // Another writer changes the keyring behind this store's back: the periodic save with the
    // same password must not write it again.
    keepNow(true, "other-pass");
    for (int i = 0; i < 5; ++i)
        store.keep(true, "first-pass");
    QCOMPARE(store.keyringCalls(), afterFirst);
    QCOMPARE(readFresh(), QString("other-pass"));

    // A changed password is written at once.
    store.keep(true, "second-pass");
    QVERIFY(settle(store));
    QCOMPARE(store.keyringCalls(), afterFirst + 1);
    QCOMPARE(readFresh(), QString("second-pass"));

    // What a read found counts as known too.
    PasswordStore reader;
    QCOMPARE(reader.read(), QString("second-pass"));
    reader.keep(true, "second-pass");
    QCOMPARE(reader.keyringCalls(), 1);
    // While a job runs, a save starts none beside it.
    reader.keep(true, "third-pass");
    reader.keep(true, "fourth-pass");
    QCOMPARE(reader.keyringCalls(), 2);
    QVERIFY(settle(reader));
    QCOMPARE(readFresh(), QString("third-pass"));
}

void TestPasswordStore::rememberOffRemovesPassword()
{
    passwords << "to-be-dropped";
    PasswordStore store;
    store.keep(true, "to-be-dropped");
    QVERIFY(settle(store));
    QCOMPARE(readFresh(), QString("to-be-dropped"));
    store.keep(false, "to-be-dropped");
    QVERIFY(settle(store));
    QCOMPARE(readFresh(), QString());
    QCOMPARE(secretToolLookup(store.service()), QString());
    // Removed once, not again on every save.
    const int calls = store.keyringCalls();
    store.keep(false, "to-be-dropped");
    store.keep(false, "");
    QCOMPARE(store.keyringCalls(), calls);
    // An emptied password field is nothing to remember either...
    keepNow(true, "to-be-dropped");
    PasswordStore emptyField;
    QCOMPARE(emptyField.read(), QString("to-be-dropped"));
    emptyField.keep(true, "");
    QVERIFY(settle(emptyField));
    QCOMPARE(readFresh(), QString());
    // ...but a field that is empty because nothing was read removes nothing.
    keepNow(true, "to-be-dropped");
    PasswordStore unread;
    unread.keep(true, "");
    QCOMPARE(unread.keyringCalls(), 0);
    QCOMPARE(readFresh(), QString("to-be-dropped"));
    // A store that does not know the keyring's state removes on its first save without
    // remember.
    PasswordStore fresh;
    fresh.keep(false, "to-be-dropped");
    QVERIFY(settle(fresh));
    QCOMPARE(readFresh(), QString());
}

void TestPasswordStore::forgetRemovesPassword()
{
    passwords << "logout-pass";
    keepNow(true, "logout-pass");
    QVERIFY(PasswordStore().forget());
    QCOMPARE(readFresh(), QString());
    // Forgetting when nothing is stored is no error.
    const qsizetype before = messages.size();
    QVERIFY(PasswordStore().forget());
    QCOMPARE(messages.size(), before);
}

void TestPasswordStore::legacyPlainPasswordMovesToKeyring()
{
    passwords << "legacy plain secret";
    SettingsStore settings;
    {
        QSettings raw(QSettings::NativeFormat, QSettings::UserScope, "Corvane",
                      SettingsStore::applicationName());
        raw.clear();
        raw.setValue("login", "jan@example.com");
        raw.setValue("pass", "legacy plain secret");
    }
    // Start-up: nothing in the keyring, so the plain value is used this once.
    PasswordStore store;
    QCOMPARE(store.read(), QString());
    const QString password = settings.legacyPassword();
    QCOMPARE(password, QString("legacy plain secret"));

    // The next save: keyring first, then the settings without "pass".
    const StoredOptions options = settings.readOptions();
    store.keep(options.rememberPass, password);
    QVERIFY(settle(store));
    settings.save(options, {});

    QCOMPARE(readFresh(), QString("legacy plain secret"));
    QCOMPARE(settings.legacyPassword(), QString());
    QFile file(settings.fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("legacy"));
    // The next start takes the keyring's value.
    QCOMPARE(PasswordStore().read(), QString("legacy plain secret"));
}

void TestPasswordStore::keyringUnavailable()
{
    passwords << "nowhere-to-keep";
    PasswordStore store;
    store.keep(true, "nowhere-to-keep");
    QVERIFY(settle(store));
    QVERIFY(std::any_of(messages.cbegin(), messages.cend(), [](const QString &m) {
        return m.contains("keyring: the password is not remembered");
    }));
    QCOMPARE(store.keyringCalls(), 1);
    // Not asked again every few seconds for the same password.
    store.keep(true, "nowhere-to-keep");
    QCOMPARE(store.keyringCalls(), 1);
    QCOMPARE(PasswordStore().read(), QString());
    // A failed removal is not taken as done either: nothing is known of the keyring.
    QVERIFY(!PasswordStore().forget());

    // No plaintext fallback anywhere: in no file of the home directory (a fallback of the
    // keyring library, the settings)...
    const auto filesHolding = [](const QByteArray &text) {
        QStringList found;
        QDirIterator it(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile any(it.next());
            if (!any.open(QIODevice::ReadOnly) || any.readAll().contains(text))
                found << any.fileName();
        }
        return found;
    };
    QCOMPARE(filesHolding("nowhere-to-keep"), QStringList());
    // ...nor in the settings as the client then saves them (written here, so that the file is
    // there to read).
    SettingsStore settings;
    StoredOptions options;
    options.login = QStringLiteral("jan@example.com");
    settings.save(options, {});
    QFile file(settings.fileName());
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(settings.fileName()));
    const QByteArray saved = file.readAll();
    QVERIFY(saved.contains("jan@example.com"));
    QVERIFY(!saved.contains("nowhere"));
    // The settings file, and the copy of its last whole content beside it.
    QStringList holding = filesHolding("jan@example.com");
    holding.sort();
    QStringList expected{settings.fileName(), settings.wholeCopyName()};
    expected.sort();
    QCOMPARE(holding, expected);
}

void TestPasswordStore::slowKeyringReadIsWaitedForByNobody()
{
    SlowKeyring keyring;
    if (!keyring.known())
        QSKIP("needs the keyring daemon's process id from run-with-keyring.sh");
    passwords << "slow-secret";
    keepNow(true, "slow-secret");

    keyring.stop();
    PasswordStore store;
    QObject context;
    bool answered = false;
    std::optional<QString> found;
    store.readAsync(&context, [&](std::optional<QString> password) {
        answered = true;
        found = password;
    });
    // The read has started and the caller goes on: nothing has answered yet.
    QVERIFY(!answered);
    QVERIFY(store.isBusy());
    // The keyring wakes up before the job gives up: the password arrives.
    QTest::qWait(300);
    keyring.wake();
    QTRY_VERIFY_WITH_TIMEOUT(answered, 3 * PasswordStore::jobTimeoutMs);
    QCOMPARE(found, std::optional<QString>(QStringLiteral("slow-secret")));
}

void TestPasswordStore::failedReadRemovesNothing()
{
    SlowKeyring keyring;
    if (!keyring.known())
        QSKIP("needs the keyring daemon's process id from run-with-keyring.sh");
    passwords << "must-survive";
    keepNow(true, "must-survive");

    // The keyring does not answer the read in time: the field stays empty.
    keyring.stop();
    PasswordStore store;
    QObject context;
    bool answered = false;
    std::optional<QString> found = QStringLiteral("unset");
    store.readAsync(&context, [&](std::optional<QString> password) {
        answered = true;
        found = password;
    });
    // Saves while the read is under way, and after it gave up, with the empty field.
    store.keep(true, QString());
    QTRY_VERIFY_WITH_TIMEOUT(answered, 3 * PasswordStore::jobTimeoutMs);
    QCOMPARE(found, std::optional<QString>());
    for (int i = 0; i < 3; ++i)
        store.keep(true, QString());
    QCOMPARE(store.keyringCalls(), 1); // the read alone
    keyring.wake();
    // Whatever the keyring had queued is done by now; the password is still there.
    QCOMPARE(readFresh(), QString("must-survive"));
    QCOMPARE(secretToolLookup(store.service()), QString("must-survive"));
}

int main(int argc, char **argv)
{
    IsolatedHome isolated;
    QCoreApplication app(argc, argv);
    TestPasswordStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_passwordstore.moc"

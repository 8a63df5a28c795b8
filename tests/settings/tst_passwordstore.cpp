#include "isolatedhome.h"

#include "mainwindow/passwordstore.h"
#include "mainwindow/settingsstore.h"

#include <QtTest>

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
    QCOMPARE(readFresh(), password);
    // In the Secret Service itself, under the client's service name.
    QCOMPARE(secretToolLookup(store.service()), password);
}

void TestPasswordStore::writesOnlyWhenChanged()
{
    passwords << "first-pass" << "other-pass" << "second-pass";
    PasswordStore store;
    store.keep(true, "first-pass");
    const int afterFirst = store.keyringCalls();
    QCOMPARE(afterFirst, 1);

    // Another writer changes the keyring behind this store's back: the periodic save with the
    // same password must not write it again.
    PasswordStore().keep(true, "other-pass");
    for (int i = 0; i < 5; ++i)
        store.keep(true, "first-pass");
    QCOMPARE(store.keyringCalls(), afterFirst);
    QCOMPARE(readFresh(), QString("other-pass"));

    // A changed password is written at once.
    store.keep(true, "second-pass");
    QCOMPARE(store.keyringCalls(), afterFirst + 1);
    QCOMPARE(readFresh(), QString("second-pass"));

    // What a read found counts as known too.
    PasswordStore reader;
    QCOMPARE(reader.read(), QString("second-pass"));
    reader.keep(true, "second-pass");
    QCOMPARE(reader.keyringCalls(), 1);
}

void TestPasswordStore::rememberOffRemovesPassword()
{
    passwords << "to-be-dropped";
    PasswordStore store;
    store.keep(true, "to-be-dropped");
    QCOMPARE(readFresh(), QString("to-be-dropped"));
    store.keep(false, "to-be-dropped");
    QCOMPARE(readFresh(), QString());
    QCOMPARE(secretToolLookup(store.service()), QString());
    // Removed once, not again on every save.
    const int calls = store.keyringCalls();
    store.keep(false, "to-be-dropped");
    store.keep(false, "");
    QCOMPARE(store.keyringCalls(), calls);
    // An empty password field is nothing to remember either.
    PasswordStore().keep(true, "to-be-dropped");
    PasswordStore emptyField;
    emptyField.keep(true, "");
    QCOMPARE(readFresh(), QString());
    // A store that does not know the keyring's state removes on its first save.
    PasswordStore().keep(true, "to-be-dropped");
    PasswordStore fresh;
    fresh.keep(false, "to-be-dropped");
    QCOMPARE(readFresh(), QString());
}

void TestPasswordStore::forgetRemovesPassword()
{
    passwords << "logout-pass";
    PasswordStore store;
    store.keep(true, "logout-pass");
    PasswordStore().forget();
    QCOMPARE(readFresh(), QString());
    // Forgetting when nothing is stored is no error.
    const qsizetype before = messages.size();
    PasswordStore().forget();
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
    const QString password = store.readRemembered(settings.legacyPassword());
    QCOMPARE(password, QString("legacy plain secret"));

    // The next save: keyring first, then the settings without "pass".
    const StoredOptions options = settings.readOptions();
    store.keep(options.rememberPass, password);
    settings.save(options, {});

    QCOMPARE(readFresh(), QString("legacy plain secret"));
    QCOMPARE(settings.legacyPassword(), QString());
    QFile file(settings.fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("legacy"));
    // The next start takes the keyring's value.
    QCOMPARE(PasswordStore().readRemembered(settings.legacyPassword()),
             QString("legacy plain secret"));
}

void TestPasswordStore::keyringUnavailable()
{
    passwords << "nowhere-to-keep";
    PasswordStore store;
    store.keep(true, "nowhere-to-keep");
    QVERIFY(std::any_of(messages.cbegin(), messages.cend(), [](const QString &m) {
        return m.contains("keyring: the password is not remembered");
    }));
    QCOMPARE(store.keyringCalls(), 1);
    // Not asked again every few seconds for the same password.
    store.keep(true, "nowhere-to-keep");
    QCOMPARE(store.keyringCalls(), 1);
    QCOMPARE(PasswordStore().read(), QString());
    // No plaintext fallback anywhere in the settings.
    QFile file(SettingsStore().fileName());
    if (file.open(QIODevice::ReadOnly))
        QVERIFY(!file.readAll().contains("nowhere"));
    QVERIFY(!QFileInfo::exists(QDir::homePath() + "/.config/Corvane"));
}

int main(int argc, char **argv)
{
    IsolatedHome isolated;
    QCoreApplication app(argc, argv);
    TestPasswordStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_passwordstore.moc"

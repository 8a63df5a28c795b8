// The main window's sign-in, catalogue, banner and logout against the local demo shop over
// real TLS. The shop listens on the build's shop host (127.0.0.1 and its port), so this program
// runs in a network namespace of its own (own-loopback.sh). HOME and the per-user configuration
// are throw-away directories, every case has a fresh working directory, and no keyring is
// reachable unless run-with-keyring.sh provides a throw-away one.

#include "../settings/isolatedhome.h"
#include "../settings/messagelog.h"
#include "../settings/restartedcopy.h"
#include "demoshop.h"

#include "app/restart.h"
#include "library/gamelist.h"
#include "../common/entryview.h"
#include "library/gameentry.h"
#include "mainwindow/mainwindow.h"
#include "settings/passwordstore.h"
#include "settings/settingsstore.h"
#include "scrambler.h"
#include "shop/accountcache.h"
#include "shop/shopaddress.h"
#include "shop/signinform.h"
#include "tlstrust.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>

#include <memory>

namespace {

// Where a copy of this program started by restart() writes how it was started.
constexpr char restartRecordVariable[] = "TST_SIGNIN_RESTART_RECORD";

bool throwawayKeyring()
{
    return qEnvironmentVariableIsSet("CORVANE_THROWAWAY_KEYRING");
}

// Answers the next modal message box: keeps its title and text, and clicks the button with
// the given text (mnemonics ignored).
class BoxAnswer : public QObject
{
public:
    explicit BoxAnswer(QString button) : buttonText(std::move(button))
    {
        connect(&timer, &QTimer::timeout, this, &BoxAnswer::look);
        timer.start(20);
    }

    bool seen = false;
    QString title;
    QString text;
    QStringList buttons;

private:
    void look()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer.stop();
        seen = true;
        title = box->windowTitle();
        text = box->text();
        QAbstractButton *wanted = nullptr;
        for (QAbstractButton *button : box->buttons()) {
            const QString plain = QString(button->text()).remove(QLatin1Char('&'));
            buttons << plain;
            if (plain == buttonText)
                wanted = button;
        }
        if (wanted)
            wanted->click();
        else
            box->done(-1);
    }

    QString buttonText;
    QTimer timer;
};

// Receives the addresses the window asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

// Waits (generously) until the console shows a line with this text.
#define WAIT_FOR_CONSOLE_WITH_TIMEOUT(text, timeoutMs)                                             \
    QTRY_VERIFY2_WITH_TIMEOUT(console().contains(text),                                            \
                              qPrintable(QStringLiteral("no console line: ") + (text)), timeoutMs)
#define WAIT_FOR_CONSOLE(text) WAIT_FOR_CONSOLE_WITH_TIMEOUT(text, 30000)

class SignInTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void signInSucceeds_data();
    void signInSucceeds();
    void consolePanelHasRoomWhileSignedIn();
    void replyIsCachedScrambled();
    void wrongPasswordShowsWarning();
    void otherStatusGivesTheButtonBack_data();
    void otherStatusGivesTheButtonBack();
    void untrustedCertificateIsNetworkError();
    void outageAndRecovery_data();
    void outageAndRecovery();
    void watchdogStartsSecondAttempt();
    void savedLibraryRestoredOnceBeforeMerge();
    void refreshUpdatesEntriesInPlace();
    void banner_data();
    void banner();
    void automaticSignIn_data();
    void automaticSignIn();
    void logout_data();
    void logout();
    void rememberedPasswordInKeyring();
    void slowKeyringNeitherHoldsNorCostsThePassword();

private:
    MainWindow *makeWindow();
    void deleteWindow();
    template <typename T>
    T *child(const char *name) const
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }
    QString console() const;
    int consoleCount(const QString &text) const;
    void typeAndSignIn(const QString &email, const QString &password);
    void presetOptions(const QList<std::pair<QString, QVariant>> &values);
    QByteArray fetchLoginBody(const QString &email, const QString &password);
    void verifyNoPasswordAnywhere();

    DemoShop shop;
    QTemporaryDir shopRoot;
    QString untrustedCaDir;
    QString shopCertDir;
    std::unique_ptr<QTemporaryDir> work;
    QString previousDir;
    MainWindow *window = nullptr;
    qsizetype firstMessage = 0;
    // What the console of every window of the case showed, read before the window went.
    QString consoleShown;
    int windowsMade = 0;
};

void SignInTest::initTestCase()
{
    if (DemoShop::shopPort() == 0)
        QSKIP("the build's shop host is not on loopback");
    MessageLog::install(true);
    QVERIFY(shopRoot.isValid());
    QString error;
    QVERIFY2(shop.setUp(shopRoot.filePath(QStringLiteral("shop")), &error), qPrintable(error));
    untrustedCaDir = shopRoot.filePath(QStringLiteral("untrusted-ca"));
    QVERIFY2(DemoShop::makeUntrustedCa(untrustedCaDir, &error), qPrintable(error));
    QVERIFY2(shop.start(&error), qPrintable(error));
    shopCertDir = DemoShop::defaultCertDir();
}

void SignInTest::init()
{
    shop.restoreDefaults();
    if (!shop.isRunning() || shopCertDir != DemoShop::defaultCertDir()) {
        QString error;
        QVERIFY2(shop.start(&error), qPrintable(error));
        shopCertDir = DemoShop::defaultCertDir();
    }
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
    previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work->path()));
    QFile::remove(SettingsStore().fileName());
    if (throwawayKeyring())
        PasswordStore().forget();
    qunsetenv(restartRecordVariable);
    shop.markLog();
    firstMessage = MessageLog::count();
    consoleShown.clear();
    windowsMade = 0;
}

void SignInTest::cleanup()
{
    deleteWindow();
    verifyNoPasswordAnywhere();
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDir::setCurrent(previousDir);
    work.reset();
}

void SignInTest::cleanupTestCase()
{
    MessageLog::uninstall();
    shop.stop();
}

MainWindow *SignInTest::makeWindow()
{
    // Logout restarts the client: here a copy of this test (runAsRestartedCopy).
    window = new MainWindow(Restart::restartApplication);
    ++windowsMade;
    window->show();
    return window;
}

void SignInTest::deleteWindow()
{
    if (window)
        consoleShown += console();
    delete window;
    window = nullptr;
}

QString SignInTest::console() const
{
    return child<QPlainTextEdit>("console")->toPlainText();
}

int SignInTest::consoleCount(const QString &text) const
{
    int count = 0;
    const QStringList lines = console().split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const qsizetype mark = line.indexOf(QLatin1String(">> "));
        if (mark >= 0 && line.mid(mark + 3) == text)
            ++count;
    }
    return count;
}

void SignInTest::typeAndSignIn(const QString &email, const QString &password)
{
    child<QLineEdit>("mLogin")->setText(email);
    child<QLineEdit>("mPass")->setText(password);
    QTest::mouseClick(child<QPushButton>("logBtn"), Qt::LeftButton);
}

void SignInTest::presetOptions(const QList<std::pair<QString, QVariant>> &values)
{
    QSettings settings(SettingsStore::organisationName, SettingsStore::applicationName());
    for (const auto &[key, value] : values)
        settings.setValue(key, value);
    settings.sync();
}

// The sign-in reply as the shop gives it to any client, fetched here on a manager of our own.
QByteArray SignInTest::fetchLoginBody(const QString &email, const QString &password)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(ShopAddress::loginUrl())};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = manager.post(request, SignInForm::loginPostData(email, password));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(30000))
        return QByteArray();
    const QByteArray body = reply->readAll();
    delete reply;
    return body;
}

// The password must show up nowhere: not on the console (as the case's windows showed it before
// they went), not in the debug output, not in any file of the working directory or HOME, not in
// the shop's log.
void SignInTest::verifyNoPasswordAnywhere()
{
    const QByteArray utf8 = DemoShop::password.toUtf8();
    const QByteArray encoded = SignInForm::loginPostData(QString(), DemoShop::password).mid(16);
    QVERIFY(!encoded.isEmpty());
    const QByteArray stem = utf8.left(6);   // "Haslo&": the demo password's start
    const QList<QByteArray> forms{utf8, encoded, stem, encoded.left(8)};

    // Every window writes to its console from its first moments (the banner, the sign-in).
    QVERIFY2(windowsMade == 0 || !consoleShown.isEmpty(), "no console was read");
    for (const QByteArray &form : forms)
        QVERIFY2(!consoleShown.toUtf8().contains(form), "the console showed the password");
    for (const QString &message : MessageLog::since(0)) {
        for (const QByteArray &form : forms)
            QVERIFY2(!message.toUtf8().contains(form), qPrintable(message.left(200)));
    }
    const QStringList roots{QDir::homePath(), QDir::currentPath()};
    for (const QString &root : roots) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QByteArray bytes = fileBytes(path);
            for (const QByteArray &form : forms)
                QVERIFY2(!bytes.contains(form), qPrintable(path));
        }
    }
    const QByteArray log = shop.log().toUtf8();
    for (const QByteArray &form : forms)
        QVERIFY2(!log.contains(form), "the shop's log");
}

// ---------------------------------------------------------------------------------------------

void SignInTest::signInSucceeds_data()
{
    QTest::addColumn<QJsonObject>("limits");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QList<int>>("spinValues");   // upload limit, uploads, connections, half-open
    QTest::addColumn<int>("games");

    QTest::newRow("demo account") << DemoShop::demoLimits() << "normal"
                                  << QList<int>{20, 4, 200, 20} << 3;
    QTest::newRow("limits above the ranges")
        << QJsonObject{{"upload_rate_limit", 20000}, {"max_uploads", 5000},
                       {"max_connections", 1001}, {"max_half_open_connections", 99999}}
        << "normal" << QList<int>{12288, 1000, 1000, 1000} << 3;
    QTest::newRow("limits missing") << QJsonObject{} << "normal" << QList<int>{0, 0, 0, 0} << 3;
    QTest::newRow("limits not numbers") << DemoShop::demoLimits() << "bad-limits"
                                        << QList<int>{0, 0, 0, 0} << 3;
    QTest::newRow("three children only") << DemoShop::demoLimits() << "short"
                                         << QList<int>{0, 0, 0, 0} << 0;
}

void SignInTest::signInSucceeds()
{
    QFETCH(QJsonObject, limits);
    QFETCH(QString, mode);
    QFETCH(QList<int>, spinValues);
    QFETCH(int, games);

    QJsonObject account = DemoShop::account(DemoShop::email, DemoShop::password, 1001,
                                            {"kurier", "zagadki", "saper"}, limits);
    account.insert("mode", mode);
    shop.writeAccounts({account});
    presetOptions({{"winPosX", 40}, {"winPosY", 60}});

    makeWindow();
    // Values the reply must replace, zeros included.
    for (const char *name : {"uploadLimitSpin", "maxUploadsSpin", "maxConnectionsSpin",
                             "maxHalfConnectionsSpin"})
        child<QSpinBox>(name)->setValue(7);
    QCOMPARE(window->size(), QSize(350, 320));

    typeAndSignIn(DemoShop::email, DemoShop::password);
    QVERIFY(child<QTimer>("loginTimer")->isActive());
    QVERIFY(!child<QPushButton>("logBtn")->isVisible());
    QVERIFY(child<QLabel>("label_7")->isVisible());
    WAIT_FOR_CONSOLE(QString("Zalogowano"));
    QTRY_VERIFY(!window->isBuildingLibrary());

    // The password with "&", "=", "+", "%" and "ż" reached the shop as it is: it signed in.
    QVERIFY(shop.log().contains("result=1010"));

    // Signed-in layout.
    QVERIFY(!child<QGroupBox>("logGroup")->isVisible());
    for (const char *name : {"lumoBtn", "optionBtn", "logoutBtn", "reportBugButtton"})
        QVERIFY2(child<QPushButton>(name)->isVisible(), name);
    QVERIFY(child<QScrollArea>("scrollArea")->isVisible());
    QVERIFY(child<QWidget>("widget_5")->isVisible());
    QCOMPARE(window->minimumSize(), QSize(832, 600));
    QCOMPARE(window->maximumSize(), QSize(832, 16000));
    QCOMPARE(window->width(), 832);
    QVERIFY(window->height() >= 600);
    QCOMPARE(window->pos(), QPoint(40, 60));

    // Timers of a signed-in session; the watchdog is stopped.
    QVERIFY(!child<QTimer>("loginTimer")->isActive());
    const std::pair<const char *, int> periods[] = {
        {"saveSettingsTimer", 3000}, {"updateListTimer", 1200000}, {"reportTimer", 60000}};
    for (const auto &[name, period] : periods) {
        QVERIFY2(child<QTimer>(name)->isActive(), name);
        QCOMPARE(child<QTimer>(name)->interval(), period);
    }

    // The shop's limits in the torrent panel's spin boxes, clamped to their ranges.
    const QList<int> shown{child<QSpinBox>("uploadLimitSpin")->value(),
                           child<QSpinBox>("maxUploadsSpin")->value(),
                           child<QSpinBox>("maxConnectionsSpin")->value(),
                           child<QSpinBox>("maxHalfConnectionsSpin")->value()};
    QCOMPARE(shown, spinValues);

    // The catalogue became entries of the signed-in account (built a slice at a time).
    QTRY_VERIFY(!window->isBuildingLibrary());
    const QList<GameEntry *> entries = window->gameList()->entriesByCreation();
    QCOMPARE(entries.size(), games);
    for (GameEntry *entry : entries) {
        QCOMPARE(entry->user(), DemoShop::email);
        QVERIFY(viewOf(entry)->isVisible());
        QVERIFY(console().contains("Comm: nie ma gry na liscie " + entry->gameTitle()));
    }

    // Console and debug lines of the attempt.
    QCOMPARE(consoleCount(QStringLiteral("Loguje się")), 1);
    QCOMPARE(consoleCount("Wysylam post na " + ShopAddress::loginUrl()), 1);
    QCOMPARE(consoleCount(QStringLiteral("Autoryzuje")), 1);
    QCOMPARE(consoleCount(QStringLiteral("Wczytuje ustawienia")), 1);
    const QStringList debug = MessageLog::since(firstMessage);
    const bool userIdShown = games == 0
        || std::any_of(debug.cbegin(), debug.cend(), [](const QString &m) {
               return m.contains("USERID") && m.contains("1001");
           });
    QVERIFY(userIdShown);

    // The account's directory of resume files.
    QVERIFY(QFileInfo(AccountCache::accountCacheDir(DemoShop::email)).isDir());
    QCOMPARE(AccountCache::accountCacheDir(DemoShop::email), QStringLiteral("./cache/gracz_example_com"));
}

// The console and torrent panel of the signed-in window: the window grows by the panel (when
// the screen has room), so that its labels keep their height side by side and the list keeps
// its own; hiding the panel gives the height back. Run on a tall screen by
// tst_signin_consolepanel (the default offscreen screen is shorter than the window).
void SignInTest::consolePanelHasRoomWhileSignedIn()
{
    shop.writeAccounts({DemoShop::account(DemoShop::email, DemoShop::password, 1001,
                                          {"kurier", "zagadki", "saper"}, DemoShop::demoLimits())});
    presetOptions({{"winPosX", 0}, {"winPosY", 0}});
    makeWindow();
    typeAndSignIn(DemoShop::email, DemoShop::password);
    WAIT_FOR_CONSOLE(QString("Zalogowano"));
    QTRY_VERIFY(!window->isBuildingLibrary());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const int before = window->height();
    auto *list = child<QScrollArea>("scrollArea");
    QTRY_VERIFY(list->height() > 0);
    const int listBefore = list->height();
    if (window->screen()->availableGeometry().height() < before + 300)
        QSKIP("the screen leaves the window no room to grow");

    child<QPushButton>("torrentBtn")->click();
    QVERIFY(child<QWidget>("widget_2")->isVisible());
    QTRY_VERIFY(window->height() > before);
    QTest::qWait(100);
    const auto labels = child<QGroupBox>("groupBox")->findChildren<QLabel *>();
    QVERIFY(labels.size() >= 10);
    for (QLabel *label : labels) {
        const int needed = label->wordWrap() ? label->heightForWidth(label->width())
                                             : label->minimumSizeHint().height();
        QVERIFY2(label->height() >= needed, qPrintable(label->objectName()));
        for (QLabel *other : labels) {
            QVERIFY2(other == label || !label->geometry().intersects(other->geometry()),
                     qPrintable(label->objectName() + QLatin1Char(' ') + other->objectName()));
        }
    }
    QVERIFY(list->height() >= listBefore);

    child<QPushButton>("torrentBtn")->click();
    QVERIFY(!child<QWidget>("widget_2")->isVisible());
    QTRY_COMPARE(window->height(), before);
}

void SignInTest::replyIsCachedScrambled()
{
    makeWindow();
    typeAndSignIn(DemoShop::email, DemoShop::password);
    WAIT_FOR_CONSOLE(QString("Zalogowano"));
    QTRY_VERIFY(!window->isBuildingLibrary());

    const QByteArray cached = fileBytes(QStringLiteral("./cache/result.xml"));
    const QByteArray body = fetchLoginBody(DemoShop::email, DemoShop::password);
    QVERIFY(!body.isEmpty());
    // The reply carries the server's time: same length, otherwise the same text.
    QCOMPARE(cached.size(), body.size());
    const QRegularExpression time(QStringLiteral("<server_time>[^<]*</server_time>"));
    const QString unscrambled = QString::fromUtf8(Scrambler::scrambleBytes(cached));
    QCOMPARE(QString(unscrambled).remove(time), QString::fromUtf8(body).remove(time));
    // Not readable as it stands.
    for (const char *plain : {"<response>", "1010", "gracz@example.com", "Gwiezdny Kurier", "torrent"})
        QVERIFY2(!cached.contains(plain), plain);
}

void SignInTest::wrongPasswordShowsWarning()
{
    makeWindow();
    BoxAnswer answer(QStringLiteral("OK"));
    typeAndSignIn(DemoShop::email, DemoShop::password + QLatin1Char('x'));
    WAIT_FOR_CONSOLE(QString("Błędny login lub hasło"));
    QTRY_VERIFY_WITH_TIMEOUT(answer.seen, 30000);
    QCOMPARE(answer.title, QStringLiteral("Blad logowania"));
    QCOMPARE(answer.text, QStringLiteral("Bledny login lub haslo"));
    QCOMPARE(answer.buttons, QStringList{QStringLiteral("OK")});

    QTRY_VERIFY(child<QPushButton>("logBtn")->isVisible());
    QVERIFY(!child<QLabel>("label_7")->isVisible());
    QVERIFY(!child<QTimer>("loginTimer")->isActive());
    QVERIFY(child<QGroupBox>("logGroup")->isVisible());
    QVERIFY(child<QPushButton>("reportBugButtton")->isVisible());
    QCOMPARE(window->size(), QSize(350, 320));
    QCOMPARE(window->gameList()->entriesByCreation().size(), 0);
    QVERIFY(!child<QTimer>("saveSettingsTimer")->isActive());
    // The refusal is cached like any reply.
    const QByteArray cached = Scrambler::scrambleBytes(fileBytes(QStringLiteral("./cache/result.xml")));
    QVERIFY(cached.contains("<status>1002</status>"));
    QCOMPARE(shop.loginRequests(), 1);
}

void SignInTest::otherStatusGivesTheButtonBack_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("mode");
    QTest::newRow("status 1003") << "1003" << "normal";
    QTest::newRow("not XML") << "1010" << "not-xml";
}

// A reply that signs in nobody and refuses nobody: the console says so and the sign-in button
// comes back, instead of a preloader that turns for ever.
void SignInTest::otherStatusGivesTheButtonBack()
{
    QFETCH(QString, status);
    QFETCH(QString, mode);
    QJsonObject account = DemoShop::account(DemoShop::email, DemoShop::password, 1001,
                                            {"kurier"}, DemoShop::demoLimits());
    account.insert("status", status);
    account.insert("mode", mode);
    shop.writeAccounts({account});

    makeWindow();
    BoxAnswer noBox(QStringLiteral("OK"));
    typeAndSignIn(DemoShop::email, DemoShop::password);
    WAIT_FOR_CONSOLE(QString("Autoryzuje"));
    QTRY_VERIFY(child<QPushButton>("reportBugButtton")->isVisible());

    WAIT_FOR_CONSOLE(QString("Logowanie nie powiodło się - nieznana odpowiedź sklepu"));
    QVERIFY(child<QPushButton>("logBtn")->isVisible());
    QVERIFY(!child<QLabel>("label_7")->isVisible());
    QVERIFY(child<QGroupBox>("logGroup")->isVisible());
    QVERIFY(!child<QTimer>("loginTimer")->isActive());
    QVERIFY(!child<QTimer>("saveSettingsTimer")->isActive());
    QCOMPARE(window->size(), QSize(350, 320));
    QCOMPARE(window->gameList()->entriesByCreation().size(), 0);
    QVERIFY(!console().contains("Zalogowano"));
    QVERIFY(!console().contains("Błędny login"));
    // Nothing asks again by itself; Enter in the password field does.
    QTest::qWait(1500);
    QVERIFY(!noBox.seen);
    QCOMPARE(shop.loginRequests(), 1);
    QTest::keyClick(child<QLineEdit>("mPass"), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(consoleCount(QStringLiteral("Autoryzuje")), 2, 30000);
    QCOMPARE(shop.loginRequests(), 2);
}

void SignInTest::untrustedCertificateIsNetworkError()
{
    QString error;
    QVERIFY2(shop.start(&error, untrustedCaDir), qPrintable(error));
    shopCertDir = untrustedCaDir;

    makeWindow();
    typeAndSignIn(DemoShop::email, DemoShop::password);
    // The attempt fails and the next one follows by itself.
    QTRY_VERIFY_WITH_TIMEOUT(consoleCount(QStringLiteral("Loguje się")) >= 3, 60000);

    const QStringList debug = MessageLog::since(firstMessage);
    const QString handshakeFailed
        = QString::number(int(QNetworkReply::SslHandshakeFailedError));
    QVERIFY(std::any_of(debug.cbegin(), debug.cend(), [&](const QString &m) {
        return m.contains("Error code:") && m.trimmed().endsWith(handshakeFailed);
    }));
    QVERIFY(!console().contains("Autoryzuje"));
    QVERIFY(child<QGroupBox>("logGroup")->isVisible());
    QCOMPARE(window->size(), QSize(350, 320));
    QCOMPARE(window->gameList()->entriesByCreation().size(), 0);
    QVERIFY(!QFile::exists(QStringLiteral("./cache/result.xml")));
    // No request got through the handshake.
    QCOMPARE(shop.loginRequests(), 0);
}

void SignInTest::outageAndRecovery_data()
{
    QTest::addColumn<bool>("stopServer");
    QTest::newRow("connections refused") << false;
    QTest::newRow("server stopped and started") << true;
}

void SignInTest::outageAndRecovery()
{
    QFETCH(bool, stopServer);
    constexpr int outageSeconds = 12;

    makeWindow();
    // Let the banner's request finish first: only sign-in attempts are counted.
    WAIT_FOR_CONSOLE(QString("Ustawiam banner"));
    QString error;
    if (stopServer)
        shop.stop();
    else
        QVERIFY2(shop.refuse(outageSeconds, &error), qPrintable(error));

    const double cpuBefore = processCpuSeconds();
    int attemptsDuringOutage = -1;
    double cpuDuringOutage = 0;
    QTimer outageOver;
    outageOver.setSingleShot(true);
    connect(&outageOver, &QTimer::timeout, this, [&] {
        attemptsDuringOutage = consoleCount(QStringLiteral("Loguje się"));
        cpuDuringOutage = processCpuSeconds() - cpuBefore;
        if (stopServer) {
            QString startError;
            if (!shop.start(&startError))
                qWarning() << startError;
        }
    });
    outageOver.start(outageSeconds * 1000);
    typeAndSignIn(DemoShop::email, DemoShop::password);
    WAIT_FOR_CONSOLE_WITH_TIMEOUT(QString("Zalogowano"), 90000);
    QTRY_VERIFY(!window->isBuildingLibrary());

    qInfo() << "sign-in attempts during" << outageSeconds << "s of outage:" << attemptsDuringOutage
            << "CPU seconds:" << cpuDuringOutage;
    // Each attempt writes its line; an attempt right after every refused connection would
    // make thousands of them.
    QVERIFY(attemptsDuringOutage >= 2);
    QVERIFY2(attemptsDuringOutage <= 10, qPrintable(QString::number(attemptsDuringOutage)));
    QCOMPARE(consoleCount(QStringLiteral("Zalogowano")), 1);
    QCOMPARE(window->gameList()->entriesByCreation().size(), 3);
    // Signed in: no attempt is left to come.
    const int attempts = consoleCount(QStringLiteral("Loguje się"));
    QVERIFY(!child<QTimer>("loginTimer")->isActive());
    QTest::qWait(1500);
    QCOMPARE(consoleCount(QStringLiteral("Loguje się")), attempts);
}

void SignInTest::watchdogStartsSecondAttempt()
{
    // The first reply comes after the watchdog's 10 s: a second attempt starts, the first stays
    // open, and both replies are handled; the second success neither restores the saved library
    // again nor lists a game twice.
    shop.writeOptions({{"login_delay_ms", 11000}});
    makeWindow();
    typeAndSignIn(DemoShop::email, DemoShop::password);
    QTRY_COMPARE_WITH_TIMEOUT(consoleCount(QStringLiteral("Loguje się")), 2, 30000);
    WAIT_FOR_CONSOLE(QString("Zalogowano"));
    QTRY_COMPARE_WITH_TIMEOUT(consoleCount(QStringLiteral("Zalogowano")), 2, 30000);
    QTRY_VERIFY(!window->isBuildingLibrary());
    QCOMPARE(consoleCount(QStringLiteral("Loguje się")), 2);
    QCOMPARE(consoleCount(QStringLiteral("Wczytuje ustawienia")), 1);
    QCOMPARE(window->gameList()->entriesByCreation().size(), 3);
    QCOMPARE(consoleCount(QStringLiteral("Comm: jest taka gra na liscie Gwiezdny Kurier")), 1);
    QVERIFY(!child<QTimer>("loginTimer")->isActive());
}

void SignInTest::savedLibraryRestoredOnceBeforeMerge()
{
    const QString base = ShopAddress::shopBaseUrl();
    GameRecord kurier;
    kurier.gameTitle = QStringLiteral("Kurier z zapisu");
    kurier.torrentUrl = base + QStringLiteral("/torrents/kurier.torrent");
    kurier.user = DemoShop::email;
    GameRecord otherAccount;
    otherAccount.gameTitle = QStringLiteral("Saper innego konta");
    otherAccount.torrentUrl = base + QStringLiteral("/torrents/saper.torrent");
    otherAccount.user = QStringLiteral("tester@example.com");
    StoredOptions options;
    options.rememberPass = false;
    QVERIFY(SettingsStore().save(options, {SavedGame{kurier, std::nullopt},
                                           SavedGame{otherAccount, std::nullopt}}));

    makeWindow();
    typeAndSignIn(DemoShop::email, DemoShop::password);
    WAIT_FOR_CONSOLE(QString("Zalogowano"));
    QTRY_VERIFY(!window->isBuildingLibrary());

    // Restored first, then merged: the saved games are not added again and keep their values.
    const QList<GameEntry *> entries = window->gameList()->entriesByCreation();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(0)->gameTitle(), QStringLiteral("Kurier z zapisu"));
    QVERIFY(viewOf(entries.at(0))->isVisible());
    // Identity ignores the owner: the other account's Saper counts as listed and stays hidden.
    QCOMPARE(entries.at(1)->user(), QStringLiteral("tester@example.com"));
    QVERIFY(!viewOf(entries.at(1))->isVisible());
    QCOMPARE(entries.at(2)->gameTitle(), QStringLiteral("Kraina Zagadek: Żółta Łódź"));
    const QString text = console();
    QVERIFY(text.indexOf("Wczytuje ustawienia") < text.indexOf("Comm: "));
    QCOMPARE(consoleCount(QStringLiteral("Comm: jest taka gra na liscie Gwiezdny Kurier")), 1);
    QCOMPARE(consoleCount(QStringLiteral("Comm: jest taka gra na liscie Saper & Spółka")), 1);
    QCOMPARE(consoleCount(QStringLiteral("Comm: nie ma gry na liscie Kraina Zagadek: Żółta Łódź")), 1);

    // The next save keeps both accounts' games.
    QMetaObject::invokeMethod(window, "saveSettings");
    const QList<SavedGame> saved = SettingsStore().readLibrary();
    QCOMPARE(saved.size(), 3);
    QCOMPARE(saved.at(1).record.user, QStringLiteral("tester@example.com"));
}

void SignInTest::refreshUpdatesEntriesInPlace()
{
    makeWindow();
    typeAndSignIn(DemoShop::email, DemoShop::password);
    WAIT_FOR_CONSOLE(QString("Zalogowano"));
    QTRY_VERIFY(!window->isBuildingLibrary());
    GameList *list = window->gameList();
    const QString base = ShopAddress::shopBaseUrl();
    GameEntry *kurier = list->gameEntryByTorrent(base + "/torrents/kurier.torrent");
    GameEntry *saper = list->gameEntryByTorrent(base + "/torrents/saper.torrent");
    QVERIFY(kurier && saper);
    const QString kurierTorrent = kurier->torrentUrl();

    // The shop changes one game, drops another from the account and adds a new one.
    QJsonArray games = shop.catalogue();
    for (qsizetype i = 0; i < games.size(); ++i) {
        QJsonObject game = games.at(i).toObject();
        if (game.value("id") != QLatin1String("kurier"))
            continue;
        game.insert("name", "Gwiezdny Kurier II");
        game.insert("image", "/images/static.covers/static.kurier.png");
        game.insert("url", "/games/201");
        game.insert("install_path", "Kurier II\\setup.exe");
        game.insert("game_exe", "bin\\kurier2 -window");
        game.insert("reg_path", "HKEY_CURRENT_USER\\Software\\Corvane Demo\\Kurier II\\InstallPath");
        games.replace(i, game);
    }
    games.append(QJsonObject{{"id", "nowa"}, {"name", "Nowa gra"},
                             {"image", "/images/covers/bulk.png"}, {"url", "/games/301"},
                             {"torrent", "/torrents/nowa.torrent"},
                             {"install_path", "Nowa\\setup.exe"}, {"game_exe", "nowa"},
                             {"reg_path", "HKEY_CURRENT_USER\\Software\\Corvane Demo\\Nowa\\InstallPath"}});
    shop.writeCatalogue(games);
    shop.writeAccounts({DemoShop::account(DemoShop::email, DemoShop::password, 1001,
                                          {"kurier", "zagadki", "nowa"}, DemoShop::demoLimits())});

    const int requestsBefore = shop.loginRequests();
    QTest::mouseClick(child<QPushButton>("listRefreshBtn"), Qt::LeftButton);
    WAIT_FOR_CONSOLE(QString("Comm: nie ma gry na liscie Nowa gra"));
    QTRY_VERIFY(!window->isBuildingLibrary());
    QCOMPARE(shop.loginRequests(), requestsBefore + 1);
    // The refresh's lines are not translated; nothing else of the sign-in happens again.
    QCOMPARE(consoleCount(QStringLiteral("Comm: jest taka gra na liscie Gwiezdny Kurier II")), 1);
    QCOMPARE(consoleCount(QStringLiteral("Zalogowano")), 1);

    QCOMPARE(list->entriesByCreation().size(), 4);
    QCOMPARE(list->gameEntryByTorrent(kurierTorrent), kurier);
    QCOMPARE(kurier->gameTitle(), QStringLiteral("Gwiezdny Kurier II"));
    QCOMPARE(kurier->coverPath(), base + "/images/covers/kurier.png");
    QCOMPARE(kurier->gameSite(), base + "/games/201");
    QCOMPARE(kurier->setupPath(), QStringLiteral("Kurier II\\setup.exe"));
    QCOMPARE(kurier->gameExe(), QStringLiteral("bin\\kurier2 -window"));
    QCOMPARE(kurier->regPath(),
             QStringLiteral("HKEY_CURRENT_USER\\Software\\Corvane Demo\\Kurier II\\InstallPath"));
    QCOMPARE(kurier->torrentUrl(), kurierTorrent);
    QCOMPARE(kurier->user(), DemoShop::email);
    QCOMPARE(kurier->savePath(), GameRecord::notDownloadedMarker);
    // A game the shop no longer lists keeps its entry.
    QVERIFY(list->entriesByCreation().contains(saper));
    GameEntry *added = list->entriesByCreation().last();
    QCOMPARE(added->gameTitle(), QStringLiteral("Nowa gra"));
    QCOMPARE(added->user(), DemoShop::email);
    QVERIFY(Scrambler::scrambleBytes(fileBytes("./cache/result.xml")).contains("Nowa gra"));

    // A refresh answered with another status leaves the entries alone.
    QJsonObject refused = DemoShop::account(DemoShop::email, DemoShop::password, 1001, {"kurier"},
                                            DemoShop::demoLimits());
    refused.insert("status", "1003");
    shop.writeAccounts({refused});
    QTest::mouseClick(child<QPushButton>("listRefreshBtn"), Qt::LeftButton);
    WAIT_FOR_CONSOLE(QString("Error: Blad logowania"));
    QCOMPARE(list->entriesByCreation().size(), 4);
    QCOMPARE(kurier->gameTitle(), QStringLiteral("Gwiezdny Kurier II"));
    QVERIFY(Scrambler::scrambleBytes(fileBytes("./cache/result.xml")).contains("<status>1003<"));

    // A refresh that fails on the network changes nothing and is not retried; the console says
    // why it failed.
    const QString before = console();
    QString error;
    QVERIFY2(shop.refuse(5, &error), qPrintable(error));
    const int requests = shop.loginRequests();
    QTest::mouseClick(child<QPushButton>("listRefreshBtn"), Qt::LeftButton);
    QTest::qWait(6000);
    QCOMPARE(shop.loginRequests(), requests);
    const QStringList addedLines = console().mid(before.size()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(addedLines.size(), 2);   // the request's own line, and why it failed
    QVERIFY(addedLines.first().contains("Wysylam post na "));
    QVERIFY2(addedLines.last().contains("Nie udało się odświeżyć listy gier - "),
             qPrintable(addedLines.last()));
    QCOMPARE(list->entriesByCreation().size(), 4);
}

void SignInTest::banner_data()
{
    QTest::addColumn<QJsonObject>("options");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QSize>("iconSize");
    QTest::addColumn<QString>("finalLine");
    QTest::addColumn<QString>("link");

    const QString base = ShopAddress::shopBaseUrl();
    QTest::newRow("image") << QJsonObject{} << true << QSize(718, 100) << "Ustawiam banner"
                           << base + "/games/101";
    QTest::newRow("no image") << QJsonObject{{"banner", false}, {"banner_link", "/games/102"}}
                              << false << QSize() << "Pobieram banner" << base + "/games/102";
    QTest::newRow("image missing") << QJsonObject{{"banner_image", "/images/nie-ma.png"}}
                                   << true << QSize() << "Error: " << base + "/games/101";
    // Whatever the page's link path says, the link stays on the shop's host.
    QTest::newRow("link naming another host")
        << QJsonObject{{"banner_link", "@127.0.0.9/promo"}} << true << QSize(718, 100)
        << "Ustawiam banner" << base + "/@127.0.0.9/promo";
    QTest::newRow("scheme-relative link")
        << QJsonObject{{"banner_link", "//127.0.0.9/promo"}} << true << QSize(718, 100)
        << "Ustawiam banner" << base + "//127.0.0.9/promo";
    QTest::newRow("link with backslashes")
        << QJsonObject{{"banner_link", "\\\\127.0.0.9\\promo"}} << true << QSize(718, 100)
        << "Ustawiam banner" << base + "/\\\\127.0.0.9\\promo";
}

void SignInTest::banner()
{
    QFETCH(QJsonObject, options);
    QFETCH(bool, shown);
    QFETCH(QSize, iconSize);
    QFETCH(QString, finalLine);
    QFETCH(QString, link);
    shop.writeOptions(options);

    makeWindow();
    auto *bannerButton = child<QPushButton>("pushButton");
    // Announced while still signed out: the small sign-in window keeps it hidden, so that it
    // covers neither the password field nor the sign-in button.
    WAIT_FOR_CONSOLE(QString("Pobieram banner"));
    WAIT_FOR_CONSOLE(QString(finalLine));
    QVERIFY(!bannerButton->isVisible());

    typeAndSignIn(DemoShop::email, DemoShop::password);
    WAIT_FOR_CONSOLE(QString("Zalogowano"));
    QTRY_VERIFY(!window->isBuildingLibrary());
    QCOMPARE(bannerButton->isVisible(), shown);
    if (iconSize.isValid()) {
        QCOMPARE(bannerButton->iconSize(), iconSize);
        QVERIFY(!bannerButton->icon().isNull());
        QVERIFY(bannerButton->isFlat());
    } else {
        QVERIFY(bannerButton->icon().isNull());
    }

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    QMetaObject::invokeMethod(window, "openBanner");
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl(link)});
    QMetaObject::invokeMethod(window, "openLumo");
    QCOMPARE(catcher.urls.last(), QUrl(ShopAddress::shopSiteUrl()));
    QCOMPARE(ShopAddress::shopSiteUrl(), ShopAddress::shopBaseUrl() + "/");
}

void SignInTest::automaticSignIn_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("autoLog");
    QTest::addColumn<bool>("rememberPass");
    QTest::addColumn<bool>("signsIn");
    QTest::newRow("remembered, automatic") << DemoShop::email << true << true << true;
    QTest::newRow("automatic sign-in off") << DemoShop::email << false << true << false;
    QTest::newRow("remember off") << DemoShop::email << true << false << false;
    QTest::newRow("no stored e-mail") << QString() << true << true << false;
}

void SignInTest::automaticSignIn()
{
    QFETCH(QString, login);
    QFETCH(bool, autoLog);
    QFETCH(bool, rememberPass);
    QFETCH(bool, signsIn);
    // A password left in the clear by an earlier version: read once, never written again.
    presetOptions({{"login", login}, {"pass", DemoShop::password}, {"autoLog", autoLog},
                   {"rememberPass", rememberPass}});

    window = new MainWindow;
    ++windowsMade;
    // The window does not wait for the keyring: the password field is filled, and the sign-in
    // starts, when its answer (here: no keyring, so the earlier version's password) arrives.
    QCOMPARE(child<QLineEdit>("mLogin")->text(), rememberPass ? login : QString());
    window->show();
    if (rememberPass)
        QTRY_VERIFY_WITH_TIMEOUT(!child<QLineEdit>("mPass")->text().isEmpty(), 30000);
    QTest::qWait(100);
    QCOMPARE(child<QLineEdit>("mPass")->text().isEmpty(), !rememberPass);
    QCOMPARE(consoleCount(QStringLiteral("Loguje się")), signsIn ? 1 : 0);

    if (signsIn) {
        WAIT_FOR_CONSOLE(QString("Zalogowano"));
        QTRY_VERIFY(!window->isBuildingLibrary());
        QCOMPARE(window->gameList()->entriesByCreation().size(), 3);
    } else {
        WAIT_FOR_CONSOLE(QString("Pobieram banner"));
        QTest::qWait(500);
        QCOMPARE(shop.loginRequests(), 0);
        QVERIFY(child<QPushButton>("logBtn")->isVisible());
    }

    // The next save drops the plain password; without a keyring it is not remembered at all.
    QMetaObject::invokeMethod(window, "saveSettings");
    SettingsStore::finishWrites(); // the window writes in the background
    QSettings settings(SettingsStore::organisationName, SettingsStore::applicationName());
    QVERIFY(!settings.contains("pass"));
    deleteWindow();
    window = new MainWindow;
    ++windowsMade;
    QCOMPARE(child<QLineEdit>("mPass")->text(), QString());
    QVERIFY(!child<QTimer>("loginTimer")->isActive());
}

void SignInTest::logout_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("OK") << "OK";
    QTest::newRow("Anuluj") << "Anuluj";
}

void SignInTest::logout()
{
    QFETCH(QString, button);
    const bool confirmed = button == QLatin1String("OK");
    const QString record = work->filePath(QStringLiteral("restarted.txt"));
    qputenv(restartRecordVariable, record.toLocal8Bit());

    makeWindow();
    typeAndSignIn(DemoShop::email, DemoShop::password);
    WAIT_FOR_CONSOLE(QString("Zalogowano"));
    QTRY_VERIFY(!window->isBuildingLibrary());
    QMetaObject::invokeMethod(window, "saveSettings");
    const QString settingsFile = SettingsStore().fileName();
    QCOMPARE(SettingsStore().readLibrary().size(), 3);

    BoxAnswer answer(button);
    const qsizetype before = MessageLog::count();
    QTest::mouseClick(child<QPushButton>("logoutBtn"), Qt::LeftButton);
    QVERIFY(answer.seen);
    QCOMPARE(answer.title, QStringLiteral("Downloader"));
    QCOMPARE(answer.text, QStringLiteral("Czy na pewno chcesz się wylogować?"));
    QCOMPARE(answer.buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Anuluj")}));
    const QStringList debug = MessageLog::since(before);
    QVERIFY(debug.contains(confirmed ? QStringLiteral("reset") : QStringLiteral("anuluj")));

    if (confirmed) {
        // Credentials forgotten, the library as last saved, nothing saved any more.
        QCOMPARE(SettingsStore().readOptions().login, QString());
        QCOMPARE(SettingsStore().readLibrary().size(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 30000);
        QCOMPARE(fileBytes(record).split('\n').first(), QByteArray("marked"));
        const QByteArray stored = fileBytes(settingsFile);
        const qsizetype beforeSave = MessageLog::count();
        QMetaObject::invokeMethod(window, "saveSettings");
        QVERIFY(MessageLog::since(beforeSave).contains(QStringLiteral("settings save blocked")));
        deleteWindow();
        QCOMPARE(fileBytes(settingsFile), stored);
    } else {
        QVERIFY(child<QPushButton>("logoutBtn")->isVisible());
        QTest::qWait(1000);
        QVERIFY(!QFile::exists(record));
        QMetaObject::invokeMethod(window, "saveSettings");
        QCOMPARE(SettingsStore().readOptions().login, DemoShop::email);
        deleteWindow();
        QCOMPARE(SettingsStore().readOptions().login, DemoShop::email);
        QCOMPARE(SettingsStore().readLibrary().size(), 3);
    }
}

void SignInTest::rememberedPasswordInKeyring()
{
    if (!throwawayKeyring())
        QSKIP("needs the throw-away keyring of run-with-keyring.sh");
    const QString record = work->filePath(QStringLiteral("restarted.txt"));
    qputenv(restartRecordVariable, record.toLocal8Bit());

    makeWindow();
    typeAndSignIn(DemoShop::email, DemoShop::password);
    WAIT_FOR_CONSOLE(QString("Zalogowano"));
    QTRY_VERIFY(!window->isBuildingLibrary());
    QMetaObject::invokeMethod(window, "saveSettings");
    SettingsStore::finishWrites(); // the window writes in the background
    QTRY_VERIFY_WITH_TIMEOUT(PasswordStore().read() == DemoShop::password, 30000);
    QVERIFY(!fileBytes(SettingsStore().fileName()).contains("Haslo"));
    QVERIFY(!QSettings(SettingsStore::organisationName, SettingsStore::applicationName()).contains("pass"));

    // The next start signs in with the remembered password by itself, once the keyring has
    // answered.
    deleteWindow();
    makeWindow();
    QTRY_VERIFY_WITH_TIMEOUT(child<QLineEdit>("mPass")->text() == DemoShop::password, 30000);
    WAIT_FOR_CONSOLE(QString("Zalogowano"));
    QTRY_VERIFY(!window->isBuildingLibrary());

    // Logout forgets it, then restarts.
    BoxAnswer answer(QStringLiteral("OK"));
    QTest::mouseClick(child<QPushButton>("logoutBtn"), Qt::LeftButton);
    QVERIFY(answer.seen);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 30000);
    QVERIFY(PasswordStore().read().isEmpty());
    QVERIFY(!SettingsStore().readOptions().passwordRemovalOwed);
}

namespace {

// The keyring daemon of run-with-keyring.sh, made slow (stopped) and well again.
class SlowKeyring
{
public:
    SlowKeyring() : pid(qEnvironmentVariableIntValue("CORVANE_KEYRING_PID")) {}
    ~SlowKeyring() { wake(); }
    bool known() const { return pid > 0; }
    void stop() { ::kill(pid, SIGSTOP); }
    void wake()
    {
        if (pid > 0)
            ::kill(pid, SIGCONT);
    }

private:
    int pid;
};

} // namespace

void SignInTest::slowKeyringNeitherHoldsNorCostsThePassword()
{
    SlowKeyring keyring;
    if (!throwawayKeyring() || !keyring.known())
        QSKIP("needs the throw-away keyring of run-with-keyring.sh and its daemon's id");
    {
        SettingsStore settings;
        StoredOptions options;
        options.login = DemoShop::email;
        options.autoLog = false;
        settings.save(options, {});
        PasswordStore store;
        store.keep(true, DemoShop::password);
        QTRY_VERIFY_WITH_TIMEOUT(!store.isBusy(), 30000);
    }

    // A keyring that does not answer: the window is there, the password field still empty,
    // and the close saves the settings without removing what could not be read.
    keyring.stop();
    makeWindow();
    QVERIFY(window->isVisible());
    QCOMPARE(child<QLineEdit>("mLogin")->text(), DemoShop::email);
    QCOMPARE(child<QLineEdit>("mPass")->text(), QString());
    window->close();
    deleteWindow();
    keyring.wake();
    QTRY_VERIFY_WITH_TIMEOUT(PasswordStore().read() == DemoShop::password, 30000);
    // The same once the read has given up: the saves that follow leave the keyring alone.
    keyring.stop();
    makeWindow();
    QTest::qWait(PasswordStore::jobTimeoutMs + 1000);
    QCOMPARE(child<QLineEdit>("mPass")->text(), QString());
    QMetaObject::invokeMethod(window, "saveSettings");
    window->close();
    deleteWindow();
    keyring.wake();
    QTRY_VERIFY_WITH_TIMEOUT(PasswordStore().read() == DemoShop::password, 30000);

    // A keyring that answers late: the field is filled when it does.
    keyring.stop();
    makeWindow();
    QCOMPARE(child<QLineEdit>("mPass")->text(), QString());
    QTest::qWait(300);
    keyring.wake();
    QTRY_VERIFY_WITH_TIMEOUT(child<QLineEdit>("mPass")->text() == DemoShop::password,
                             3 * PasswordStore::jobTimeoutMs);
    deleteWindow();

    // A logout whose removal fails: the next start removes the password instead of showing it.
    const QString record = work->filePath(QStringLiteral("restarted.txt"));
    qputenv(restartRecordVariable, record.toLocal8Bit());
    makeWindow();
    QTRY_VERIFY_WITH_TIMEOUT(child<QLineEdit>("mPass")->text() == DemoShop::password, 30000);
    keyring.stop();
    BoxAnswer answer(QStringLiteral("OK"));
    QTest::mouseClick(child<QPushButton>("logoutBtn"), Qt::LeftButton);
    QVERIFY(answer.seen);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 3 * PasswordStore::jobTimeoutMs);
    QVERIFY(SettingsStore().readOptions().passwordRemovalOwed);
    deleteWindow();
    // The removal the keyring never answered is undone behind the client's back, so that only
    // the next start can remove it.
    keyring.wake();
    {
        PasswordStore store;
        store.keep(true, DemoShop::password);
        QTRY_VERIFY_WITH_TIMEOUT(!store.isBusy(), 30000);
        QCOMPARE(store.read(), DemoShop::password);
    }
    makeWindow();
    QTRY_VERIFY_WITH_TIMEOUT(PasswordStore().read().isEmpty(), 30000);
    QCOMPARE(child<QLineEdit>("mPass")->text(), QString());
    QMetaObject::invokeMethod(window, "saveSettings");
    QVERIFY(!SettingsStore().readOptions().passwordRemovalOwed);
    deleteWindow();
}

int main(int argc, char *argv[])
{
    if (const std::optional<int> copy = runAsRestartedCopy(argc, argv, restartRecordVariable))
        return *copy;
    IsolatedHome home;
    // Never the user's own keyring: without the throw-away one there is no session bus at all.
    if (!throwawayKeyring())
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-bus");
    QApplication application(argc, argv);
    installTrustedCertificates();
    SignInTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_signin.moc"

// The main window's shop requests (sign-in, catalogue refresh, banner page and image) against
// servers that stall, trickle, send forever or lie about lengths, on the build's shop port:
// each request ends and the window says what happened. And the account a sign-in signs in is
// the one its request was sent for. Runs in a network namespace of its own (own-loopback.sh).

#include "../settings/isolatedhome.h"
#include "hostileserver.h"

#include "edition.h"
#include "library/gameentry.h"
#include "library/gamelist.h"
#include "mainwindow/mainwindow.h"
#include "settings/settingsstore.h"
#include "shop/accountcache.h"
#include "tlstrust.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using Behaviour = HostileServer::Behaviour;
Q_DECLARE_METATYPE(Behaviour)

namespace {

const QString email = QStringLiteral("gracz@example.com");
const QString password = QStringLiteral("tajne");
// Sign-in attempts are dropped after this long without progress here.
constexpr int stallMs = 1500;

quint16 shopPort()
{
    const QUrl url(QStringLiteral("http://") + currentEdition().shopHost);
    return url.host() == QLatin1String("127.0.0.1") ? quint16(url.port(80)) : 0;
}

QByteArray answer(const QByteArray &body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// A sign-in reply of the shop for account (one game) with the given status.
QByteArray signInReply(const QString &account, const char *status = "1010")
{
    return answer("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<response><status>"
                  + QByteArray(status) + "</status><message>OK</message><time>0</time>"
                  "<user><id>77</id><mail>" + account.toUtf8() + "</mail></user>"
                  "<games><game><name>Gra konta</name><image></image><url>http://127.0.0.1/g/5</url>"
                  "<torrent>http://127.0.0.1/t/5.torrent</torrent><install_path>a</install_path>"
                  "<game_exe>b</game_exe><reg_path>c</reg_path></game></games>"
                  "<limits><max_uploads>3</max_uploads></limits></response>\n");
}

} // namespace

class ShopHostileTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Each row: a bad server, and the reason the window gives for it.
    void signInEndsAndRetries_data();
    void signInEndsAndRetries();
    void catalogueRefreshEnds_data();
    void catalogueRefreshEnds();
    void bannerPageEnds_data();
    void bannerPageEnds();
    void bannerImageEnds_data();
    void bannerImageEnds();

    void accountIsTheOneTheRequestWasSentFor();
    void replyForAnotherAccountSignsNobodyIn();

private:
    void hostileRows();
    MainWindow *makeWindow();
    template <typename T>
    T *child(const char *name) const
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }
    QString console() const { return child<QPlainTextEdit>("console")->toPlainText(); }
    int consoleCount(const QString &text) const { return int(console().count(text)); }
    void signIn(const QString &account);
    // On the shop's port; bodies that would fit every request's size limit.
    std::unique_ptr<HostileServer> serve(Behaviour behaviour, bool tls);

    std::unique_ptr<QTemporaryDir> work;
    QString previousDir;
    MainWindow *window = nullptr;
};

void ShopHostileTest::initTestCase()
{
    if (shopPort() == 0)
        QSKIP("the build's shop host is not on loopback");
}

void ShopHostileTest::init()
{
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
    previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work->path()));
    QFile::remove(SettingsStore().fileName());
}

void ShopHostileTest::cleanup()
{
    delete window;
    window = nullptr;
    QDir::setCurrent(previousDir);
    work.reset();
}

MainWindow *ShopHostileTest::makeWindow()
{
    window = new MainWindow;
    // Before the event loop turns: the banner is asked for with these limits too.
    window->setShopStallMs(stallMs);
    window->show();
    return window;
}

std::unique_ptr<HostileServer> ShopHostileTest::serve(Behaviour behaviour, bool tls)
{
    auto server = std::make_unique<HostileServer>(behaviour, tls);
    server->setPrefixBytes(4096);
    server->setDeclaredBytes(100 * 1024);
    if (!server->listenOn(shopPort()))
        return nullptr;
    return server;
}

void ShopHostileTest::signIn(const QString &account)
{
    child<QLineEdit>("mLogin")->setText(account);
    child<QLineEdit>("mPass")->setText(password);
    QTest::mouseClick(child<QPushButton>("logBtn"), Qt::LeftButton);
}

void ShopHostileTest::hostileRows()
{
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<QString>("reason"); // empty: Qt's own error text, whatever it says
    QTest::newRow("silent") << Behaviour::Silent << "stalled";
    QTest::newRow("headers then silence") << Behaviour::HeadersThenSilence << "stalled";
    QTest::newRow("trickle") << Behaviour::Trickle << "stalled";
    QTest::newRow("endless body") << Behaviour::EndlessBody << "too large";
    QTest::newRow("endless error body") << Behaviour::EndlessErrorBody << "HTTP 503";
    QTest::newRow("length that lies") << Behaviour::LyingLength << "";
}

void ShopHostileTest::signInEndsAndRetries_data()
{
    hostileRows();
}

// A failed attempt says why on the console and is followed by another; the window stays in
// its signing-in state (preloader, no button) and never signs in.
void ShopHostileTest::signInEndsAndRetries()
{
    QFETCH(Behaviour, behaviour);
    QFETCH(QString, reason);
    const auto server = serve(behaviour, true);
    QVERIFY(server);
    makeWindow();
    signIn(email);

    const QString failed = QStringLiteral("Logowanie nie powiodło się - ") + reason;
    QTRY_VERIFY2_WITH_TIMEOUT(console().contains(failed), qPrintable(console()), 60000);
    if (reason.isEmpty()) // the reason is Qt's text: there is one
        QVERIFY(console().contains(QRegularExpression(QRegularExpression::escape(failed) + "\\S")));
    // The retry path: a new attempt after the failure.
    QTRY_VERIFY_WITH_TIMEOUT(consoleCount(QStringLiteral("Loguje się")) >= 2, 60000);
    QVERIFY(!child<QPushButton>("logBtn")->isVisible());
    QVERIFY(child<QLabel>("label_7")->isVisible());
    QVERIFY(!console().contains(QStringLiteral("Zalogowano")));
}

void ShopHostileTest::catalogueRefreshEnds_data()
{
    hostileRows();
}

void ShopHostileTest::catalogueRefreshEnds()
{
    QFETCH(Behaviour, behaviour);
    QFETCH(QString, reason);
    const auto server = serve(Behaviour::Answer, true);
    QVERIFY(server);
    server->setAnswer(signInReply(email));
    makeWindow();
    signIn(email);
    QTRY_VERIFY_WITH_TIMEOUT(console().contains(QStringLiteral("Zalogowano")), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(window->gameList()->entriesByCreation().size(), 1, 30000);

    server->setBehaviour(behaviour);
    QTest::mouseClick(child<QPushButton>("listRefreshBtn"), Qt::LeftButton);
    const QString failed = QStringLiteral("Nie udało się odświeżyć listy gier - ") + reason;
    QTRY_VERIFY2_WITH_TIMEOUT(console().contains(failed), qPrintable(console()), 60000);
    // Still signed in, the list as it was.
    QVERIFY(child<QPushButton>("logoutBtn")->isVisible());
    QCOMPARE(window->gameList()->entriesByCreation().size(), 1);
}

void ShopHostileTest::bannerPageEnds_data()
{
    hostileRows();
}

void ShopHostileTest::bannerPageEnds()
{
    QFETCH(Behaviour, behaviour);
    QFETCH(QString, reason);
    const auto server = serve(behaviour, false);
    QVERIFY(server);
    makeWindow();
    const QString failed = QStringLiteral("Error: ") + reason;
    QTRY_VERIFY2_WITH_TIMEOUT(console().contains(failed), qPrintable(console()), 60000);
    QVERIFY(!console().contains(QStringLiteral("Pobieram banner")));
}

void ShopHostileTest::bannerImageEnds_data()
{
    hostileRows();
}

void ShopHostileTest::bannerImageEnds()
{
    QFETCH(Behaviour, behaviour);
    QFETCH(QString, reason);
    const auto server = serve(Behaviour::Answer, false);
    QVERIFY(server);
    server->setAnswer(answer("<a href=\"/promo\"><img src=\"/baner.png\" alt=\"\"></a>\n"));
    // The page is answered; the image's connection, the second, meets the bad server.
    HostileServer *bad = server.get();
    connect(bad, &HostileServer::connected, bad, [bad, behaviour] {
        if (bad->connections() == 2)
            bad->setBehaviour(behaviour);
    });
    makeWindow();
    QTRY_VERIFY_WITH_TIMEOUT(console().contains(QStringLiteral("Pobieram banner")), 60000);
    const QString failed = QStringLiteral("Error: ") + reason;
    QTRY_VERIFY2_WITH_TIMEOUT(console().contains(failed), qPrintable(console()), 60000);
    QVERIFY(!console().contains(QStringLiteral("Ustawiam banner")));
}

// The automatic sign-in is on its way when the user starts typing another address (and
// password): the account signed in is the one the request went for, as the shop confirms.
void ShopHostileTest::accountIsTheOneTheRequestWasSentFor()
{
    const auto server = serve(Behaviour::Answer, true);
    QVERIFY(server);
    server->setAnswer(signInReply(email));
    makeWindow();
    signIn(email);
    // Typed before the reply can have arrived.
    child<QLineEdit>("mLogin")->setText(QStringLiteral("inny@example.com"));
    child<QLineEdit>("mPass")->setText(QStringLiteral("inne"));
    QTRY_VERIFY_WITH_TIMEOUT(console().contains(QStringLiteral("Zalogowano")), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(window->gameList()->entriesByCreation().size(), 1, 30000);

    QCOMPARE(window->accountEmail(), email);
    QCOMPARE(window->gameList()->entriesByCreation().first()->user(), email);
    QVERIFY(QFileInfo(AccountCache::accountCacheDir(email)).isDir());
    QVERIFY(!QFileInfo::exists(AccountCache::accountCacheDir(QStringLiteral("inny@example.com"))));
    QMetaObject::invokeMethod(window, "saveSettings");
    QCOMPARE(SettingsStore().readOptions().login, email);
}

// A shop that confirms another account than the one asked for signs nobody in.
void ShopHostileTest::replyForAnotherAccountSignsNobodyIn()
{
    const auto server = serve(Behaviour::Answer, true);
    QVERIFY(server);
    server->setAnswer(signInReply(QStringLiteral("ktos@example.com")));
    makeWindow();
    signIn(email);
    QTRY_VERIFY_WITH_TIMEOUT(
        console().contains(QStringLiteral("Sklep potwierdził inne konto niż podane - ktos@example.com")),
        60000);
    QVERIFY(!console().contains(QStringLiteral("Zalogowano")));
    QVERIFY(child<QPushButton>("logBtn")->isVisible());
    QVERIFY(!child<QPushButton>("logoutBtn")->isVisible());
    QCOMPARE(window->gameList()->entriesByCreation().size(), 0);
}

int main(int argc, char *argv[])
{
    IsolatedHome home;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-bus");
    QApplication application(argc, argv);
    installTrustedCertificates();
    ShopHostileTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shophostile.moc"

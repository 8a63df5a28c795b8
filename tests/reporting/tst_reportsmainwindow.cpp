// Status reports from the client's main window while games really download: the demo shop
// (over TLS, also the report server), an opentracker and slow libtorrent seeders, all on
// loopback. Two games downloading give one report with both rates in ascending game id order;
// with nothing downloading the timer's ticks send nothing. The report timer is started with a
// short interval so that the case does not wait the first minute.
// The shop takes the build's fixed shop port: the program runs through own-loopback.sh.

#include "../settings/isolatedhome.h"
#include "../settings/messagelog.h"
#include "transferbed.h"

#include "library/gamelist.h"
#include "../common/entryview.h"
#include "library/gameentry.h"
#include "mainwindow/gametransfers.h"
#include "mainwindow/mainwindow.h"
#include "settings/settingsstore.h"
#include "reporting/reportingservice.h"
#include "tlstrust.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>

#include <memory>

class ReportsMainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void twoDownloadsOneReport();

private:
    QList<QJsonObject> reports();
    GameEntry *entry(const QString &title) const;
    static QString status(GameEntry *e) { return viewOf(e)->form()->findChild<QLabel *>("statusText")->text(); }

    QTemporaryDir root;
    TransferBed bed;
    MainWindow *window = nullptr;
    qsizetype reportsMark = 0;
};

void ReportsMainWindowTest::initTestCase()
{
    if (DemoShop::shopPort() == 0)
        QSKIP("the build's shop host is not on loopback");
    MessageLog::install(false);
    QString error;
    QVERIFY2(bed.setUp(root.path(), &error), qPrintable(error));
    QVERIFY2(bed.shop().start(&error), qPrintable(error));
    int address = 0;
    for (const QString id : {QStringLiteral("wielka1"), QStringLiteral("wielka2")})
        QVERIFY2(bed.seed(id, QStringLiteral("127.0.6.%1").arg(++address), 128 * 1024) >= 0, qPrintable(id));
}

void ReportsMainWindowTest::cleanupTestCase()
{
    delete window;
    bed.shop().stop();
}

QList<QJsonObject> ReportsMainWindowTest::reports()
{
    QFile log(bed.shop().dataDir() + QStringLiteral("/reports.log"));
    QList<QJsonObject> out;
    if (!log.open(QIODevice::ReadOnly))
        return out;
    log.seek(reportsMark);
    for (const QByteArray &line : log.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).object();
    }
    return out;
}

GameEntry *ReportsMainWindowTest::entry(const QString &title) const
{
    for (GameEntry *e : window->gameList()->entriesByCreation()) {
        if (e->gameTitle() == title)
            return e;
    }
    return nullptr;
}

void ReportsMainWindowTest::twoDownloadsOneReport()
{
    bed.writeCatalogue();
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    // The window goes before its working directory, also when a check fails.
    auto restoreDir = qScopeGuard([&] {
        delete window;
        window = nullptr;
        QDir::setCurrent(previous);
    });
    QFile::remove(SettingsStore().fileName());
    QFile log(bed.shop().dataDir() + QStringLiteral("/reports.log"));
    reportsMark = log.exists() ? log.size() : 0;

    window = new MainWindow;
    window->show();
    window->findChild<QLineEdit *>("mLogin")->setText(TransferBed::email);
    window->findChild<QLineEdit *>("mPass")->setText(TransferBed::password);
    window->findChild<QPushButton *>("logBtn")->click();
    QTRY_COMPARE_WITH_TIMEOUT(window->gameList()->entriesByCreation().size(),
                              bed.shop().catalogue().size(), 30000);
    auto *timer = window->findChild<QTimer *>(QStringLiteral("reportTimer"));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), ReportingService::firstIntervalMs);
    // Nothing downloads yet: the timer's ticks send nothing and keep the interval.
    timer->start(300);
    QTest::qWait(1500);
    QCOMPARE(reports().size(), 0);
    QCOMPARE(timer->interval(), 300);

    const QString folder = work.filePath(QStringLiteral("Gry"));
    QDir().mkpath(folder);
    window->gameTransfers()->setDirectoryChooser(
        [folder](QWidget *, const QString &, const QString &) { return folder; });
    QList<GameEntry *> downloading;
    QList<int> ids;
    // The second game first: the report orders by id, not by when a game started.
    for (const QString id : {QStringLiteral("wielka2"), QStringLiteral("wielka1")}) {
        GameEntry *e = entry(bed.game(id).title);
        QVERIFY(e);
        viewOf(e)->form()->findChild<QPushButton *>("pushButton")->click();
        downloading << e;
        ids << ReportingService::gameIdOf(e->gameSite());
    }
    QVERIFY(ids[0] != ids[1] && ids[0] > 0 && ids[1] > 0);
    const QRegularExpression downloadingLine(QStringLiteral("^pobieranie \\d{1,3}%$"));
    for (GameEntry *e : std::as_const(downloading)) {
        QTRY_VERIFY_WITH_TIMEOUT(downloadingLine.match(status(e)).hasMatch(), 60000);
    }
    // Both show a rate above 0 on the same tick before the report timer may fire.
    timer->stop();
    QTRY_VERIFY_WITH_TIMEOUT(window->reporting()->gameSpeeds().size() == 2
                                 && !window->reporting()->gameSpeeds().values().contains(0),
                             60000);
    timer->start(100);
    QTRY_VERIFY_WITH_TIMEOUT(!reports().isEmpty(), 30000);
    QTest::qWait(1500);
    // One report: the next one waits 420 s and more.
    QCOMPARE(reports().size(), 1);
    QVERIFY(timer->interval() >= 420000 && timer->interval() < 600000);
    const QJsonObject report = reports().first();
    QCOMPARE(report.value("kind").toString(), QStringLiteral("automatic"));
    QCOMPARE(report.value("fields").toObject().value("user_id").toString(), QStringLiteral("1001"));
    const QJsonArray content = report.value("content").toArray();
    QCOMPARE(content.size(), 2);
    std::sort(ids.begin(), ids.end());
    for (int i = 0; i < 2; ++i) {
        const QJsonArray e = content[i].toArray();
        QCOMPARE(e[0].toString(), QStringLiteral("dspeed"));
        const QStringList idRate = e[1].toString().split(QLatin1Char('-'));
        QCOMPARE(idRate.size(), 2);
        QCOMPARE(idRate[0].toInt(), ids[i]);
        QVERIFY(idRate[1].toLongLong() > 0);
    }

    // Both paused: nothing downloads, and a tick sends nothing.
    for (GameEntry *e : std::as_const(downloading)) {
        viewOf(e)->form()->findChild<QPushButton *>("pushButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(status(e).startsWith(QStringLiteral("pauza")), 30000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(window->reporting()->gameSpeeds().isEmpty(), 10000);
    timer->start(300);
    QTest::qWait(1500);
    QCOMPARE(reports().size(), 1);
    QCOMPARE(timer->interval(), 300);
}

int main(int argc, char *argv[])
{
    IsolatedHome home;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-bus");
    QApplication application(argc, argv);
    installTrustedCertificates();
    ReportsMainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reportsmainwindow.moc"

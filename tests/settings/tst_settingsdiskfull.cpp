// The settings store on a full disk: the folder of the settings file is a small tmpfs that the
// test mounts in a mount namespace of its own (it runs under "unshare -m", as root, and refuses
// to mount anything otherwise) and fills up. A save that does not reach the file is written
// again by the next one, and the main window says so once in its console.

#include "isolatedhome.h"

#include "mainwindow/mainwindow.h"
#include "settings/settingsstore.h"
#include "options/optiondialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QtTest>

#include <atomic>

#include <sys/mount.h>
#include <unistd.h>

namespace {

QString nsLink(const char *path)
{
    return QFileInfo(QString::fromLatin1(path)).symLinkTarget();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

GameRecord record(const QString &title)
{
    GameRecord r;
    r.gameTitle = title;
    r.torrentUrl = "http://shop.test/torrents/" + title + ".torrent";
    r.user = "jan@example.com";
    r.savePath = GameRecord::notDownloadedMarker;
    return r;
}

} // namespace

class SettingsDiskFullTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void failedSaveIsWrittenAgain_data();
    void failedSaveIsWrittenAgain();
    void windowSaysItOnce();

private:
    // Fills the settings folder's file system until nothing more fits.
    bool fillDisk();
    void freeDisk() { QFile::remove(filler()); }
    QString filler() const { return folder + QStringLiteral("/zapychacz"); }

    QString folder;
    bool mounted = false;
};

void SettingsDiskFullTest::initTestCase()
{
    QVERIFY2(geteuid() == 0, "the test mounts a tmpfs file system: run it as root");
    QVERIFY2(nsLink("/proc/self/ns/mnt") != nsLink("/proc/1/ns/mnt"),
             "run the test in a mount namespace of its own (unshare -m)");
    folder = QFileInfo(SettingsStore().fileName()).path();
    QVERIFY2(folder.startsWith(QDir::homePath() + QLatin1Char('/')), qPrintable(folder));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                  "size=1m")
            == 0);
    mounted = true;
}

void SettingsDiskFullTest::init()
{
    freeDisk();
    QFile::remove(SettingsStore().fileName());
}

void SettingsDiskFullTest::cleanup()
{
    freeDisk();
}

void SettingsDiskFullTest::cleanupTestCase()
{
    if (mounted)
        umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}

bool SettingsDiskFullTest::fillDisk()
{
    QFile file(filler());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, 'x');
    while (file.write(block) == block.size() && file.flush()) {
    }
    file.close();
    // Nothing more fits.
    QFile probe(folder + QStringLiteral("/próba"));
    const bool full = !probe.open(QIODevice::WriteOnly) || probe.write(block) != block.size()
                      || !probe.flush();
    probe.close();
    probe.remove();
    return full;
}

void SettingsDiskFullTest::failedSaveIsWrittenAgain_data()
{
    QTest::addColumn<bool>("background");
    QTest::newRow("in the background") << true;
    QTest::newRow("at once") << false;
}

void SettingsDiskFullTest::failedSaveIsWrittenAgain()
{
    QFETCH(bool, background);
    SettingsStore store;
    store.setWritesInBackground(background);
    StoredOptions options;
    options.login = QStringLiteral("pierwszy@example.com");
    QList<SavedGame> library{{record(QStringLiteral("Alfa")), std::nullopt}};
    QVERIFY(store.save(options, library));
    SettingsStore::finishWrites();
    QVERIFY(!store.takeNewWriteFailure());
    QVERIFY(fileBytes(store.fileName()).contains("pierwszy@example.com"));

    // A new folder and a finished download, on a full disk.
    QVERIFY(fillDisk());
    options.defaultDir = QStringLiteral("/home/gry/nowy");
    library[0].record.isDownloaded = true;
    library[0].record.savePath = QStringLiteral("/home/gry/nowy");
    store.save(options, library);
    SettingsStore::finishWrites();
    QVERIFY(!fileBytes(store.fileName()).contains("/home/gry/nowy"));
    QVERIFY(store.takeNewWriteFailure());
    // What waits for the file to say the game is downloaded (its resume file's removal) waits.
    std::atomic<int> afterWrite = 0;
    store.whenWritten([&afterWrite] { ++afterWrite; });
    // Told once, however often it fails again.
    QVERIFY(store.save(options, library));
    SettingsStore::finishWrites();
    QVERIFY(!store.takeNewWriteFailure());
    QCOMPARE(afterWrite.load(), 0);

    // Room again: the same data is written, not taken for written already.
    freeDisk();
    QVERIFY(store.save(options, library));
    SettingsStore::finishWrites();
    QVERIFY(fileBytes(store.fileName()).contains("/home/gry/nowy"));
    QCOMPARE(afterWrite.load(), 1);
    // Once it is written, at once.
    store.whenWritten([&afterWrite] { ++afterWrite; });
    QCOMPARE(afterWrite.load(), 2);
    QVERIFY(!store.takeNewWriteFailure());
    QCOMPARE(SettingsStore().readLibrary().value(0).record.isDownloaded, true);
    // Written now: the same save again is skipped.
    QVERIFY(!store.save(options, library));

    // A failure after a success is told again.
    QVERIFY(fillDisk());
    options.downLimit = 123;
    store.save(options, library);
    SettingsStore::finishWrites();
    QVERIFY(store.takeNewWriteFailure());
}

void SettingsDiskFullTest::windowSaysItOnce()
{
    const QString line = QStringLiteral("Nie można zapisać ustawień - ") + SettingsStore().fileName();
    MainWindow window;
    auto *console = window.findChild<QPlainTextEdit *>(QStringLiteral("console"));
    QVERIFY(console);
    QMetaObject::invokeMethod(&window, "saveSettings");
    SettingsStore::finishWrites();
    QVERIFY(fileBytes(SettingsStore().fileName()).contains("downLimit=4096"));

    QVERIFY(fillDisk());
    window.optionsDialog()->setDownloadLimit(700);
    for (int i = 0; i < 3; ++i) {
        QMetaObject::invokeMethod(&window, "saveSettings");
        SettingsStore::finishWrites();
    }
    QCOMPARE(console->toPlainText().count(line), 1);
    QVERIFY(!fileBytes(SettingsStore().fileName()).contains("downLimit=700"));

    // The next save after room is made writes what the failed ones could not.
    freeDisk();
    QMetaObject::invokeMethod(&window, "saveSettings");
    SettingsStore::finishWrites();
    QVERIFY(fileBytes(SettingsStore().fileName()).contains("downLimit=700"));
    QCOMPARE(console->toPlainText().count(line), 1);
}

int main(int argc, char *argv[])
{
    IsolatedHome home;
    QApplication application(argc, argv);
    SettingsDiskFullTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingsdiskfull.moc"

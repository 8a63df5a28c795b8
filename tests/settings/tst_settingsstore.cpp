#include "isolatedhome.h"

#include "settings/settingsstore.h"
#include "scrambler.h"

#include <QRandomGenerator>
#include <QtTest>

using Library = QList<SavedGame>;
Q_DECLARE_METATYPE(Library)

static IsolatedHome *home = nullptr;

namespace {

GameRecord record(const QString &title, const QString &user, bool http)
{
    GameRecord r;
    r.gameTitle = title;
    r.coverPath = "http://img.test/" + title + ".jpg";
    r.gameSite = "http://shop.test/gra/" + title;
    r.torrentUrl = "http://shop.test/torrents/" + title + ".torrent?a=1&b=2";
    r.user = user;
    r.savePath = http ? "/home/gry/" + title : GameRecord::notDownloadedMarker;
    r.torrentName = title + " (PL)";
    r.setupPath = title + "/setup.exe";
    r.gameExe = title + ".exe -window";
    r.regPath = "HKEY_LOCAL_MACHINE\\SOFTWARE\\" + title;
    r.isDownloaded = !http;
    r.httpDownloadMode = http;
    return r;
}

HttpDownloadState progress(bool paused)
{
    HttpDownloadState s;
    s.fileCurrent = 3;
    s.fileTotal = 7;
    s.bytesReceived = 123456789ULL;
    s.bytesTotal = 5000000000ULL;            // past 32 bits
    s.bytesReceivedGlobal = 4294967296ULL;   // 2^32
    s.bytesTotalGlobal = 9000000000000000000ULL;
    s.downloadLocation = "/home/gry/Łódź";
    s.isPaused = paused;
    return s;
}

QSettings raw()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Corvane",
                     SettingsStore::applicationName());
}

QByteArray fileBytes(const SettingsStore &store)
{
    QFile f(store.fileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Two versions of a large store, each whole in itself: the saves of a killed writer alternate
// between them.
struct Version {
    StoredOptions options;
    Library library;
};
Version version(int which)
{
    Version v;
    v.options.login = QString("wersja%1@example.com").arg(which);
    v.options.winPosX = which;
    for (int i = 0; i < 1500; ++i)
        v.library.append({record(QString("Gra %1-%2").arg(which).arg(i), v.options.login, i % 3 == 0),
                          i % 3 == 0 ? std::optional<HttpDownloadState>(progress(true)) : std::nullopt});
    return v;
}

// The writer process of killedWriterLeavesAWholeFile: saves the two versions one after the other
// through the background writer, as the window does, until it is killed.
int saveForever()
{
    const Version versions[2] = {version(1), version(2)};
    SettingsStore store;
    store.setWritesInBackground(true);
    std::fputs("saving\n", stdout);
    std::fflush(stdout);
    for (int i = 0;; ++i) {
        const Version &v = versions[i % 2];
        store.save(v.options, v.library);
        SettingsStore::finishWrites();
    }
}

} // namespace

class TestSettingsStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void defaultsWhenAbsent();
    void optionsRoundTrip();
    void libraryRoundTrip_data();
    void libraryRoundTrip();
    void httpKeysOnlyInHttpMode();
    void torrentUrlIsScrambled_data();
    void torrentUrlIsScrambled();
    void earlierVersionsValuesRead();
    void plainSourceFileNameIsTakenAsUrl();
    void missingElementKeysReadAsDefaults();
    void saveRewritesWholeStore();
    void unchangedSaveSkippedUntilFileChanges();
    void legacyPlainPasswordReadOnceThenRemoved();
    void forgetLoginKeepsLibrary();
    void saveBeforeLibraryReadKeepsLibrary();
    void killedWriterLeavesAWholeFile();
    void cutFileIsReadFromItsWholeCopy_data();
    void cutFileIsReadFromItsWholeCopy();
    void cutFileWithoutCopyIsKeptAndReadAsFarAsItGoes();
    void resetLeavesNothingToRestore();
};

void TestSettingsStore::initTestCase()
{
    // Refuse to write anywhere but the throw-away home.
    QVERIFY2(SettingsStore().fileName().startsWith(home->path() + "/"),
             qPrintable(SettingsStore().fileName()));
    QCOMPARE(SettingsStore::organisationName, QString("Corvane"));
    QVERIFY(SettingsStore().fileName().contains("/Corvane/" + SettingsStore::applicationName()));
}

void TestSettingsStore::init()
{
    raw().clear();
    // No copy or kept file of an earlier case may stand in for this one's file.
    const QFileInfo file(SettingsStore().fileName());
    for (const QString &name : file.dir().entryList({file.fileName() + "*"}, QDir::Files | QDir::Hidden))
        QFile::remove(file.dir().filePath(name));
}

void TestSettingsStore::defaultsWhenAbsent()
{
    SettingsStore store;
    const StoredOptions options = store.readOptions();
    QCOMPARE(options.login, QString());
    QCOMPARE(options.winPosX, 10);
    QCOMPARE(options.winPosY, 10);
    QCOMPARE(options.downLimit, 4096);
    QCOMPARE(options.defaultDir, home->path());
    QCOMPARE(options.autoLog, true);
    QCOMPARE(options.rememberPass, true);
    QVERIFY(store.readLibrary().isEmpty());
    QCOMPARE(store.legacyPassword(), QString());
}

void TestSettingsStore::optionsRoundTrip()
{
    SettingsStore store;
    StoredOptions options;
    options.login = "józef.k@example.com";
    options.winPosX = -1200;
    options.winPosY = 3000;
    options.downLimit = 0;
    options.defaultDir = "/mnt/gry z odstępem";
    options.autoLog = false;
    options.rememberPass = false;
    store.save(options, {});
    QCOMPARE(store.readOptions(), options);
    // The empty library is an array of size 0.
    QCOMPARE(raw().value("Torrents/size").toInt(), 0);
    QVERIFY(store.readLibrary().isEmpty());
}

void TestSettingsStore::libraryRoundTrip_data()
{
    QTest::addColumn<Library>("library");
    QTest::newRow("empty") << Library{};
    QTest::newRow("two accounts, both modes")
        << Library{{record("Alfa", "jan@example.com", false), std::nullopt},
                   {record("Beta", "ewa@example.com", true), progress(true)},
                   {record("Gamma", "jan@example.com", true), progress(true)}};
    Library many;
    for (int i = 0; i < 50; ++i)
        many.append({record("Gra" + QString::number(i), i % 2 ? "a@x.pl" : "b@x.pl", false),
                     std::nullopt});
    QTest::newRow("order of fifty entries") << many;
    GameRecord odd = record("", "", false);
    odd.torrentUrl.clear();
    odd.savePath.clear();
    QTest::newRow("empty texts") << Library{{odd, std::nullopt}};
}

void TestSettingsStore::libraryRoundTrip()
{
    QFETCH(Library, library);
    SettingsStore store;
    store.save(StoredOptions(), library);
    QCOMPARE(raw().value("Torrents/size").toInt(), library.size());
    QCOMPARE(store.readLibrary(), library);
}

void TestSettingsStore::httpKeysOnlyInHttpMode()
{
    SettingsStore store;
    // A running transfer (not paused), and a torrent entry that carries a state it must not save.
    store.save(StoredOptions(), {{record("Http", "jan@example.com", true), progress(false)},
                                 {record("Torrent", "jan@example.com", false), progress(false)}});

    const QStringList common{"gameExe", "gameSite", "gameTitle", "httpDownloadMode", "isDownloaded",
                             "regPath", "savePath", "setupPath", "sourceFileName", "torrentName",
                             "user", "coverPath"};
    const QStringList http{"httpDownloadBytesReceived", "httpDownloadBytesReceivedGlobal",
                           "httpDownloadBytesTotal", "httpDownloadBytesTotalGlobal",
                           "httpDownloadDownloadLocation", "httpDownloadFileCurrent",
                           "httpDownloadFileTotal", "httpDownloadIsPaused"};
    QSettings settings = raw();
    settings.beginGroup("Torrents");
    const QStringList groups = settings.childGroups();
    QCOMPARE(QSet<QString>(groups.cbegin(), groups.cend()), (QSet<QString>{"1", "2"}));
    auto keysOf = [&](const QString &group) {
        settings.beginGroup(group);
        const QStringList keys = settings.childKeys();
        settings.endGroup();
        return QSet<QString>(keys.cbegin(), keys.cend());
    };
    QCOMPARE(keysOf("1"), QSet<QString>(common.cbegin(), common.cend())
                              + QSet<QString>(http.cbegin(), http.cend()));
    QCOMPARE(keysOf("2"), QSet<QString>(common.cbegin(), common.cend()));
    QCOMPARE(settings.value("1/httpDownloadIsPaused").toBool(), true);
    settings.endGroup();

    const Library read = store.readLibrary();
    QCOMPARE(read.size(), 2);
    // Back paused, every number restored; the torrent entry starts with no HTTP state.
    QCOMPARE(read[0].httpState, std::optional(progress(true)));
    QCOMPARE(read[1].httpState, std::nullopt);
}

void TestSettingsStore::torrentUrlIsScrambled_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("url");
    QTest::newRow("ASCII") << "Alfa" << "http://shop.test/torrents/Alfa.torrent?a=1&b=2";
    QTest::newRow("Polish") << "Źdźbło i żółw" << "http://shop.test/torrenty/Źdźbło_żółw.torrent";
    QTest::newRow("Czech") << "Příliš žluťoučký kůň" << "http://shop.test/hry/Příliš_žluťoučký_kůň.torrent";
    QTest::newRow("Russian") << "Ёлка и щука" << "http://shop.test/игры/Ёлка_щука.torrent";
    QTest::newRow("markup") << "<b>Gra</b> <img src=x>" << "http://shop.test/t/<b>.torrent";
}

// Every record of the library comes back as it was saved, its address whole; the address is
// not readable in the file.
void TestSettingsStore::torrentUrlIsScrambled()
{
    QFETCH(QString, title);
    QFETCH(QString, url);
    GameRecord r = record(title, "jan@example.com", false);
    r.torrentUrl = url;
    r.torrentName = title;
    r.setupPath = title + "/setup.exe";
    r.savePath = "/home/gry/" + title;
    SettingsStore store;
    store.save(StoredOptions(), {{r, std::nullopt}});
    QVERIFY(!fileBytes(store).contains("shop.test/t"));
    // As another run of the client reads it.
    const Library read = SettingsStore().readLibrary();
    QCOMPARE(read.size(), 1);
    QCOMPARE(read[0].record.torrentUrl, url);
    QCOMPARE(read[0].record.gameTitle, title);
    QCOMPARE(read[0].record.savePath, r.savePath);
    QCOMPARE(read[0], (SavedGame{r, std::nullopt}));
}

// Addresses as the earlier versions wrote them (Latin-1, scrambled) read as before.
void TestSettingsStore::earlierVersionsValuesRead()
{
    {
        QSettings settings = raw();
        settings.beginWriteArray("Torrents", 2);
        settings.setArrayIndex(0);
        settings.setValue("sourceFileName", "3b15f7");
        settings.setArrayIndex(1);
        // "http://s.test/Café.torrent", Latin-1 bytes scrambled with the fixed start and step.
        settings.setValue("sourceFileName", QString::fromLatin1(Scrambler::scrambleBytes("http://s.test/Caf\xe9.torrent").toHex()));
        settings.endArray();
    }
    const Library read = SettingsStore().readLibrary();
    QCOMPARE(read.size(), 2);
    QCOMPARE(read[0].record.torrentUrl, QString("abc"));
    QCOMPARE(read[1].record.torrentUrl, QString("http://s.test/Café.torrent"));
}

void TestSettingsStore::plainSourceFileNameIsTakenAsUrl()
{
    {
        QSettings settings = raw();
        settings.beginWriteArray("Torrents", 2);
        settings.setArrayIndex(0);
        settings.setValue("sourceFileName", "http://shop.test/t/a.torrent");
        settings.setArrayIndex(1);
        settings.setValue("sourceFileName", "abc");   // odd length
        settings.endArray();
    }
    const Library read = SettingsStore().readLibrary();
    QCOMPARE(read.size(), 2);
    QCOMPARE(read[0].record.torrentUrl, QString("http://shop.test/t/a.torrent"));
    QCOMPARE(read[1].record.torrentUrl, QString("abc"));
}

void TestSettingsStore::missingElementKeysReadAsDefaults()
{
    {
        QSettings settings = raw();
        settings.beginWriteArray("Torrents", 1);
        settings.setArrayIndex(0);
        settings.setValue("gameTitle", "Tylko tytuł");
        settings.setValue("httpDownloadMode", true);
        settings.endArray();
    }
    const Library read = SettingsStore().readLibrary();
    QCOMPARE(read.size(), 1);
    QCOMPARE(read[0].record.gameTitle, QString("Tylko tytuł"));
    QCOMPARE(read[0].record.savePath, QString());   // the saved default is "", not the marker
    QCOMPARE(read[0].record.torrentUrl, QString());
    QCOMPARE(read[0].record.user, QString());
    QCOMPARE(read[0].record.isDownloaded, false);
    QCOMPARE(read[0].record.httpDownloadMode, true);
    HttpDownloadState none;
    none.isPaused = false;   // "httpDownloadIsPaused" absent reads false
    QCOMPARE(read[0].httpState, std::optional(none));
}

void TestSettingsStore::saveRewritesWholeStore()
{
    SettingsStore store;
    store.save(StoredOptions(), {{record("A", "a@x.pl", false), std::nullopt},
                                 {record("B", "a@x.pl", true), progress(true)},
                                 {record("C", "a@x.pl", false), std::nullopt}});
    raw().setValue("obsoleteKey", 1);
    store.save(StoredOptions(), {{record("A", "a@x.pl", false), std::nullopt}});
    QSettings settings = raw();
    QVERIFY(!settings.contains("obsoleteKey"));
    QCOMPARE(settings.value("Torrents/size").toInt(), 1);
    QVERIFY(!settings.contains("Torrents/2/gameTitle"));
    QVERIFY(!settings.contains("Torrents/3/gameTitle"));
}

void TestSettingsStore::unchangedSaveSkippedUntilFileChanges()
{
    SettingsStore store;
    StoredOptions options;
    options.login = "jan@example.com";
    Library library{{record("A", "jan@example.com", true), progress(true)}};
    QVERIFY(store.save(options, library));
    const QByteArray written = fileBytes(store);
    QVERIFY(!store.save(options, library));
    QCOMPARE(fileBytes(store), written);

    // Touched from outside (same length, same millisecond is likely): written again.
    raw().setValue("login", "ewa@example.com");
    QVERIFY(store.save(options, library));
    QCOMPARE(fileBytes(store), written);
    raw().setValue("pass", "x");
    QVERIFY(store.save(options, library));
    QVERIFY(!raw().contains("pass"));
    QVERIFY(QFile::remove(store.fileName()));
    QVERIFY(store.save(options, library));
    QCOMPARE(fileBytes(store), written);

    // Any change of what is saved is written.
    library[0].httpState->bytesReceived += 1;
    QVERIFY(store.save(options, library));
    QCOMPARE(store.readLibrary(), library);
    options.rememberPass = false;
    QVERIFY(store.save(options, library));
    QCOMPARE(store.readOptions(), options);
    // A store that has not written yet always writes.
    QVERIFY(SettingsStore().save(options, library));
}

void TestSettingsStore::legacyPlainPasswordReadOnceThenRemoved()
{
    raw().setValue("pass", "stare hasło & 100%");
    raw().setValue("login", "jan@example.com");
    SettingsStore store;
    QCOMPARE(store.legacyPassword(), QString("stare hasło & 100%"));

    StoredOptions options = store.readOptions();
    store.save(options, {});
    QVERIFY(!raw().contains("pass"));
    QCOMPARE(store.legacyPassword(), QString());
    QVERIFY(!fileBytes(store).contains("stare"));
    QCOMPARE(store.readOptions().login, QString("jan@example.com"));
}

void TestSettingsStore::forgetLoginKeepsLibrary()
{
    SettingsStore store;
    StoredOptions options;
    options.login = "jan@example.com";
    const Library library{{record("A", "jan@example.com", false), std::nullopt}};
    store.save(options, library);
    raw().setValue("pass", "plain");

    store.forgetLogin();
    QCOMPARE(store.readOptions().login, QString());
    QCOMPARE(store.legacyPassword(), QString());
    QCOMPARE(store.readLibrary(), library);
}

void TestSettingsStore::saveBeforeLibraryReadKeepsLibrary()
{
    const Library library{{record("A", "jan@example.com", false), std::nullopt},
                          {record("B", "ewa@example.com", true), progress(true)}};
    SettingsStore().save(StoredOptions(), library);
    raw().setValue("pass", "plain");

    // The next run closes before signing in: options change, the library stays.
    SettingsStore store;
    StoredOptions options;
    options.winPosX = 333;
    options.autoLog = false;
    QVERIFY(store.saveKeepingLibrary(options));
    QCOMPARE(store.readOptions(), options);
    QCOMPARE(store.readLibrary(), library);
    QVERIFY(!raw().contains("pass"));
}

void TestSettingsStore::killedWriterLeavesAWholeFile()
{
    const Version one = version(1);
    const Version two = version(2);
    SettingsStore().save(one.options, one.library);
    const QString file = SettingsStore().fileName();
    const QDir dir = QFileInfo(file).dir();
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo() << "kill moments from seed" << seed;
    QRandomGenerator random(seed);
    const int wholeSave = [&] {
        QElapsedTimer t;
        t.start();
        SettingsStore().save(two.options, two.library);
        return int(qMax<qint64>(t.elapsed(), 1));
    }();
    for (int round = 0; round < 40; ++round) {
        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(), {"--save-forever"});
        QVERIFY(writer.waitForReadyRead(30000));
        // Anywhere within a few saves: most kills land in the middle of one.
        QThread::usleep(random.bounded(quint32(wholeSave * 3000)));
        writer.kill();
        QVERIFY(writer.waitForFinished(30000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        // The file is one of the two versions, whole.
        SettingsStore store;
        const StoredOptions options = store.readOptions();
        const Library library = store.readLibrary();
        const Version &expected = options.login == one.options.login ? one : two;
        QCOMPARE(options, expected.options);
        QVERIFY2(library == expected.library,
                 qPrintable(QString("round %1: %2 games, %3 expected")
                                .arg(round).arg(library.size()).arg(expected.library.size())));
        // Nothing left beside it but the lock files of the killed writer (".lock", and
        // ".lock.rmlock" of one killed while it removed its predecessor's stale lock).
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(name == QFileInfo(file).fileName() || name == QFileInfo(file).fileName() + ".whole"
                         || name.startsWith(QFileInfo(file).fileName() + ".lock"),
                     qPrintable(name));
    }
}

namespace {

// A library of a dozen games (a size of two digits), a third of them in HTTP mode.
Version dozen()
{
    Version v;
    v.options.login = "jan@example.com";
    v.options.downLimit = 512;
    v.options.autoLog = false;
    for (int i = 0; i < 12; ++i)
        v.library.append({record(QString("Gra %1").arg(i), v.options.login, i % 3 == 0),
                          i % 3 == 0 ? std::optional<HttpDownloadState>(progress(true)) : std::nullopt});
    return v;
}

bool cutTo(const QString &file, qint64 size)
{
    return QFile::resize(file, size);
}

// The files kept aside as damaged, and what the first of them holds.
QStringList keptFiles(const QString &file)
{
    const QFileInfo info(file);
    return info.dir().entryList({info.fileName() + ".damaged-*"}, QDir::Files);
}

} // namespace

// A file cut short (a crash of the file system, a full disk under another program) no longer
// reads whole: the library comes back from the copy of its last whole content, the cut file is
// kept beside it, the console is told once, and the next save writes a whole file again.
void TestSettingsStore::cutFileIsReadFromItsWholeCopy_data()
{
    QTest::addColumn<int>("cut");   // bytes taken off the end; negative: bytes left
    QTest::newRow("the last 8 bytes (the size line)") << 8;
    QTest::newRow("the size's last digit and line end (size=1)") << 2;
    QTest::newRow("into the last element") << 300;
    QTest::newRow("into the options") << -60;
    QTest::newRow("nothing left but the first line") << -10;
}

void TestSettingsStore::cutFileIsReadFromItsWholeCopy()
{
    QFETCH(int, cut);
    const Version saved = dozen();
    {
        SettingsStore first;
        QVERIFY(first.save(saved.options, saved.library));
    }
    const QString file = SettingsStore().fileName();
    const qint64 size = QFileInfo(file).size();
    QVERIFY(cutTo(file, cut > 0 ? size - cut : -cut));
    const QByteArray cutBytes = [&] { QFile f(file); return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(); }();
    QVERIFY(!SettingsStore::readsWhole(file));

    SettingsStore store;
    QCOMPARE(store.readOptions(), saved.options);
    QCOMPARE(store.readLibrary().size(), saved.library.size());
    QVERIFY(store.readLibrary() == saved.library);
    const QStringList kept = keptFiles(file);
    QCOMPARE(kept.size(), 1);
    const QString keptPath = QFileInfo(file).dir().filePath(kept.first());
    QCOMPARE([&] { QFile f(keptPath); return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(); }(),
             cutBytes);
    const QString notice = store.takeDamageNotice();
    QVERIFY2(notice.contains(keptPath) && notice.contains(store.wholeCopyName()), qPrintable(notice));
    QCOMPARE(store.takeDamageNotice(), QString());

    // The next save writes the restored library; the cut file stays kept.
    QVERIFY(store.save(saved.options, store.readLibrary()));
    QVERIFY(SettingsStore::readsWhole(file));
    QVERIFY(SettingsStore().readLibrary() == saved.library);
    QCOMPARE(keptFiles(file), kept);
    QCOMPARE(store.takeDamageNotice(), QString());
}

// Without a copy, what the cut file still holds is read (every element it has, not the size
// it lost), and the file is kept before the first save replaces it.
void TestSettingsStore::cutFileWithoutCopyIsKeptAndReadAsFarAsItGoes()
{
    const Version saved = dozen();
    QVERIFY(SettingsStore().save(saved.options, saved.library));
    const QString file = SettingsStore().fileName();
    QVERIFY(QFile::remove(SettingsStore().wholeCopyName()));
    QVERIFY(cutTo(file, QFileInfo(file).size() - 8));
    const qint64 cutSize = QFileInfo(file).size();

    SettingsStore store;
    QVERIFY(store.readLibrary() == saved.library);
    QVERIFY(!store.takeDamageNotice().isEmpty());
    QVERIFY(store.save(saved.options, saved.library.mid(0, 3)));
    const QStringList kept = keptFiles(file);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(QFileInfo(QFileInfo(file).dir().filePath(kept.first())).size(), cutSize);
    QCOMPARE(SettingsStore().readLibrary().size(), 3);
}

// A reset empties the store for good: no copy brings the old library back.
void TestSettingsStore::resetLeavesNothingToRestore()
{
    const Version saved = dozen();
    QVERIFY(SettingsStore().save(saved.options, saved.library));
    SettingsStore().clear();
    SettingsStore store;
    QCOMPARE(store.readLibrary().size(), 0);
    QCOMPARE(store.readOptions(), StoredOptions());
    QCOMPARE(store.takeDamageNotice(), QString());
}

int main(int argc, char **argv)
{
    // The child of killedWriterLeavesAWholeFile, in its parent's home.
    if (argc > 1 && qstrcmp(argv[1], "--save-forever") == 0) {
        QCoreApplication app(argc, argv);
        return saveForever();
    }
    IsolatedHome isolated;
    home = &isolated;
    QCoreApplication app(argc, argv);
    TestSettingsStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingsstore.moc"

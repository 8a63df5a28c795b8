/*
 * Checks how the client's cache directory is named, made and filled, using real files in a
 * temporary working directory. The naming rows feed one e-mail each to accountCacheDir and then
 * check where the result lands on disk. The writing cases first call createCacheDirs, since
 * saveCatalogueCache does not make ./cache itself, then read ./cache/result.xml back and
 * unscramble it to compare it with the reply. The failure cases put a file or a directory in the
 * way and expect false, with the obstacle left as it was.
 */
#include "scrambler.h"
#include "shop/accountcache.h"

#include <QtTest>

class TestAccountCache : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void accountCacheDir_data();
    void accountCacheDir();
    void createsCacheDirs();
    void cacheDirsCannotBeMade();
    void catalogueCacheIsScrambledCopy_data();
    void catalogueCacheIsScrambledCopy();
    void catalogueCacheReplacesOldContent();
    void catalogueCacheNotWritable();

private:
    std::unique_ptr<QTemporaryDir> work;
    // Kept so that cleanup() can leave the temporary directory again.
    QString previousDir;
};

// Every case runs in a fresh working directory: the client's files are relative to it.
void TestAccountCache::init()
{
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
    previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work->path()));
}

void TestAccountCache::cleanup()
{
    // Leave the directory before work.reset() deletes it: Windows refuses to remove a process's
    // current directory.
    QDir::setCurrent(previousDir);
    work.reset();
}

void TestAccountCache::accountCacheDir_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("dir");
    QTest::newRow("ordinary") << "jan@example.com" << "./cache/jan_example_com";
    QTest::newRow("two dots one at") << "a.b@c.d" << "./cache/a_b_c_d";
    QTest::newRow("plus and dash kept") << "jan+gry-1@example.com" << "./cache/jan+gry-1_example_com";
    QTest::newRow("non-ASCII kept") << "józef@przykład.pl" << "./cache/józef_przykład_pl";
    // Each dot becomes an underscore, so the two characters of .. give __ and no longer name the
    // parent.
    QTest::newRow("parent directory") << ".." << "./cache/__";
    QTest::newRow("climbing out") << "../../etc/passwd" << "./cache/______etc_passwd";
    QTest::newRow("absolute path") << "/etc" << "./cache/_etc";
    QTest::newRow("slash alone") << "/" << "./cache/_";
    QTest::newRow("backslashes") << "..\\..\\x" << "./cache/______x";
    QTest::newRow("drive letter") << "C:x" << "./cache/C_x";
    // The NUL is appended as a QChar because a string literal would end at it and the c would be
    // lost.
    QTest::newRow("control characters") << QString("a\nb") + QChar(0) + "c" << "./cache/a_b_c";
    QTest::newRow("empty") << "" << "./cache/";
    // Names that Windows would take for something else.
    QTest::newRow("characters Windows forbids") << "a<b>|c?*\"d" << "./cache/a_b__c___d";
    QTest::newRow("device name") << "aux" << "./cache/_aux";
    QTest::newRow("device name, any case") << "Com1" << "./cache/_Com1";
    // The @ has already turned the name into nul_x, which is no device name, so no underscore goes
    // in front as it does for aux.
    QTest::newRow("device name with the domain") << "nul@x" << "./cache/nul_x";
    // The blank is kept and an underscore put after it, because Windows strips a blank at the end
    // of a name.
    QTest::newRow("trailing blank") << "jan " << "./cache/jan _";
}

void TestAccountCache::accountCacheDir()
{
    QFETCH(QString, email);
    QFETCH(QString, dir);
    QCOMPARE(AccountCache::accountCacheDir(email), dir);

    // Whatever the e-mail, the directory is ./cache itself or one directory directly in it.
    const QString cache = QDir(AccountCache::cacheDir()).absolutePath();
    // Both sides are made absolute, so ./cache/ from the empty e-mail equals the cache path, and
    // another result must have that path as its direct parent.
    const QString resolved = QDir::cleanPath(QDir(dir).absolutePath());
    QVERIFY2(resolved == cache || QFileInfo(resolved).absolutePath() == cache, qPrintable(resolved));
}

void TestAccountCache::createsCacheDirs()
{
    QVERIFY(AccountCache::createCacheDirs("jan.k@example.com"));
    QVERIFY(QFileInfo("cache").isDir());
    QVERIFY(QFileInfo("cache/jan_k_example_com").isDir());
    // Again, with everything in place: no error.
    QVERIFY(AccountCache::createCacheDirs("jan.k@example.com"));
    QCOMPARE(QDir("cache").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{"jan_k_example_com"});
}

void TestAccountCache::cacheDirsCannotBeMade()
{
    // A plain file named cache takes the place where the directory should go; opening it for
    // writing creates it.
    QFile blocker("cache");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!AccountCache::createCacheDirs("jan@example.com"));
    // Then the cache copy is not written, and nothing else breaks.
    QVERIFY(!AccountCache::saveCatalogueCache("<r/>"));
    QVERIFY(QFileInfo("cache").isFile());
}

void TestAccountCache::catalogueCacheIsScrambledCopy_data()
{
    QTest::addColumn<QString>("body");
    QTest::newRow("reply") << "<response><status>1010</status><games><game><name>Wiedźmin"
                              "</name></game></games></response>";
    // A text-mode write on Windows would turn each \n into \r\n, and the seven bytes here would
    // grow.
    QTest::newRow("line ends kept as bytes") << "a\r\nb\nc\r";
    QTest::newRow("empty") << "";
    QString big;
    // The word żółw is 4 characters but 7 bytes in UTF-8, so a size counted in characters would
    // cut the file short.
    for (int i = 0; i < 2000; ++i)
        big += "<game><name>Gra " + QString::number(i) + " żółw</name></game>\n";
    QTest::newRow("large") << big;
}

void TestAccountCache::catalogueCacheIsScrambledCopy()
{
    QFETCH(QString, body);
    QVERIFY(AccountCache::createCacheDirs("jan@example.com"));
    QVERIFY(AccountCache::saveCatalogueCache(body));

    QFile file("./cache/result.xml");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    const QByteArray utf8 = body.toUtf8();
    QCOMPARE(stored.size(), utf8.size());
    // Scrambling the stored bytes again must give the text back: one function serves both
    // directions and keeps the length.
    QCOMPARE(Scrambler::scrambleBytes(stored), utf8);
    // An empty body gives an empty file, so there is no difference to look for.
    if (!utf8.isEmpty()) {
        QVERIFY(stored != utf8);
        // Not readable: none of the body's words are in the file.
        for (const QByteArray word : {"game", "name", "status", "response", "Gra "})
            QVERIFY(!utf8.contains(word) || !stored.contains(word));
    }
}

void TestAccountCache::catalogueCacheReplacesOldContent()
{
    QVERIFY(AccountCache::createCacheDirs("jan@example.com"));
    QVERIFY(AccountCache::saveCatalogueCache(QString(5000, 'x')));
    // This text is 12 bytes; a file opened without truncation would still be 5000 bytes long.
    QVERIFY(AccountCache::saveCatalogueCache("<r>short</r>"));
    QCOMPARE(QFileInfo("./cache/result.xml").size(), 12);
}

void TestAccountCache::catalogueCacheNotWritable()
{
    // No ./cache: nothing is written, nothing is made.
    QVERIFY(!AccountCache::saveCatalogueCache("<r/>"));
    QVERIFY(!QFileInfo::exists("cache"));
    // result.xml is a directory: it stays one.
    QVERIFY(QDir().mkpath("cache/result.xml"));
    QVERIFY(!AccountCache::saveCatalogueCache("<r/>"));
    QVERIFY(QFileInfo("cache/result.xml").isDir());
}

QTEST_GUILESS_MAIN(TestAccountCache)
#include "tst_accountcache.moc"

/*
 * Runs the launcher's file operations on real files, in a temporary directory that each test makes
 * for itself, so no state passes between tests and their order is free. Failures come from the
 * file system: chattr attributes make entries undeletable, and a file size limit cuts a write
 * short. A test that sets an attribute declares its clearing guard after the QTemporaryDir, so the
 * attribute is gone before the directory is deleted. Rows of a _data slot feed the test of the
 * same name.
 */
#include "launcherdirectory.h"
#include "launchertestsupport.h"

#include <QtTest>

#include <sys/stat.h>

// The launcher's files: write test, cache removal, digests and the atomic program write.
class TestLauncherDirectory : public QObject
{
    Q_OBJECT
private slots:
    void writeTest_data();
    void writeTest();
    void removesNestedAndHiddenEntries();
    void missingDirectoryCountsAsRemoved();
    void undeletableFileStopsTheRemoval();
    void linksAreRemovedNotFollowed();
    void fileSha1_data();
    void fileSha1();
    void writeProgramPermissions_data();
    void writeProgramPermissions();
    void shortWriteKeepsTheOldProgram();

private:
    static void writeFile(const QString &path, const QByteArray &content);
    static QByteArray readFile(const QString &path);
};

// Creates missing parent directories first, so a test can name a deep path at once. A failed check
// marks the test as failed but by default returns only from this helper; the calling test runs on.
void TestLauncherDirectory::writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// A file that cannot be opened reads as empty, just like an empty file. The callers therefore
// compare with content that is not empty, which also proves that the file exists.
QByteArray TestLauncherDirectory::readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestLauncherDirectory::writeTest_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<bool>("writable");
    // A null attribute leaves the directory as it was made.
    QTest::newRow("writable") << QString() << true;
    // In an immutable directory no entry can be created, so the probe already fails at its first
    // step.
    QTest::newRow("immutable directory") << QStringLiteral("+i") << false;
    // Append-only: "writeTest.txt" can be created and written but not deleted.
    QTest::newRow("file cannot be deleted") << QStringLiteral("+a") << false;
}

void TestLauncherDirectory::writeTest()
{
    QFETCH(QString, attribute);
    QFETCH(bool, writable);

    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/launcher dir");
    QVERIFY(QDir().mkpath(dir));
    // Runs on every way out, including a skip or a failed check. Without it the temporary
    // directory could not be deleted.
    auto cleanup = qScopeGuard([&] { changeAttributes(QStringLiteral("-ia"), dir); });
    if (!attribute.isEmpty() && !changeAttributes(attribute, dir))
        QSKIP("chattr is not supported here");

    QCOMPARE(LauncherDirectory(dir).writeTest(), writable);
    // Only a successful probe has to clean up after itself; in the append-only directory the file
    // cannot be deleted.
    if (writable)
        QVERIFY(!QFile::exists(dir + QStringLiteral("/writeTest.txt")));
}

void TestLauncherDirectory::removesNestedAndHiddenEntries()
{
    QTemporaryDir tmp;
    const QString cache = tmp.path() + QStringLiteral("/_tmp");
    writeFile(cache + QStringLiteral("/a/b/c/deep.bin"), "x");
    writeFile(cache + QStringLiteral("/.hidden/.inner"), "x");
    writeFile(cache + QStringLiteral("/.dotfile"), "x");
    writeFile(cache + QStringLiteral("/plain"), "x");
    QVERIFY(QDir().mkpath(cache + QStringLiteral("/empty/.also-empty")));
    // On Linux, deleting a file needs write permission on its directory, not on the file, so a
    // read-only file must not stop the removal.
    QVERIFY(QFile::setPermissions(cache + QStringLiteral("/plain"), QFileDevice::ReadOwner));
    // A neighbour of the cache directory shows that the removal stays inside "_tmp".
    writeFile(tmp.path() + QStringLiteral("/beside"), "kept");

    // This is a check too: Qt fails the test if the expected message never comes.
    QTest::ignoreMessage(QtDebugMsg, "cache dir removed");
    QVERIFY(LauncherDirectory(tmp.path()).removeCacheDir());
    QVERIFY(!QFileInfo::exists(cache));
    QCOMPARE(readFile(tmp.path() + QStringLiteral("/beside")), QByteArray("kept"));
}

void TestLauncherDirectory::missingDirectoryCountsAsRemoved()
{
    QTemporaryDir tmp;
    QTest::ignoreMessage(QtDebugMsg, "cache dir removed");
    QVERIFY(LauncherDirectory(tmp.path()).removeCacheDir());
}

void TestLauncherDirectory::undeletableFileStopsTheRemoval()
{
    QTemporaryDir tmp;
    const QString cache = tmp.path() + QStringLiteral("/_tmp");
    // Directories come first, each group by name: "a" is emptied before "b", files last.
    writeFile(cache + QStringLiteral("/a/1-gone"), "x");
    writeFile(cache + QStringLiteral("/a/2-locked"), "x");
    writeFile(cache + QStringLiteral("/a/3-stays"), "x");
    writeFile(cache + QStringLiteral("/b/stays"), "x");
    // The name sorts before "a", so this file would be gone if files and directories were removed
    // in one common order.
    writeFile(cache + QStringLiteral("/0-file-stays"), "x");
    const QString locked = cache + QStringLiteral("/a/2-locked");
    // Declared before the attribute is set and after tmp, so the lock is lifted before tmp deletes
    // its tree.
    auto cleanup = qScopeGuard([&] { changeAttributes(QStringLiteral("-i"), locked); });
    if (!changeAttributes(QStringLiteral("+i"), locked))
        QSKIP("chattr is not supported here");

    QTest::ignoreMessage(QtDebugMsg, "cache dir remove ERROR");
    QVERIFY(!LauncherDirectory(tmp.path()).removeCacheDir());
    // The removal keeps what it has already done: "1-gone" is deleted, "2-locked" fails, and
    // nothing after it is touched.
    QVERIFY(!QFileInfo::exists(cache + QStringLiteral("/a/1-gone")));
    QVERIFY(QFileInfo::exists(locked));
    QVERIFY(QFileInfo::exists(cache + QStringLiteral("/a/3-stays")));
    QVERIFY(QFileInfo::exists(cache + QStringLiteral("/b/stays")));
    QVERIFY(QFileInfo::exists(cache + QStringLiteral("/0-file-stays")));
}

void TestLauncherDirectory::linksAreRemovedNotFollowed()
{
    QTemporaryDir tmp;
    const QString cache = tmp.path() + QStringLiteral("/_tmp");
    const QString outside = tmp.path() + QStringLiteral("/outside");
    writeFile(outside + QStringLiteral("/precious"), "keep me");
    QVERIFY(QDir().mkpath(cache));
    QVERIFY(QFile::link(outside, cache + QStringLiteral("/to-dir")));
    QVERIFY(QFile::link(outside + QStringLiteral("/precious"), cache + QStringLiteral("/to-file")));
    // exists() follows links and returns false for this one. A removal that asked it first would
    // leave the link behind, and the directory could not be deleted because it is not empty.
    QVERIFY(QFile::link(tmp.path() + QStringLiteral("/nowhere"), cache + QStringLiteral("/dangling")));

    QVERIFY(removeDirRecursive(cache));
    QVERIFY(!QFileInfo::exists(cache));
    // Following "to-dir" or "to-file" would have cost this file its content or its existence.
    QCOMPARE(readFile(outside + QStringLiteral("/precious")), QByteArray("keep me"));
}

void TestLauncherDirectory::fileSha1_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("digest");
    QTest::newRow("abc") << QByteArray("abc") << true << "a9993e364706816aba3e25717850c26c9cd0d89d";
    // An empty file has a real digest, while a missing file gives an empty string, so a caller can
    // tell the two apart.
    QTest::newRow("empty file") << QByteArray() << true << "da39a3ee5e6b4b0d3255bfef95601890afd80709";
    QTest::newRow("missing file") << QByteArray() << false << QString();
}

void TestLauncherDirectory::fileSha1()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, create);
    QFETCH(QString, digest);

    QTemporaryDir tmp;
    const QString path = tmp.path() + QStringLiteral("/client");
    if (create)
        writeFile(path, content);
    // The leading :: is needed because the test slot has the same name and hides the free
    // function.
    QCOMPARE(::fileSha1(path), digest);
    if (create)
        QCOMPARE(dataSha1(content), digest);
}

void TestLauncherDirectory::writeProgramPermissions_data()
{
    QTest::addColumn<int>("oldMode");  // -1: no old program
    QTest::addColumn<int>("newMode");
    QTest::newRow("new program") << -1 << 0755;
    // The expected modes add an execute bit wherever the old mode has a read bit: 0644 becomes
    // 0755 and 0600 becomes 0700, so nobody gains access to a file he could not read.
    QTest::newRow("plain file becomes executable") << 0644 << 0755;
    QTest::newRow("private program stays private") << 0700 << 0700;
    QTest::newRow("owner-only file") << 0600 << 0700;
    QTest::newRow("executable kept") << 0750 << 0750;
}

void TestLauncherDirectory::writeProgramPermissions()
{
    QFETCH(int, oldMode);
    QFETCH(int, newMode);

    QTemporaryDir tmp;
    const QString path = tmp.path() + QStringLiteral("/VyxDownloader");
    if (oldMode >= 0) {
        writeFile(path, "old program");
        // The mode is set explicitly because the mode of a newly created file depends on the umask
        // of whoever runs the test.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(oldMode)), 0);
    }
    const QByteArray content = QByteArray(100000, 'n') + "new program";
    QVERIFY(LauncherDirectory(tmp.path()).writeProgram(QStringLiteral("VyxDownloader"), content));
    QCOMPARE(readFile(path), content);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky,
    // so a stray special bit fails the comparison as well.
    QCOMPARE(int(st.st_mode & 07777), newMode);
    // Hidden files are listed too, so a temporary file left by the write would show up even with a
    // leading dot.
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("VyxDownloader")});
}

void TestLauncherDirectory::shortWriteKeepsTheOldProgram()
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + QStringLiteral("/VyxDownloader");
    writeFile(path, "old program");
    const QByteArray content(256 * 1024, 'n');
    QString error;
    bool written = true;
    {
        // The content of 256 KiB is four times the limit of 64 KiB, so the write must break off
        // part way. The block ends the limit's life before the results are checked.
        FileSizeLimit limit(64 * 1024);
        written = LauncherDirectory(tmp.path()).writeProgram(QStringLiteral("VyxDownloader"), content, &error);
    }
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    QCOMPARE(readFile(path), QByteArray("old program"));
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("VyxDownloader")});
}

QTEST_GUILESS_MAIN(TestLauncherDirectory)
#include "tst_launcherdirectory.moc"

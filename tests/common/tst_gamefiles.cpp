#include "gamefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool writeFile(const QString &path, const QByteArray &data = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

// Deleting a game's files: exactly its files and the folders they leave empty, between them and
// the download folder, never the download folder or anything outside it.
class GameFilesTest : public QObject {
    Q_OBJECT

private slots:
    void removesTheGameAndKeepsTheRest_data();
    void removesTheGameAndKeepsTheRest();
    void rootAsDownloadFolder();
};

void GameFilesTest::removesTheGameAndKeepsTheRest_data()
{
    QTest::addColumn<QString>("base");   // relative to the temporary folder ("." itself)
    QTest::addColumn<bool>("userFile");  // a save of the user's in the game's folder
    QTest::addColumn<bool>("relative");  // base and files given relative to the working folder
    QTest::newRow("game alone") << "dl" << false << false;
    QTest::newRow("with the user's save") << "dl" << true << false;
    QTest::newRow("download folder with a slash") << "dl/" << false << false;
    QTest::newRow("relative paths") << "dl" << false << true;
    QTest::newRow("relative paths, user's save") << "dl" << true << true;
}

void GameFilesTest::removesTheGameAndKeepsTheRest()
{
    QFETCH(QString, base);
    QFETCH(bool, userFile);
    QFETCH(bool, relative);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = tmp.path();
    const QString game = root + QStringLiteral("/dl/Gra");
    QVERIFY(writeFile(game + QStringLiteral("/dane/a.pak")));
    QVERIFY(writeFile(game + QStringLiteral("/setup.exe")));
    QVERIFY(writeFile(root + QStringLiteral("/dl/inna gra.bin")));
    QVERIFY(writeFile(root + QStringLiteral("/obok.txt"))); // outside the download folder
    if (userFile)
        QVERIFY(writeFile(game + QStringLiteral("/zapisy/slot1.sav")));

    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root));
    const QString prefix = relative ? QString() : root + QLatin1Char('/');
    const QStringList files{prefix + QStringLiteral("dl/Gra/dane/a.pak"),
                            prefix + QStringLiteral("dl/Gra/setup.exe"),
                            prefix + QStringLiteral("dl/Gra/brak.txt"), // never arrived
                            prefix + QStringLiteral("obok.txt")};       // not below base
    QStringList kept;
    const QStringList left = GameFiles::removeWithEmptyFolders(files, prefix + base, &kept);
    QDir::setCurrent(previous);

    QCOMPARE(left, QStringList{prefix + QStringLiteral("obok.txt")});
    QVERIFY(QFileInfo::exists(root + QStringLiteral("/obok.txt")));
    QVERIFY(!QFileInfo::exists(game + QStringLiteral("/dane")));
    QVERIFY(!QFileInfo::exists(game + QStringLiteral("/setup.exe")));
    QVERIFY(QFileInfo::exists(root + QStringLiteral("/dl/inna gra.bin")));
    QCOMPARE(QFileInfo::exists(game), userFile);
    if (userFile) {
        QVERIFY(QFileInfo::exists(game + QStringLiteral("/zapisy/slot1.sav")));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(QFileInfo(kept.first()).absoluteFilePath(), QFileInfo(game).absoluteFilePath());
    } else {
        QCOMPARE(kept, QStringList());
    }
    QVERIFY(QFileInfo(root + QStringLiteral("/dl")).isDir());
}

// A game downloaded straight into "/": the walk up to the download folder ends there, and
// neither "/" nor anything beside the game's folder goes.
void GameFilesTest::rootAsDownloadFolder()
{
    const QString game = QStringLiteral("/corvane-gamefiles-%1").arg(QCoreApplication::applicationPid());
    if (!QDir().mkpath(game + QStringLiteral("/dane")))
        QSKIP("\"/\" is not writable here: a game cannot be put straight into it");
    QVERIFY(writeFile(game + QStringLiteral("/dane/a.pak")));
    QVERIFY(writeFile(game + QStringLiteral("/zapisy/slot1.sav")));
    QStringList kept;
    const QStringList left = GameFiles::removeWithEmptyFolders(
        {game + QStringLiteral("/dane/a.pak"), QStringLiteral("/corvane-none/brak.bin")},
        QStringLiteral("/"), &kept);
    const bool saveStayed = QFileInfo::exists(game + QStringLiteral("/zapisy/slot1.sav"));
    const bool dataWent = !QFileInfo::exists(game + QStringLiteral("/dane"));
    QDir(game).removeRecursively();
    QCOMPARE(left, QStringList());
    QVERIFY(dataWent);
    QVERIFY(saveStayed);
    QCOMPARE(kept, QStringList{game});
    QVERIFY(QFileInfo(QStringLiteral("/tmp")).isDir());
}

QTEST_GUILESS_MAIN(GameFilesTest)
#include "tst_gamefiles.moc"

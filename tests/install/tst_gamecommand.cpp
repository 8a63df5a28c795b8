// The command lines of the installer and the game made from the catalogue's values, and
// Windows paths turned into paths of the Wine prefix.

#include "install/gamecommand.h"
#include "install/wineprefix.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Each function with a _data partner runs once for every row the partner adds; wineEnvironment()
// runs once. The command lines are compared as plain strings, so their paths need not exist, while
// localPaths() builds a small prefix on disk for each row.
class GameCommandTest : public QObject {
    Q_OBJECT

private slots:
    void gameCommandLine_data();
    void gameCommandLine();
    void installerCommandLine_data();
    void installerCommandLine();
    void installerDirectory_data();
    void installerDirectory();
    void localPaths_data();
    void localPaths();
    void wineEnvironment();
};

// A row's values must follow the order of the columns. The rows fix how the catalogue's one string
// is parted into program, folder and arguments, and how the two placeholders are filled in.
void GameCommandTest::gameCommandLine_data()
{
    QTest::addColumn<QString>("installDir"); // the registry value
    QTest::addColumn<QString>("gameExe");
    QTest::addColumn<QString>("savePath");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("workingDirectory");
    QTest::addColumn<QStringList>("arguments");

    const QString games = QStringLiteral("C:\\Games\\X");
    QTest::newRow("program in a folder, three arguments")
        << games << "bin\\game.exe -window -lang pl" << "/home/gracz/Gry"
        << "C:\\Games\\X\\bin\\game.exe" << "C:\\Games\\X\\bin\\"
        << QStringList{"-window", "-lang", "pl"};
    // Quotes group a name with a blank and are not part of the resulting path.
    QTest::newRow("quoted program with a blank stays whole")
        << games << "\"My Game\\game.exe\" -x" << "/d" << "C:\\Games\\X\\My Game\\game.exe"
        << "C:\\Games\\X\\My Game\\" << QStringList{"-x"};
    // Program and arguments are found separately. The program runs up to the first .exe, blank
    // included, while the arguments are the blank-separated pieces after the first one, "My". That
    // leaves Game\game.exe in the list.
    QTest::newRow("unquoted program with a blank: its later piece is an argument")
        << games << "My Game\\game.exe -x" << "/d" << "C:\\Games\\X\\My Game\\game.exe"
        << "C:\\Games\\X\\My Game\\" << QStringList{"Game\\game.exe", "-x"};
    // Both the quotes and the last backslash must go before joining, or the path would hold a
    // quote or a doubled separator.
    QTest::newRow("install dir in quotes with a trailing backslash")
        << "\"C:\\Games\\X\\\"" << "game.exe" << "/d" << "C:\\Games\\X\\game.exe"
        << "C:\\Games\\X\\" << QStringList{};
    QTest::newRow("doubled backslashes collapse")
        << "C:\\\\Games\\\\X" << "bin\\\\game.exe" << "/d" << "C:\\Games\\X\\bin\\game.exe"
        << "C:\\Games\\X\\bin\\" << QStringList{};
    // %clear% drops the install directory from the front, and the download folder is put in as it
    // is. The result mixes separators, and the working directory is cut at the last backslash.
    QTest::newRow("%clear% then %download_dir%: the program under the download")
        << games << "%clear%%download_dir%\\Game\\game.exe -a" << "/home/gracz/Gry"
        << "/home/gracz/Gry\\Game\\game.exe" << "/home/gracz/Gry\\Game\\" << QStringList{"-a"};
    QTest::newRow("%clear% with a Windows path")
        << games << "%clear%D:\\Other\\run.exe" << "/d" << "D:\\Other\\run.exe" << "D:\\Other\\"
        << QStringList{};
    QTest::newRow("%download_dir% in the arguments")
        << games << "game.exe -data %download_dir%\\data -x" << "/home/gracz/Gry"
        << "C:\\Games\\X\\game.exe" << "C:\\Games\\X\\"
        << QStringList{"-data", "/home/gracz/Gry\\data", "-x"};
    // The folder's blank does not split the argument, because the quotes stand around the whole of
    // it.
    QTest::newRow("%download_dir% with a blank, quoted")
        << games << "game.exe \"%download_dir%\\save games\"" << "/home/gracz/Moje Gry"
        << "C:\\Games\\X\\game.exe" << "C:\\Games\\X\\"
        << QStringList{"/home/gracz/Moje Gry\\save games"};
    QTest::newRow("quoted argument with blanks")
        << games << "game.exe \"-name=Jan Kowalski\" -x" << "/d" << "C:\\Games\\X\\game.exe"
        << "C:\\Games\\X\\" << QStringList{"-name=Jan Kowalski", "-x"};
    // A run of blanks and tabs separates once, and the blank at the end adds no empty argument.
    QTest::newRow("blanks and tabs between arguments")
        << games << "game.exe   -a\t-b " << "/d" << "C:\\Games\\X\\game.exe" << "C:\\Games\\X\\"
        << QStringList{"-a", "-b"};
    // An empty pair of quotes still counts as an argument, unlike extra blanks.
    QTest::newRow("empty quoted argument")
        << games << "game.exe \"\" -b" << "/d" << "C:\\Games\\X\\game.exe" << "C:\\Games\\X\\"
        << QStringList{"", "-b"};
    // A quote groups only where it begins an argument. Here it comes after -a, so it is merely
    // dropped and the blank splits: -a"b c" gives -ab and c.
    QTest::newRow("quote inside a run of non-blanks")
        << games << "game.exe -a\"b c\"" << "/d" << "C:\\Games\\X\\game.exe" << "C:\\Games\\X\\"
        << QStringList{"-ab", "c"};
    QTest::newRow("the first .exe ends the program")
        << games << "game.exe launcher.exe" << "/d" << "C:\\Games\\X\\game.exe"
        << "C:\\Games\\X\\" << QStringList{"launcher.exe"};
    QTest::newRow("no .exe: the first token is the program")
        << games << "bin\\start.sh -x" << "/d" << "C:\\Games\\X\\bin\\start.sh"
        << "C:\\Games\\X\\bin\\" << QStringList{"-x"};
    // The search for .exe minds the case, so this row takes the first-token path, with the same
    // result for a name without blanks.
    QTest::newRow(".EXE in capitals: the first token")
        << games << "GAME.EXE -x" << "/d" << "C:\\Games\\X\\GAME.EXE" << "C:\\Games\\X\\"
        << QStringList{"-x"};
    // The program keeps its forward slash, but the working directory ends in a backslash.
    QTest::newRow("forward slashes: the folder ends at the last one")
        << games << "bin/game.exe" << "/d" << "C:\\Games\\X\\bin/game.exe" << "C:\\Games\\X\\bin\\"
        << QStringList{};
}

void GameCommandTest::gameCommandLine()
{
    // QFETCH finds a column by the variable's name, and the type must be the one given to
    // addColumn().
    QFETCH(QString, installDir);
    QFETCH(QString, gameExe);
    QFETCH(QString, savePath);
    QFETCH(QString, program);
    QFETCH(QString, workingDirectory);
    QFETCH(QStringList, arguments);
    const GameCommand::Start start = GameCommand::game(installDir, gameExe, savePath);
    QCOMPARE(start.program, program);
    QCOMPARE(start.workingDirectory, workingDirectory);
    QCOMPARE(start.arguments, arguments);
    // The installation check asks for the program only.
    const GameCommand::Start check = GameCommand::game(installDir, gameExe, savePath, false);
    QCOMPARE(check.program, program);
    QVERIFY(check.arguments.isEmpty());
}

// The rows fix an order of steps: line breaks are removed, the working directory is cut off at the
// last backslash, and only then do forward slashes become backslashes in the program.
void GameCommandTest::installerCommandLine_data()
{
    QTest::addColumn<QString>("savePath");
    QTest::addColumn<QString>("setupPath");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("workingDirectory");

    QTest::newRow("folder and file") << "C:\\D" << "Game\\setup.exe" << "C:\\D\\Game\\setup.exe"
                                     << "C:\\D\\Game\\";
    QTest::newRow("trailing line break") << "C:\\D" << "Game\\setup.exe\r\n"
                                         << "C:\\D\\Game\\setup.exe" << "C:\\D\\Game\\";
    // The break is removed and not taken as an end: "Ga" and "me" join to "Game".
    QTest::newRow("line break inside") << "C:\\D" << "Ga\nme\\setup.exe" << "C:\\D\\Game\\setup.exe"
                                       << "C:\\D\\Game\\";
    QTest::newRow("forward slash: folder taken before it becomes a backslash")
        << "C:\\D" << "Game/setup.exe" << "C:\\D\\Game\\setup.exe" << "C:\\D\\";
    QTest::newRow("installer at the top") << "C:\\D" << "setup.exe" << "C:\\D\\setup.exe" << "C:\\D\\";
    // Every slash of the program is turned, those of the download folder too, while the working
    // directory keeps them and so still names a local folder.
    QTest::newRow("local download folder") << "/home/gracz/Gry" << "Game\\setup.exe"
                                           << "\\home\\gracz\\Gry\\Game\\setup.exe"
                                           << "/home/gracz/Gry\\Game\\";
}

void GameCommandTest::installerCommandLine()
{
    QFETCH(QString, savePath);
    QFETCH(QString, setupPath);
    QFETCH(QString, program);
    QFETCH(QString, workingDirectory);
    const GameCommand::Start start = GameCommand::installer(savePath, setupPath);
    QCOMPARE(start.program, program);
    QCOMPARE(start.workingDirectory, workingDirectory);
    // One empty argument, not none.
    QCOMPARE(start.arguments, QStringList{QString()});
}

// Unlike the working directory above, this result has no separator at its end, and a forward slash
// ends the folder as well: Game/setup.exe gives the folder Game here.
void GameCommandTest::installerDirectory_data()
{
    QTest::addColumn<QString>("savePath");
    QTest::addColumn<QString>("setupPath");
    QTest::addColumn<QString>("directory");

    QTest::newRow("folder and file") << "C:\\D" << "Game\\setup.exe" << "C:\\D\\Game";
    QTest::newRow("two folders, line breaks") << "C:\\D" << "A\\B\\setup.exe\r\n" << "C:\\D\\A\\B";
    QTest::newRow("forward slash") << "/home/gracz/Gry" << "Game/setup.exe" << "/home/gracz/Gry\\Game";
    // With no folder in the setup path, the download folder comes back without an added backslash.
    QTest::newRow("installer at the top: the download folder") << "C:\\D" << "setup.exe" << "C:\\D";
}

void GameCommandTest::installerDirectory()
{
    QFETCH(QString, savePath);
    QFETCH(QString, setupPath);
    QFETCH(QString, directory);
    QCOMPARE(GameCommand::installerDirectory(savePath, setupPath), directory);
}

// The rows that expect a path come first, then those that must give none: paths that climb out of
// their root, name no mapped drive, or have no drive and no local root.
void GameCommandTest::localPaths_data()
{
    QTest::addColumn<QString>("windowsPath");
    QTest::addColumn<QString>("local"); // "<prefix>" stands for the prefix; empty: none

    QTest::newRow("drive C") << "C:\\Games\\X" << "<prefix>/drive_c/Games/X";
    QTest::newRow("lower-case drive, forward slashes, trailing separator")
        << "c:/Games/X/" << "<prefix>/drive_c/Games/X";
    QTest::newRow("drive root") << "C:" << "<prefix>/drive_c";
    // X and Y do not exist in the test's prefix, so the dots are resolved without the folders
    // being there.
    QTest::newRow(".. inside the drive") << "C:\\Games\\X\\..\\Y\\.\\game.exe"
                                         << "<prefix>/drive_c/Games/Y/game.exe";
    QTest::newRow("drive Z is the root") << "Z:\\usr\\share" << "/usr/share";
    // The path stays below dosdevices, as d: is a real folder there and has no link to follow.
    QTest::newRow("a drive that is a plain folder") << "D:\\Data" << "<prefix>/dosdevices/d:/Data";
    QTest::newRow("download folder stays local") << "/home/gracz/Gry\\Game\\game.exe"
                                                 << "/home/gracz/Gry/Game/game.exe";
    // Climbing above the root is refused and not cut off at the root, which would have given
    // drive_c/etc/passwd.
    QTest::newRow(".. above the drive's root") << "C:\\..\\..\\etc\\passwd" << "";
    QTest::newRow(".. above the root of a local path") << "/../etc" << "";
    QTest::newRow("drive without a link") << "Q:\\Games" << "";
    QTest::newRow("network path") << "\\\\server\\share\\game.exe" << "";
    QTest::newRow("network path, forward slashes") << "//server/share/game.exe" << "";
    QTest::newRow("drive-relative path") << "\\Games\\X" << "";
    QTest::newRow("relative path") << "Games\\X" << "";
    // Without a separator after the colon the path is relative to a current folder on that drive,
    // so it has no fixed place.
    QTest::newRow("drive letter without separator") << "C:Games" << "";
    QTest::newRow("not a letter") << "1:\\Games" << "";
    QTest::newRow("empty") << "" << "";
}

// Each row gets its own temporary prefix, removed when dir goes out of scope. There are entries
// for c:, d: and z: only, which is what makes Q: an unknown drive.
void GameCommandTest::localPaths()
{
    QFETCH(QString, windowsPath);
    QFETCH(QString, local);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString prefix = dir.filePath(QStringLiteral("wine"));
    QVERIFY(QDir().mkpath(prefix + QStringLiteral("/dosdevices")));
    QVERIFY(QDir().mkpath(prefix + QStringLiteral("/drive_c/Games")));
    QVERIFY(QDir().mkpath(prefix + QStringLiteral("/dosdevices/d:")));
    // The target is relative to the folder that holds the link, so it leads from dosdevices to the
    // drive_c beside it.
    QVERIFY(QFile::link(QStringLiteral("../drive_c"), prefix + QStringLiteral("/dosdevices/c:")));
    QVERIFY(QFile::link(QStringLiteral("/"), prefix + QStringLiteral("/dosdevices/z:")));

    const std::optional<QString> mapped = WinePrefix(prefix).localPath(windowsPath);
    if (local.isEmpty()) {
        // On failure the message shows the path that was returned where none was expected.
        QVERIFY2(!mapped, qPrintable(mapped.value_or(QString())));
    } else {
        QVERIFY(mapped);
        // The prefix is known only at run time, so it is filled in here, on a copy because
        // replace() changes the string in place.
        QCOMPARE(*mapped, QString(local).replace(QStringLiteral("<prefix>"), prefix));
    }
}

// A variable of the base environment must come through unchanged beside the ones added for Wine.
// The prefix named here need not exist, as only strings are compared.
void GameCommandTest::wineEnvironment()
{
    QProcessEnvironment base;
    base.insert(QStringLiteral("HOME"), QStringLiteral("/home/gracz"));
    const QProcessEnvironment environment = WinePrefix(QStringLiteral("/x/cache/wine")).environment(base);
    QCOMPARE(environment.value(QStringLiteral("HOME")), QStringLiteral("/home/gracz"));
    QCOMPARE(environment.value(QStringLiteral("WINEPREFIX")), QStringLiteral("/x/cache/wine"));
    // Entries are separated by semicolons; the comma belongs to one entry that names two modules.
    // The checks do not depend on the order of the entries.
    const QStringList overrides = environment.value(QStringLiteral("WINEDLLOVERRIDES")).split(QLatin1Char(';'));
    QVERIFY(overrides.contains(QStringLiteral("mscoree,mshtml=")));
    QVERIFY(overrides.contains(QStringLiteral("winemenubuilder.exe=d")));
    QVERIFY(overrides.contains(QStringLiteral("winedbg.exe=d")));

    // The default prefix lies below the current directory, so the test moves to a known one first.
    // The change lasts for the rest of the process.
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
    QCOMPARE(WinePrefix::defaultDirectory(), QDir::temp().absoluteFilePath(QStringLiteral("cache/wine")));
}

// No widget is used, so the test runs without a GUI application and needs no display.
QTEST_GUILESS_MAIN(GameCommandTest)
#include "tst_gamecommand.moc"

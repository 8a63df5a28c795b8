// The Debian package as the build makes it (cpack from this build tree), checked without
// installing it: it holds what "cmake --install --prefix /usr" puts in place, its dependencies
// are those dpkg-shlibdeps computes from its programs (and the few written by hand), Wine is
// recommended, and lintian finds no error in it. The package name follows the edition.
#include "commandrun.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>

namespace {

const QString package = QStringLiteral(DESKTOP_PACKAGE);
const QString version = QStringLiteral(PACKAGE_VERSION);

// The package of each edition: Vyx for pl, Lumo for the others.
QString packageOfEdition(const QString &language)
{
    return language == QLatin1String("pl") ? QStringLiteral("vyx-downloader")
                                           : QStringLiteral("lumo-downloader");
}

QString waitedOutput(const CommandRun &result)
{
    return QStringLiteral("exit %1\n%2").arg(result.exitCode).arg(result.output);
}

CommandRun runLong(const QString &program, const QStringList &arguments,
                   const QString &workingDirectory = QString())
{
    return runCommand(program, arguments, QProcessEnvironment::systemEnvironment(), workingDirectory, -1);
}

// Each entry of a tree as "path type mode" (d: folder, f: file, l: link), sorted.
QStringList treeEntries(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        const char type = S_ISDIR(st.st_mode) ? 'd' : S_ISLNK(st.st_mode) ? 'l' : S_ISREG(st.st_mode) ? 'f' : '?';
        entries << QStringLiteral("%1 %2 %3")
                       .arg(path.mid(root.size()), QString(QLatin1Char(type)))
                       .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    }
    entries.sort();
    return entries;
}

// The fields of a control file ("Key: value", continued on lines that start with a blank).
QMap<QString, QString> controlFields(const QString &text)
{
    QMap<QString, QString> fields;
    QString key;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char(' ')) && !key.isEmpty()) {
            fields[key] += QLatin1Char('\n') + line;
        } else if (const int colon = line.indexOf(QLatin1Char(':')); colon > 0) {
            key = line.left(colon).trimmed();
            fields.insert(key, line.mid(colon + 1).trimmed());
        }
    }
    return fields;
}

// The entries of a relation field ("a (>= 1), b | c") as a set of trimmed entries.
QSet<QString> relations(const QString &field)
{
    QSet<QString> entries;
    for (const QString &entry : field.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!entry.trimmed().isEmpty())
            entries.insert(entry.trimmed());
    return entries;
}

QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

bool isElf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("\x7f" "ELF");
}

// The value of set(NAME "value") in a generated CPack configuration.
QString cpackSetting(const QString &configPath, const QString &name)
{
    QFile file(configPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QRegularExpression pattern(QStringLiteral("^set\\(%1 \"([^\"]*)\"\\)$").arg(name),
                                     QRegularExpression::MultilineOption);
    return pattern.match(QString::fromUtf8(file.readAll())).captured(1);
}

} // namespace

class DebPackageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void holdsWhatTheInstallPutsInPlace();
    void controlFields();
    void dependsIsComputedFromThePrograms();
    void lintianFindsNoError();
    void instrumentedBuildMakesNoPackageToShip();
    void packageNameFollowsTheEdition_data();
    void packageNameFollowsTheEdition();

private:
    QTemporaryDir tmp;
    QString architecture;
    QString debFile;
    QString unpacked;
    QMap<QString, QString> fields;
};

void DebPackageTest::initTestCase()
{
    for (const char *tool : {"dpkg", "dpkg-deb", "dpkg-shlibdeps"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
    QVERIFY(tmp.isValid());
    const CommandRun arch = runCommand(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
    QCOMPARE(arch.exitCode, 0);
    architecture = arch.output.trimmed();

    // The package, made from this build as its documented command makes it (an instrumented
    // build makes one only when asked for a package to check, never one to ship).
    const QString out = tmp.filePath(QStringLiteral("package"));
    QElapsedTimer made;
    made.start();
    const CommandRun cpack = runLong(QStringLiteral(CPACK_PROGRAM),
                                     {QStringLiteral("--config"), QStringLiteral(BINARY_DIR "/CPackConfig.cmake"),
                                      QStringLiteral("-B"), out, QStringLiteral("-D"),
                                      QStringLiteral("PACKAGE_FOR_CHECKING=ON")},
                                     tmp.path());
    QVERIFY2(cpack.exitCode == 0, qPrintable(waitedOutput(cpack)));
    qInfo("cpack: %lld ms", qint64(made.elapsed()));
    debFile = QStringLiteral("%1/%2_%3_%4.deb").arg(out, package, version, architecture);
    QVERIFY2(QFileInfo(debFile).isFile(), qPrintable(debFile + QLatin1Char('\n') + cpack.output));

    unpacked = tmp.filePath(QStringLiteral("unpacked"));
    const CommandRun extract = runCommand(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), debFile, unpacked});
    QVERIFY2(extract.exitCode == 0, qPrintable(extract.output));
    const CommandRun info = runCommand(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), debFile});
    QVERIFY2(info.exitCode == 0, qPrintable(info.output));
    fields = ::controlFields(info.output);
}

void DebPackageTest::holdsWhatTheInstallPutsInPlace()
{
    const QString staged = tmp.filePath(QStringLiteral("staged"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DESTDIR"), staged);
    const CommandRun install = runCommand(QStringLiteral(CMAKE_PROGRAM),
                                          {QStringLiteral("--install"), QStringLiteral(BINARY_DIR),
                                           QStringLiteral("--prefix"), QStringLiteral("/usr")},
                                          env, QString(), -1);
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));

    const QStringList installed = treeEntries(staged);
    const QStringList packaged = treeEntries(unpacked);
    QVERIFY(installed.contains(QStringLiteral("/usr/bin/%1 f 0755").arg(package)));
    const QSet<QString> a(installed.begin(), installed.end());
    const QSet<QString> b(packaged.begin(), packaged.end());
    QVERIFY2(a == b, qPrintable(QStringLiteral("only installed:\n  %1\nonly in the package:\n  %2")
                                    .arg(sorted(a - b).join(QStringLiteral("\n  ")),
                                         sorted(b - a).join(QStringLiteral("\n  ")))));
}

void DebPackageTest::controlFields()
{
    QCOMPARE(fields.value(QStringLiteral("Package")), package);
    QCOMPARE(fields.value(QStringLiteral("Version")), version);
    QCOMPARE(fields.value(QStringLiteral("Architecture")), architecture);
    QCOMPARE(fields.value(QStringLiteral("Section")), QStringLiteral("net"));
    QVERIFY2(fields.value(QStringLiteral("Maintainer")).contains(QRegularExpression(QStringLiteral("^[^<]+ <[^@>]+@[^>]+>$"))),
             qPrintable(fields.value(QStringLiteral("Maintainer"))));
    // Wine is recommended, not required: without it the client explains what is missing.
    QVERIFY2(relations(fields.value(QStringLiteral("Recommends"))).contains(QStringLiteral("wine")),
             qPrintable(fields.value(QStringLiteral("Recommends"))));
    QVERIFY(!relations(fields.value(QStringLiteral("Depends"))).contains(QStringLiteral("wine")));
    // GNOME shows a tray only with the AppIndicator extension; the client does without it.
    QVERIFY2(relations(fields.value(QStringLiteral("Suggests")))
                 .contains(QStringLiteral("gnome-shell-extension-appindicator")),
             qPrintable(fields.value(QStringLiteral("Suggests"))));
    // A summary line, then a longer description.
    const QStringList description = fields.value(QStringLiteral("Description")).split(QLatin1Char('\n'));
    QVERIFY(description.size() > 2);
    QVERIFY(!description.first().isEmpty() && description.first().size() < 80);
}

// Depends is what dpkg-shlibdeps computes from the programs the package holds, plus the run-time
// needs written by hand (those no program links, which no library lookup can find).
void DebPackageTest::dependsIsComputedFromThePrograms()
{
    QStringList programs;
    QDirIterator it(unpacked, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (isElf(path))
            programs << path;
    }
    programs.sort();
    QCOMPARE(programs.size(), 2); // the launcher and the client

    const QString work = tmp.filePath(QStringLiteral("shlibs"));
    QVERIFY(QDir().mkpath(work + QStringLiteral("/debian")));
    QFile control(work + QStringLiteral("/debian/control"));
    QVERIFY(control.open(QIODevice::WriteOnly));
    control.close();
    const CommandRun shlibs = runCommand(QStringLiteral("dpkg-shlibdeps"), QStringList{QStringLiteral("-O")} + programs,
                                         QProcessEnvironment::systemEnvironment(), work, -1);
    QVERIFY2(shlibs.exitCode == 0, qPrintable(shlibs.output));
    const QRegularExpressionMatch computed =
        QRegularExpression(QStringLiteral("^shlibs:Depends=(.*)$"), QRegularExpression::MultilineOption)
            .match(shlibs.output);
    QVERIFY2(computed.hasMatch(), qPrintable(shlibs.output));
    const QSet<QString> libraries = relations(computed.captured(1));
    QVERIFY2(!sorted(libraries).filter(QRegularExpression(QStringLiteral("^libtorrent-rasterbar"))).isEmpty(),
             qPrintable(computed.captured(1)));

    const QSet<QString> expected = libraries + relations(QStringLiteral(PACKAGE_HAND_DEPENDS));
    const QSet<QString> depends = relations(fields.value(QStringLiteral("Depends")));
    QVERIFY2(depends == expected,
             qPrintable(QStringLiteral("Depends: %1\nmissing: %2\nnot computed: %3")
                            .arg(fields.value(QStringLiteral("Depends")),
                                 sorted(expected - depends).join(QStringLiteral(", ")),
                                 sorted(depends - expected).join(QStringLiteral(", ")))));
}

void DebPackageTest::lintianFindsNoError()
{
    if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty())
        QSKIP("lintian is not installed (tools/install-deps.sh installs it)");
    QElapsedTimer took;
    took.start();
    const CommandRun lintian = runLong(QStringLiteral("lintian"),
                                       {QStringLiteral("--tag-display-limit"), QStringLiteral("0"), debFile});
    qInfo("lintian: %lld ms", qint64(took.elapsed()));
    const QStringList lines = lintian.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &warning : lines.filter(QRegularExpression(QStringLiteral("^W: "))))
        qInfo("%s", qPrintable(warning));
    const QStringList errors = lines.filter(QRegularExpression(QStringLiteral("^E: ")));
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    QVERIFY2(lintian.exitCode == 0, qPrintable(waitedOutput(lintian)));
}

// The package to ship comes from the plain build: the instrumented test build refuses to make one
// unless asked for a package to check, as initTestCase asks.
void DebPackageTest::instrumentedBuildMakesNoPackageToShip()
{
    if (!INSTRUMENTED_BUILD)
        QSKIP("this build is the plain one, whose package ships");
    const QString out = tmp.filePath(QStringLiteral("refused"));
    const CommandRun cpack = runLong(QStringLiteral(CPACK_PROGRAM),
                                     {QStringLiteral("--config"), QStringLiteral(BINARY_DIR "/CPackConfig.cmake"),
                                      QStringLiteral("-B"), out},
                                     tmp.path());
    QVERIFY2(cpack.exitCode != 0, qPrintable(waitedOutput(cpack)));
    QVERIFY2(cpack.output.contains(QStringLiteral("tools/build.sh --release")), qPrintable(cpack.output));
    QVERIFY(!QFileInfo::exists(QStringLiteral("%1/%2_%3_%4.deb").arg(out, package, version, architecture)));
}

void DebPackageTest::packageNameFollowsTheEdition_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("configure");

    const QString own = QStringLiteral(APP_LANGUAGE);
    QTest::newRow(qPrintable(QStringLiteral("this build (%1)").arg(own))) << own << false;
    // The other edition's name, from a configure of the same sources without a build.
    const QString other = own == QLatin1String("pl") ? QStringLiteral("en") : QStringLiteral("pl");
    QTest::newRow(qPrintable(QStringLiteral("configured as %1").arg(other))) << other << true;
}

void DebPackageTest::packageNameFollowsTheEdition()
{
    QFETCH(QString, language);
    QFETCH(bool, configure);

    QString buildDir = QStringLiteral(BINARY_DIR);
    if (configure) {
        buildDir = tmp.filePath(QStringLiteral("build-") + language);
        const CommandRun configured =
            runLong(QStringLiteral(CMAKE_PROGRAM),
                    {QStringLiteral("-S"), QStringLiteral(SOURCE_DIR), QStringLiteral("-B"), buildDir,
                     QStringLiteral("-G"), QStringLiteral(CMAKE_GENERATOR_NAME),
                     QStringLiteral("-DAPP_LANGUAGE=") + language});
        QVERIFY2(configured.exitCode == 0, qPrintable(configured.output));
    }
    const QString config = buildDir + QStringLiteral("/CPackConfig.cmake");
    const QString name = packageOfEdition(language);
    QCOMPARE(cpackSetting(config, QStringLiteral("CPACK_PACKAGE_NAME")), name);
    QCOMPARE(cpackSetting(config, QStringLiteral("CPACK_DEBIAN_FILE_NAME")),
             QStringLiteral("%1_%2_%3.deb").arg(name, version, architecture));
}

QTEST_GUILESS_MAIN(DebPackageTest)
#include "tst_debpackage.moc"

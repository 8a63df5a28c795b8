// Windows files as Wine meets them: the kind of program a file is (from its header, which
// decides the loader), and paths found without regard to case, component by component.

#include "install/windowspath.h"
#include "install/windowsprogram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using WindowsProgram::Kind;

namespace {

// Builds the least a header reader needs: "MZ" at 0, the PE offset at 0x3c, and at that offset the
// four signature bytes with the machine number after them. The size is peOffset + 24, the
// signature plus a 20-byte file header, so the default gives 152 bytes. peOffset must be at least
// 0x40, or the signature would overwrite the offset field.
QByteArray peFile(quint16 machine, quint32 peOffset = 0x80)
{
    QByteArray bytes(peOffset + 24, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    qToLittleEndian<quint32>(peOffset, bytes.data() + 0x3c);
    // The length is given because the signature ends in two NULs, which a plain C string would
    // lose.
    bytes.replace(peOffset, 4, QByteArray("PE\0\0", 4));
    qToLittleEndian<quint16>(machine, bytes.data() + peOffset + 4);
    return bytes;
}

// A failed mkpath is not checked here: it shows as a failed open. The file is closed on return, so
// the caller can read it at once.
bool write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Lets QTest carry a Kind in a data column. It has to stand at global scope, ahead of the
// addColumn and QFETCH calls that use the type.
Q_DECLARE_METATYPE(WindowsProgram::Kind)

class WindowsFilesTest : public QObject {
    Q_OBJECT

private slots:
    void programKind_data();
    void programKind();
    void builtPrograms_data();
    void builtPrograms();
    void caseOfPaths_data();
    void caseOfPaths();
};

void WindowsFilesTest::programKind_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Kind>("kind");

    QTest::newRow("i386") << peFile(0x14c) << Kind::X86;
    QTest::newRow("x86-64") << peFile(0x8664) << Kind::X64;
    QTest::newRow("ARM64") << peFile(0xaa64) << Kind::OtherCpu;
    // 0x40 is the first byte after the 64-byte DOS header, whose last four bytes hold the offset
    // itself.
    QTest::newRow("PE header right after the DOS header") << peFile(0x8664, 0x40) << Kind::X64;
    QTest::newRow("PE header far into the file") << peFile(0x14c, 0x4000) << Kind::X86;
    QByteArray truncated = peFile(0x8664);
    // 152 - 20 = 132 bytes, or 0x84: the signature is whole, and the machine number that would
    // start at 0x84 is gone.
    truncated.chop(20); // ends inside the signature's machine field
    QTest::newRow("cut off in the machine field") << truncated << Kind::NotWindows;
    QByteArray beyond = peFile(0x8664);
    // Patched in afterwards, since peFile with this offset would really allocate 256 MiB.
    qToLittleEndian<quint32>(0x10000000, beyond.data() + 0x3c);
    QTest::newRow("PE offset beyond the file") << beyond << Kind::NotWindows;
    QByteArray noSignature = peFile(0x8664);
    // Turns "PE" into "PX"; the offset and the machine number stay good, so the signature alone
    // decides.
    noSignature[0x81] = 'X';
    QTest::newRow("no PE signature") << noSignature << Kind::NotWindows;
    QByteArray noMz = peFile(0x8664);
    noMz[0] = 'Z';
    QTest::newRow("no MZ") << noMz << Kind::NotWindows;
    QTest::newRow("a shell script") << QByteArray("#!/bin/sh\necho hello\n") << Kind::NotWindows;
    // The literal is split because "\x7fE" would be read as one longer hexadecimal escape. The
    // zeros make the file longer than a DOS header, so it is not refused for its size.
    QTest::newRow("a 64-bit ELF program") << QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(120, '\0')
                                          << Kind::NotWindows;
    QTest::newRow("empty") << QByteArray() << Kind::NotWindows;
    QTest::newRow("only MZ") << QByteArray("MZ") << Kind::NotWindows;
}

// Each row is written under the same name, program.exe, so only the bytes can make the difference.
void WindowsFilesTest::programKind()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Kind, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("program.exe"));
    QVERIFY(write(path, bytes));
    QCOMPARE(WindowsProgram::kindOf(path), kind);
}

void WindowsFilesTest::builtPrograms_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Kind>("kind");
    QTest::newRow("setup32") << "setup32" << Kind::X86;
    QTest::newRow("game32") << "game32" << Kind::X86;
    QTest::newRow("setup64") << "setup64" << Kind::X64;
    QTest::newRow("game64") << "game64" << Kind::X64;
    QTest::newRow("missing") << "no-such-program" << Kind::NotWindows;
}

void WindowsFilesTest::builtPrograms()
{
    QFETCH(QString, name);
    QFETCH(Kind, kind);
    // The cross compilers' output, as real installers and games are.
    const QString path = QStringLiteral(BINARY_DIR "/winegames/") + name + QStringLiteral(".exe");
    // Without the cross compilers the four built programs are skipped, but the "missing" row still
    // runs, as its file is meant not to exist.
    if (name != QLatin1String("no-such-program") && !QFileInfo::exists(path))
        QSKIP("the Windows test programs are not built (no mingw-w64 cross compilers)");
    QCOMPARE(WindowsProgram::kindOf(path), kind);
}

void WindowsFilesTest::caseOfPaths_data()
{
    QTest::addColumn<QStringList>("files"); // made under the folder, "/" separated
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("found");

    const QStringList game{"Gra/Bin/Game.exe"};
    QTest::newRow("as written") << game << "Gra/Bin/Game.exe" << "Gra/Bin/Game.exe";
    QTest::newRow("every component in another case") << game << "GRA/bin/game.EXE" << "Gra/Bin/Game.exe";
    QTest::newRow("a folder asked for") << game << "gra/BIN/" << "Gra/Bin/";
    // "gra" and "bin" take the case found on disk; from "other" on nothing matches, and the rest
    // stays as asked.
    QTest::newRow("missing from a component on") << game << "gra/bin/other/Setup.exe"
                                                  << "Gra/Bin/other/Setup.exe";
    QTest::newRow("missing from the start") << game << "Inna/setup.exe" << "Inna/setup.exe";
    // Several names equal without regard to case: the name as written wins, else the first in
    // code-point order, whatever order the folder lists them in.
    const QStringList both{"Gra/BIN/a.exe", "Gra/Bin/b.exe", "Gra/bin/c.exe"};
    QTest::newRow("the name as written wins") << both << "gra/bin/c.exe" << "Gra/bin/c.exe";
    // "BIN" sorts before "Bin" and "bin", because "I" (0x49) is less than "i" (0x69).
    QTest::newRow("else the first in code-point order") << both << "gra/bIn/a.exe" << "Gra/BIN/a.exe";
    // b.exe lies in Gra/Bin, yet BIN is chosen before the file name is looked at and is not
    // reconsidered, so the result names a file that does not exist.
    QTest::newRow("the first, even when the file is in another") << both << "gra/bIn/b.exe"
                                                                   << "Gra/BIN/b.exe";
    QTest::newRow("letters beyond ASCII") << QStringList{"Żółta Łódź/łódź.exe"} << "ŻÓŁTA ŁÓDŹ/ŁÓDŹ.EXE"
                                          << "Żółta Łódź/łódź.exe";
}

void WindowsFilesTest::caseOfPaths()
{
    QFETCH(QStringList, files);
    QFETCH(QString, asked);
    QFETCH(QString, found);
    QTemporaryDir dir;
    for (const QString &file : files)
        QVERIFY(write(dir.filePath(file), "x"));
    // Both sides start with the same temporary folder, so only the part after it is tested for
    // case.
    QCOMPARE(WindowsPath::resolveCase(dir.path() + QLatin1Char('/') + asked), dir.path() + QLatin1Char('/') + found);
}

QTEST_GUILESS_MAIN(WindowsFilesTest)
#include "tst_windowsfiles.moc"

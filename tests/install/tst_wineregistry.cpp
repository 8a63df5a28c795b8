// The Wine prefix's registry files read as text: the format's escapes and value types, the
// keys of a 32-bit installer, keys in another case, bad files; a file is read again only
// when it changed.

#include "install/wineregistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString fixtures = QStringLiteral(SOURCE_DIR "/tests/install/fixtures");

// QFile::copy does not overwrite, so an older copy has to go first.
bool copyFixture(const QString &name, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(fixtures + QLatin1Char('/') + name, to);
}

// Truncates and rewrites the file in place, unlike replaceFile, which puts another file under the
// same name. The tests use both, since a change has to be noticed either way.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// Writes a new file and renames it over the old one, as Wine saves its registry.
bool replaceFile(const QString &path, const QByteArray &data)
{
    // Beside the target, so the rename stays within one file system. QFile::rename does not
    // overwrite either, hence the removal before it.
    const QString temporary = path + QStringLiteral(".new");
    return writeFile(temporary, data) && (!QFile::exists(path) || QFile::remove(path))
           && QFile::rename(temporary, path);
}

// installDir goes in as the file spells it, with backslashes doubled: "C:\\\\Games" in the source
// is C:\\Games in the file and C:\Games as a value. The key lies under Wow6432Node, so a test that
// asks for Software\Vendor\Game also passes through the 32-bit view.
QByteArray registryText(const QByteArray &installDir)
{
    return "WINE REGISTRY Version 2\n\n[Software\\\\Wow6432Node\\\\Vendor\\\\Game] 1700000000\n"
           "\"InstallDir\"=\"" + installDir + "\"\n";
}

// registryText with other keys after it, up to a size that is read on a worker.
QByteArray largeRegistryText(const QByteArray &installDir)
{
    QByteArray text = registryText(installDir);
    // Stops at the first size above backgroundReadSize. The number keeps the filler keys distinct,
    // and the key under test stays first in the file.
    for (int n = 0; text.size() <= WineRegistryFile::backgroundReadSize; ++n)
        text += "\n[Software\\\\Filler\\\\Key " + QByteArray::number(n) + "] 1700000000\n\"Value\"=\""
                + QByteArray(100, 'x') + "\"\n";
    return text;
}

} // namespace

// initTestCase fills one prefix from the fixtures, which values() then reads row by row. The tests
// that change files work elsewhere under the same temporary folder, each with a file or folder
// name of its own, so no test sees another's changes. WineRegistryFile is tested on single files
// with keys that have no root, WineRegistry on whole prefixes with keys that start with one.
class WineRegistryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void values_data();
    void values();
    void truncatedFiles();
    void bytesThatAreNotUtf8();
    void fileTooLargeHoldsNoValues();
    void garbageAndEmptyFiles();
    void fileReadAgainOnlyWhenChanged();
    void fileThatAppearsLater();
    void heldChecksLookOncePerPass();
    void valuesAskedAgainFollowEitherFile();
    void exportedValues_data();
    void exportedValues();
    void confirmedValueHoldsUntilAFileChanges();
    void largeFileReadOnAWorker();

private:
    QTemporaryDir dir;
    // The fixture prefix for values(). Several tests declare a local prefix that hides it, so that
    // their writes do not reach these files.
    QString prefix;
};

// Qt Test runs this before the other slots, and a failed check here keeps them from running.
void WineRegistryTest::initTestCase()
{
    QVERIFY(dir.isValid());
    prefix = dir.filePath(QStringLiteral("prefix"));
    QVERIFY(QDir().mkpath(prefix));
    QVERIFY(copyFixture(QStringLiteral("system.reg"), prefix + QStringLiteral("/system.reg")));
    QVERIFY(copyFixture(QStringLiteral("user.reg"), prefix + QStringLiteral("/user.reg")));
    QVERIFY(copyFixture(QStringLiteral("userdef.reg"), prefix + QStringLiteral("/userdef.reg")));
}

// Rows made by row() expect a value and those made by none() expect nothing. The two are kept
// apart by the "present" column, because an empty string is a valid value.
void WineRegistryTest::values_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("expected");

    const QString escapes = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Escapes\\Game");
    const QString types = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Types\\Game");
    auto row = [](const char *name, const QString &key, const QString &value, const QString &text) {
        QTest::newRow(name) << key << value << true << text;
    };
    // The expected text is only filler here; values() does not compare it when nothing should be
    // found.
    auto none = [](const char *name, const QString &key, const QString &value) {
        QTest::newRow(name) << key << value << false << QString();
    };

    row("doubled backslashes", escapes, "Backslashes", "C:\\Games\\Escapes");
    row("escaped quotes", escapes, "Quotes", "say \"hi\"");
    row("line feed", escapes, "Newline", "line1\nline2");
    row("\\x and hexadecimal digits", escapes, "Hex", QStringLiteral("Zażółć"));
    // ż is U+017C, which uses up the four digits of the escape, so the 1 after it has to remain a
    // character of its own.
    row("\\x with four digits before a digit", escapes, "HexThenDigit", QStringLiteral("ż1"));
    row("octal", escapes, "Octal", "aAb");
    row("tab", escapes, "Tab", "a\tb");
    row("brackets in a value", escapes, "Bracket", "[x]");
    row("escaped quote in the value name", escapes, "Na\"me", "quoted name");
    // The empty name stands for the key's default value, written as @ in the file.
    row("default value (@)", escapes, "", "the default");
    row("escaped bracket in a key name", escapes + "\\Sub]Key", "Value", "bracket in the key name");
    row("str(2) not expanded", types, "Expand", "%ProgramFiles%\\Types");
    row("str(7): the first string", types, "Multi", "first");
    row("dword in decimal", types, "Number", "42");
    // "AB" in UTF-16LE is the bytes 41 00 42 00.
    row("hex: UTF-16LE text", types, "Binary", "AB");
    row("hex(2) over two lines, up to its NUL", types, "ExpandHex", "C:\\Games\\T");
    row("hex(b) quad word", types, "Qword", "42");
    // Found but empty: the optional holds "" instead of being empty itself.
    row("empty string is present", types, "Empty", "");
    row("32-bit installer's key under Wow6432Node",
        "HKEY_LOCAL_MACHINE\\Software\\Vendor32\\Game", "InstallDir", "C:\\Games\\Vendor32");
    row("the 64-bit key comes first", "HKEY_LOCAL_MACHINE\\Software\\Both\\Game", "InstallDir",
        "C:\\Games\\Native64");
    row("Wow6432Node named directly", "HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Both\\Game",
        "InstallDir", "C:\\Games\\Redirected32");
    row("keys and names in another case", "hkey_local_machine\\software\\MIXEDCASE\\game",
        "installdir", "C:\\Games\\MixedCase");
    row("other case through Wow6432Node", "HKEY_LOCAL_MACHINE\\SOFTWARE\\VENDOR32\\GAME",
        "installdir", "C:\\Games\\Vendor32");
    // The value comes back as stored, with its quotes and last backslash; tidying it into a path
    // is left to the caller.
    row("install dir in quotes with a trailing backslash",
        "HKEY_LOCAL_MACHINE\\Software\\Quoted\\Game", "InstallDir", "\"C:\\Games\\Quoted\\\"");
    row("HKEY_CURRENT_USER from user.reg", "HKEY_CURRENT_USER\\Software\\UserGame", "Path",
        "C:\\users\\gracz\\Games\\UserGame");
    row("HKEY_CLASSES_ROOT: the user's classes first", "HKEY_CLASSES_ROOT\\gamefile", "",
        "Game file of the user");
    // Root keys by the short names that "reg" takes, in any case; the 32-bit view as well.
    row("HKLM", "HKLM\\Software\\Both\\Game", "InstallDir", "C:\\Games\\Native64");
    row("hklm through Wow6432Node", "hklm\\Software\\Vendor32\\Game", "InstallDir", "C:\\Games\\Vendor32");
    row("Hkcu", "Hkcu\\Software\\UserGame", "Path", "C:\\users\\gracz\\Games\\UserGame");
    row("HKCR", "HKCR\\gamefile", "", "Game file of the user");
    // This SID stands for the prefix's own user, so the answer equals that of HKEY_CURRENT_USER.
    // The row further down with 1001 at the end has to find nothing.
    row("HKU with the user's SID", "HKU\\S-1-5-21-0-0-0-1000\\Software\\UserGame", "Path",
        "C:\\users\\gracz\\Games\\UserGame");
    row("HKEY_USERS\\.DEFAULT", "HKEY_USERS\\.DEFAULT\\Software\\DefaultGame", "Path",
        "C:\\users\\Default\\Games");
    row("HKCC: the current hardware profile", "hkcc\\Software\\ConfigGame", "Mode", "profile");
    row("HKEY_CURRENT_CONFIG", "HKEY_CURRENT_CONFIG\\Software\\ConfigGame", "Mode", "profile");
    // A broken line costs only its own value: the three rows at the start of the none() list ask
    // for broken values in this same key.
    row("a good line after broken ones", "HKEY_LOCAL_MACHINE\\Software\\Broken\\Game", "Good",
        "after the broken lines");

    none("unterminated string", "HKEY_LOCAL_MACHINE\\Software\\Broken\\Game", "Unterminated");
    none("hex with a bad digit", "HKEY_LOCAL_MACHINE\\Software\\Broken\\Game", "BadHex");
    none("dword that is no number", "HKEY_LOCAL_MACHINE\\Software\\Broken\\Game", "BadDword");
    none("missing value", escapes, "Nothing");
    none("missing key", "HKEY_LOCAL_MACHINE\\Software\\Nothing", "InstallDir");
    none("machine key asked of the user", "HKEY_CURRENT_USER\\Software\\Escapes\\Game", "Tab");
    none("only Software is redirected", "HKEY_LOCAL_MACHINE\\System\\NotRedirected", "Value");
    none("no root key", "Software\\Escapes\\Game", "Tab");
    none("HKEY_USERS of a user the prefix does not have", "HKEY_USERS\\Software\\Escapes\\Game", "Tab");
    none("HKU of another SID", "HKU\\S-1-5-21-0-0-0-1001\\Software\\UserGame", "Path");
    // The root has to match as a whole component; beginning with HKLM is not enough.
    none("unknown root key", "HKLMX\\Software\\Both\\Game", "InstallDir");
    none("short root alone", "HKLM", "InstallDir");
    none("root key alone", "HKEY_LOCAL_MACHINE", "Tab");
    none("empty key", "", "Tab");
    // Game is a subkey of Escapes, and asking for it as a value must not find it.
    none("a key is no value", "HKEY_LOCAL_MACHINE\\Software\\Escapes", "Game");
}

void WineRegistryTest::values()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(bool, present);
    QFETCH(QString, expected);
    // A new registry for each row, so no answer can come from what an earlier row looked up.
    WineRegistry registry(prefix);
    const std::optional<QString> value = registry.value(key, name);
    // Compared before the value is read, since dereferencing an empty optional is undefined.
    QCOMPARE(value.has_value(), present);
    if (present)
        QCOMPARE(*value, expected);
}

// What stands before the cut is still answered, and what the cut damaged is absent rather than
// returned in part.
void WineRegistryTest::truncatedFiles()
{
    WineRegistryFile hex(fixtures + QStringLiteral("/truncated-hex.reg"));
    QCOMPARE(hex.value(u"Software\\Trunc\\First", u"InstallDir"), QStringLiteral("C:\\Games\\First"));
    QVERIFY(!hex.value(u"Software\\Trunc\\Hex", u"InstallDir"));

    WineRegistryFile header(fixtures + QStringLiteral("/truncated-header.reg"));
    QCOMPARE(header.value(u"Software\\Trunc\\First", u"InstallDir"), QStringLiteral("C:\\Games\\First"));
    // A header without its closing bracket makes no key, neither under the part of the name that
    // is there nor under the full one.
    QVERIFY(!header.value(u"Software\\Trunc\\Sec", u"InstallDir"));
    QVERIFY(!header.value(u"Software\\Trunc\\Second", u"InstallDir"));
}

void WineRegistryTest::bytesThatAreNotUtf8()
{
    // Bytes that are no UTF-8 read as replacement characters, in key names and values alike;
    // the lines after them are read as usual.
    WineRegistryFile file(fixtures + QStringLiteral("/not-utf8.reg"));
    QCOMPARE(file.value(u"Software\\Bytes\\Plain", u"InstallDir"), QStringLiteral("C:\\Games\\Plain\uFFFD"));
    QCOMPARE(file.value(u"Software\\Bytes\\Plain", u"After"), QStringLiteral("still read"));
    // Each bad byte in the key name becomes one U+FFFD, so two of them are needed to ask for it.
    QCOMPARE(file.value(u"Software\\Bytes\\\uFFFD\uFFFDGame", u"InstallDir"),
             QStringLiteral("C:\\Gry\\\uFFFDt\uFFFD"));
    // The bad bytes are replaced and not dropped: the key does not turn into plain "Game".
    QVERIFY(!file.value(u"Software\\Bytes\\Game", u"InstallDir"));
}

void WineRegistryTest::fileTooLargeHoldsNoValues()
{
    const QString path = dir.filePath(QStringLiteral("huge.reg"));
    // A text with a good value in it, so that only the size can be the reason for finding nothing.
    const QByteArray text = registryText("C:\\\\Games\\\\Huge");
    QVERIFY(writeFile(path, text));
    {
        // The inner block closes the file before the registry file looks at it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // A sparse tail: the size is what counts.
        QVERIFY(file.resize(WineRegistryFile::maxFileSize + 1));
    }
    WineRegistryFile huge(path);
    QVERIFY(!huge.value(u"Software\\Wow6432Node\\Vendor\\Game", u"InstallDir"));
    // Refusing the file counts as one read, and the same count after the second question shows
    // that the refusal is remembered while the file stays as it is.
    QCOMPARE(huge.readCount(), 1);
    QVERIFY(!huge.value(u"Software\\Wow6432Node\\Vendor\\Game", u"InstallDir"));
    QCOMPARE(huge.readCount(), 1);

    // The refusal is not final: the same object reads the file once it is back to a normal size.
    QVERIFY(replaceFile(path, text));
    QCOMPARE(huge.value(u"Software\\Wow6432Node\\Vendor\\Game", u"InstallDir"),
             QStringLiteral("C:\\Games\\Huge"));
}

void WineRegistryTest::garbageAndEmptyFiles()
{
    const QString path = dir.filePath(QStringLiteral("garbage.reg"));
    QByteArray garbage;
    // A fixed seed makes the same garbage on every run, so a failure can be repeated. The quint32
    // arithmetic wraps modulo 2^32, as this kind of generator needs.
    quint32 x = 12345;
    for (int i = 0; i < 200000; ++i) {
        x = x * 1103515245 + 12345;
        const char pick[] = "[]\"\\@=\n\rx0:,(";
        // About two bytes in three come from the format's own characters, which takes the parser
        // deeper than pure noise would; the rest are arbitrary. "sizeof pick - 1" leaves out the
        // closing NUL.
        garbage.append((x >> 16) % 3 ? pick[(x >> 8) % (sizeof pick - 1)] : char(x >> 24));
    }
    QVERIFY(writeFile(path, garbage));
    WineRegistryFile file(path);
    QVERIFY(!file.value(u"Software\\Vendor", u"InstallDir"));

    QVERIFY(writeFile(path, QByteArray()));
    QVERIFY(!file.value(u"Software\\Vendor", u"InstallDir"));
    // A header that ends with the file, right after its bracket.
    QVERIFY(writeFile(path, "["));
    QVERIFY(!file.value(u"", u""));
    // The file ends straight after a backslash inside a string. The empty key and name are exactly
    // those the text spells, so nothing is found only because the string has no end.
    QVERIFY(writeFile(path, "[]\n\"\"=\"\\"));
    QVERIFY(!file.value(u"", u""));
}

void WineRegistryTest::fileReadAgainOnlyWhenChanged()
{
    const QString path = dir.filePath(QStringLiteral("changing.reg"));
    QVERIFY(writeFile(path, registryText("C:\\\\Games\\\\One")));
    WineRegistryFile file(path);
    // A hundred questions cost one read. The key is asked for in lower case, so matching without
    // regard to case needs no new read either.
    for (int i = 0; i < 100; ++i)
        QCOMPARE(file.value(u"software\\wow6432node\\vendor\\game", u"InstallDir"), QStringLiteral("C:\\Games\\One"));
    QCOMPARE(file.readCount(), 1);

    // Saved the way Wine saves: a new file renamed over the old, of the same size.
    QVERIFY(replaceFile(path, registryText("C:\\\\Games\\\\Two")));
    QCOMPARE(file.value(u"Software\\Wow6432Node\\Vendor\\Game", u"InstallDir"), QStringLiteral("C:\\Games\\Two"));
    QCOMPARE(file.readCount(), 2);

    // Rewritten in place with another length.
    QVERIFY(writeFile(path, registryText("C:\\\\Games\\\\Three")));
    QCOMPARE(file.value(u"Software\\Wow6432Node\\Vendor\\Game", u"InstallDir"), QStringLiteral("C:\\Games\\Three"));
    QCOMPARE(file.readCount(), 3);

    // Contents read earlier must not outlive their file.
    QVERIFY(QFile::remove(path));
    QVERIFY(!file.value(u"Software\\Wow6432Node\\Vendor\\Game", u"InstallDir"));
}

void WineRegistryTest::fileThatAppearsLater()
{
    const QString later = dir.filePath(QStringLiteral("later"));
    QVERIFY(QDir().mkpath(later));
    WineRegistry registry(later);
    const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Vendor\\Game");
    QVERIFY(!registry.value(key, QStringLiteral("InstallDir")));
    // A file that is not there counts as no read, and its absence is not remembered for good: the
    // lookup after the file appears finds the value.
    QCOMPARE(registry.machine().readCount(), 0);
    QVERIFY(replaceFile(later + QStringLiteral("/system.reg"), registryText("C:\\\\Games\\\\Later")));
    QCOMPARE(registry.value(key, QStringLiteral("InstallDir")), QStringLiteral("C:\\Games\\Later"));
}

// Held for a pass over many games, the file is looked at by the pass's first value only: a
// change during the pass shows from the next pass on, and the first value of a pass sees it.
void WineRegistryTest::heldChecksLookOncePerPass()
{
    const QString prefix = dir.filePath(QStringLiteral("held"));
    QVERIFY(QDir().mkpath(prefix));
    const QString path = prefix + QStringLiteral("/system.reg");
    QVERIFY(replaceFile(path, registryText("C:\\\\Games\\\\One")));
    WineRegistry registry(prefix);
    const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Vendor\\Game");

    // No file has been looked at yet, so the first value below does the one check of this pass.
    registry.holdFileChecks(true);
    QCOMPARE(registry.value(key, QStringLiteral("InstallDir")), QStringLiteral("C:\\Games\\One"));
    QVERIFY(replaceFile(path, registryText("C:\\\\Games\\\\Two")));
    // Still the old value, with the read count at 1, although the file on disk already says Two.
    QCOMPARE(registry.value(key, QStringLiteral("InstallDir")), QStringLiteral("C:\\Games\\One"));
    QCOMPARE(registry.machine().readCount(), 1);
    registry.holdFileChecks(false);

    // With the hold released, this lookup checks the file again and makes the second read.
    QCOMPARE(registry.value(key, QStringLiteral("InstallDir")), QStringLiteral("C:\\Games\\Two"));
    // Changed between passes, before the hold begins, so the first value of the new pass has to
    // see it. That is the third read.
    QVERIFY(replaceFile(path, registryText("C:\\\\Games\\\\Three")));
    registry.holdFileChecks(true);
    QCOMPARE(registry.value(key, QStringLiteral("InstallDir")), QStringLiteral("C:\\Games\\Three"));
    registry.holdFileChecks(false);
    QCOMPARE(registry.machine().readCount(), 3);
}

// Values asked for again come from what was found before, until either file changes: a
// change of the user's file shows in the user's keys (and in the classes over the machine's),
// a removed file takes its values with it.
void WineRegistryTest::valuesAskedAgainFollowEitherFile()
{
    const QString prefix = dir.filePath(QStringLiteral("both"));
    QVERIFY(QDir().mkpath(prefix));
    const QString system = prefix + QStringLiteral("/system.reg");
    const QString user = prefix + QStringLiteral("/user.reg");
    QVERIFY(replaceFile(system, registryText("C:\\\\Machine")));
    QVERIFY(replaceFile(user, registryText("C:\\\\User One")));
    WineRegistry registry(prefix);
    const QString machineKey = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Vendor\\Game");
    // Wow6432Node is spelled out here because registryText puts its key there; the machine key
    // above leaves it out and relies on the 32-bit view.
    const QString userKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Wow6432Node\\Vendor\\Game");
    const QString name = QStringLiteral("InstallDir");
    // The second pass repeats the same questions on unchanged files, the one for a missing value
    // included, so remembered answers have to equal the first ones.
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(registry.value(machineKey, name), QStringLiteral("C:\\Machine"));
        QCOMPARE(registry.value(userKey, name), QStringLiteral("C:\\User One"));
        QVERIFY(!registry.value(userKey, QStringLiteral("Missing")));
    }

    QVERIFY(replaceFile(user, registryText("C:\\\\User Two")));
    QCOMPARE(registry.value(userKey, name), QStringLiteral("C:\\User Two"));
    // A change of the user's file must not disturb what the machine's file answers.
    QCOMPARE(registry.value(machineKey, name), QStringLiteral("C:\\Machine"));

    QVERIFY(QFile::remove(user));
    QVERIFY(!registry.value(userKey, name));
    QVERIFY(QFile::remove(system));
    QVERIFY(!registry.value(machineKey, name));
    // The "nothing" answered while the file was gone has to give way once a file is back under
    // that name.
    QVERIFY(replaceFile(system, registryText("C:\\\\Machine Again")));
    QCOMPARE(registry.value(machineKey, name), QStringLiteral("C:\\Machine Again"));
}

void WineRegistryTest::exportedValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<QString>("value"); // "(none)" for nothing

    // Written by Wine 8's "reg export" (UTF-16 with its byte-order mark, CR LF).
    QFile real(fixtures + QStringLiteral("/reg-export-utf16.reg"));
    // A check that fails here ends the function before it adds a row.
    QVERIFY(real.open(QIODevice::ReadOnly));
    const QByteArray utf16 = real.readAll();
    QTest::newRow("Wine's export") << utf16 << "InstallPath" << "C:\\Games\\NSIS Gra";
    QTest::newRow("name without regard to case") << utf16 << "installpath" << "C:\\Games\\NSIS Gra";
    QTest::newRow("a value it does not hold") << utf16 << "Other" << "(none)";

    const QByteArray utf8 = "Windows Registry Editor Version 5.00\r\n\r\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\Vendor\\Gra]\r\n"
                            "@=\"domyślna\"\r\n"
                            "\"Ścieżka\"=\"C:\\\\Gry\\\\Żółta \\\"Łódź\\\"\"\r\n"
                            "\"Wersja\"=dword:0000002a\r\n"
                            "\"Dane\"=hex:01,02\r\n\r\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\Vendor\\Gra\\Podklucz]\r\n"
                            "\"Tylko\"=\"w podkluczu\"\r\n";
    QTest::newRow("escaped string, letters beyond ASCII") << utf8 << "Ścieżka" << "C:\\Gry\\Żółta \"Łódź\"";
    // An empty name asks for the @ line.
    QTest::newRow("the key's default value") << utf8 << "" << "domyślna";
    // 0x2a is 42: numbers are shown in decimal.
    QTest::newRow("a number") << utf8 << "Wersja" << "42";
    // The value exists, so the answer is an empty string and not "(none)". This lets a caller tell
    // data without a text form from a value that is absent.
    QTest::newRow("other data: there, shown as nothing") << utf8 << "Dane" << "";
    // The export holds the subkey as well, but only the exported key's own values count.
    QTest::newRow("a value of a subkey only") << utf8 << "Tylko" << "(none)";
    QTest::newRow("empty file") << QByteArray() << "InstallPath" << "(none)";
    QTest::newRow("values before any key") << QByteArray("\"InstallPath\"=\"C:\\\\X\"\n") << "InstallPath" << "(none)";
}

void WineRegistryTest::exportedValues()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, valueName);
    QFETCH(QString, value);
    const std::optional<QString> found = WineRegistry::exportedValue(file, valueName);
    // "(none)" stands for an empty optional, which keeps it apart from a value found to be "".
    QCOMPARE(found.value_or(QStringLiteral("(none)")), value);
}

// What Wine's server confirmed answers until either registry file changes (its next save
// holds the value, or its removal).
void WineRegistryTest::confirmedValueHoldsUntilAFileChanges()
{
    const QString prefix = dir.filePath(QStringLiteral("confirmed"));
    QVERIFY(QDir().mkpath(prefix));
    WineRegistry registry(prefix);
    const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Vendor\\Game");
    const QString name = QStringLiteral("InstallDir");
    // Asked first so that "nothing" is already known for this value; confirm() has to override it.
    QVERIFY(!registry.value(key, name));
    registry.confirm(key, name, QStringLiteral("C:\\Confirmed"));
    QCOMPARE(registry.value(key, name), QStringLiteral("C:\\Confirmed"));
    // Asked twice, because the first answer must not use up the confirmed value.
    QCOMPARE(registry.value(key, name), QStringLiteral("C:\\Confirmed"));

    QVERIFY(replaceFile(prefix + QStringLiteral("/system.reg"), registryText("C:\\\\Saved")));
    QCOMPARE(registry.value(key, name), QStringLiteral("C:\\Saved"));
    registry.confirm(key, name, QStringLiteral("C:\\Confirmed"));
    // The key belongs to the machine, yet a save of the user's file alone ends the confirmation
    // too. The answer falls back to what system.reg holds.
    QVERIFY(replaceFile(prefix + QStringLiteral("/user.reg"), "WINE REGISTRY Version 2\n"));
    QCOMPARE(registry.value(key, name), QStringLiteral("C:\\Saved"));
}

// A large file is read on a worker: meanwhile the older contents answer, and a read that a
// newer save overtook is dropped. A small one is still read at once.
void WineRegistryTest::largeFileReadOnAWorker()
{
    const QString prefix = dir.filePath(QStringLiteral("large"));
    QVERIFY(QDir().mkpath(prefix));
    const QString path = prefix + QStringLiteral("/system.reg");
    QVERIFY(replaceFile(path, largeRegistryText("C:\\\\One")));
    WineRegistry registry(prefix);
    int done = 0;
    // Allows reads on a worker; the callback counts those that finish and are not dropped.
    registry.readInBackground([&done] { ++done; });
    const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Vendor\\Game");
    const QString name = QStringLiteral("InstallDir");

    // The first question starts the read. There are no older contents to answer from yet, so it
    // finds nothing.
    QVERIFY(!registry.value(key, name));
    QVERIFY(registry.isReading());
    // QTRY_COMPARE keeps the event loop running while it waits, which a plain comparison would
    // not.
    QTRY_COMPARE(done, 1);
    QVERIFY(!registry.isReading());
    QCOMPARE(registry.value(key, name), QStringLiteral("C:\\One"));

    QVERIFY(replaceFile(path, largeRegistryText("C:\\\\Two")));
    // This lookup notices the change and starts the second read, while the answer still comes from
    // the first contents.
    QCOMPARE(registry.value(key, name), QStringLiteral("C:\\One"));
    QVERIFY(registry.isReading());
    QTRY_COMPARE(done, 2);
    QCOMPARE(registry.value(key, name), QStringLiteral("C:\\Two"));

    QVERIFY(replaceFile(path, largeRegistryText("C:\\\\Three")));
    QCOMPARE(registry.value(key, name), QStringLiteral("C:\\Two"));
    QVERIFY(replaceFile(path, largeRegistryText("C:\\\\Four")));
    // The read of Three is under way when Four is saved, and this lookup lets the registry notice
    // it. The answer remains Two until Four is in, so Three never shows.
    QCOMPARE(registry.value(key, name), QStringLiteral("C:\\Two"));
    QTRY_VERIFY(!registry.isReading());
    QCOMPARE(registry.value(key, name), QStringLiteral("C:\\Four"));
    // Leaves time for a late callback from the dropped read, which would raise the count checked
    // next.
    QTest::qWait(200);
    // Three callbacks, for One, Two and Four, but four reads, since the dropped read of Three was
    // still made.
    QCOMPARE(done, 3);
    QCOMPARE(registry.machine().readCount(), 4);

    QVERIFY(replaceFile(path, registryText("C:\\\\Small")));
    // The small file is answered from its new contents at once, even though background reading is
    // allowed.
    QCOMPARE(registry.value(key, name), QStringLiteral("C:\\Small"));
    QVERIFY(!registry.isReading());
}

// Starts a QCoreApplication, which gives the background read its event loop without needing a
// display.
QTEST_GUILESS_MAIN(WineRegistryTest)
#include "tst_wineregistry.moc"

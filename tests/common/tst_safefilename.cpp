/*
 * Checks how SafeFileName::make turns a stem from outside and a suffix into one file name. The
 * table pins the exact result for single rules, such as a replaced character or an added
 * underscore. The two later tests check what must hold whatever the spelling: long stems stay
 * distinct within a byte limit, and each listed hostile stem gives a file that opens directly
 * inside its folder.
 */
#include "safefilename.h"

#include <QtTest>

// One file name for every name from outside: the same rules for the account directory and the
// resume files, safe on Windows as well as here.
class TestSafeFileName : public QObject
{
    Q_OBJECT
private slots:
    void names_data();
    void names();
    void longNamesStayDistinctAndFit();
    void everyResultIsOnePlainFileName();
};

void TestSafeFileName::names_data()
{
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "Gra 1.0" << ".fastresume" << "Gra 1.0.fastresume";
    QTest::newRow("non-ASCII kept") << "Żółć – gra" << "" << "Żółć – gra";
    // Dots may stay once the separators are gone: "../a\b" becomes ".._a_b", which no longer
    // climbs to a parent folder.
    QTest::newRow("separators") << "../a\\b" << "" << ".._a_b";
    QTest::newRow("parent") << ".." << "" << ".._";
    QTest::newRow("dot") << "." << "" << "._";
    QTest::newRow("empty") << "" << ".fastresume" << "_.fastresume";
    QTest::newRow("drive letter and stream") << "C:gra:strumien" << "" << "C_gra_strumien";
    QTest::newRow("characters Windows forbids") << "a*b?c\"d<e>f|g" << "" << "a_b_c_d_e_f_g";
    // Each control character gives one underscore, DEL (0x7f) and 0x85 included, so the three
    // after "c" become three.
    QTest::newRow("control characters") << QStringLiteral("a\nb\tc\x01\x7f") + QChar(0x85) << ""
                                        << "a_b_c___";
    QTest::newRow("trailing dot") << "gra." << "" << "gra._";
    QTest::newRow("trailing blank") << "gra " << "" << "gra _";
    QTest::newRow("device name") << "CON" << "" << "_CON";
    QTest::newRow("device name, lower case") << "nul" << ".fastresume" << "_nul.fastresume";
    // Windows reserves a device name even when an extension follows, so the part before the first
    // dot decides.
    QTest::newRow("device name before a dot") << "aux.gra" << ".fastresume" << "_aux.gra.fastresume";
    QTest::newRow("device name with blanks") << "prn  .x" << "" << "_prn  .x";
    QTest::newRow("numbered ports") << "COM9" << "" << "_COM9";
    QTest::newRow("printer port") << "lpt1" << ".fastresume" << "_lpt1.fastresume";
    QTest::newRow("superscript digit") << QStringLiteral("COM") + QChar(0x00b9) << ""
                                       << QStringLiteral("_COM") + QChar(0x00b9);
    QTest::newRow("console streams") << "CONIN$" << "" << "_CONIN$";
    QTest::newRow("device name inside a longer name") << "CONSOLE" << "" << "CONSOLE";
    QTest::newRow("port without a number") << "COM" << "" << "COM";
    QTest::newRow("ten is no port") << "COM10" << "" << "COM10";
}

void TestSafeFileName::names()
{
    QFETCH(QString, stem);
    QFETCH(QString, suffix);
    QFETCH(QString, name);
    QCOMPARE(SafeFileName::make(stem, suffix), name);
}

void TestSafeFileName::longNamesStayDistinctAndFit()
{
    // Each stem takes 601 UTF-8 bytes (300 times 2, plus 1) and differs from the other in the last
    // one only. Plain cutting at the limit would drop that byte and give both the same name.
    const QString a = QString(300, QChar(u'ą')) + QLatin1Char('A');
    const QString b = QString(300, QChar(u'ą')) + QLatin1Char('B');
    const QString suffix = QStringLiteral(".fastresume");
    const QString nameA = SafeFileName::make(a, suffix);
    QVERIFY(nameA != SafeFileName::make(b, suffix));
    QVERIFY(nameA.endsWith(suffix));
    QVERIFY(nameA.toUtf8().size() <= SafeFileName::maxBytes);
    // A character of four UTF-8 bytes is never cut in half.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xAE").repeated(100);
    const QString cut = SafeFileName::make(emoji);
    QVERIFY(cut.toUtf8().size() <= SafeFileName::maxBytes);
    // A cut inside a surrogate pair would leave half a character, which UTF-8 cannot carry, so the
    // text would not come back equal.
    QCOMPARE(QString::fromUtf8(cut.toUtf8()), cut);
    QVERIFY(!cut.contains(QChar(QChar::ReplacementCharacter)));
}

void TestSafeFileName::everyResultIsOnePlainFileName()
{
    const QStringList hostile{"..", "../..", "/", "\\", "a/../../b", "C:\\Windows", "x:y",
                              "CON", "aux.", " ", "...", QString(QChar(0)), "com1 .txt"};
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &stem : hostile) {
        const QString name = SafeFileName::make(stem, QStringLiteral(".x"));
        for (const QChar c : QStringLiteral("/\\:*?\"<>|"))
            QVERIFY2(!name.contains(c), qPrintable(name));
        QVERIFY2(name != QLatin1String(".") && name != QLatin1String(".."), qPrintable(name));
        QFile file(dir.filePath(name));
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(name));
        file.close();
        // A separator left in the name would put the file in some other folder than the temporary
        // one.
        QCOMPARE(QFileInfo(file.fileName()).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    }
}

QTEST_GUILESS_MAIN(TestSafeFileName)
#include "tst_safefilename.moc"

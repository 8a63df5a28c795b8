// The images this build embeds under the forms' resource prefix are the files of its language:
// every image drawn per language is byte for byte the file of APP_LANGUAGE (and none of another
// language's drawings), every shared image the shared file.
#include "buildsettings.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

const QString prefix = QStringLiteral(":/Corvane/pl/CorvaneData/pl/");
const QString imagesDir = QStringLiteral(SOURCE_DIR "/downloader/resources/images/");
const QStringList codes = {QStringLiteral("pl"), QStringLiteral("en"), QStringLiteral("cz"),
                           QStringLiteral("ru")};

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class EditionImagesTest : public QObject
{
    Q_OBJECT

private slots:
    void embeddedImageIsTheFileOfTheLanguage_data();
    void embeddedImageIsTheFileOfTheLanguage();
    void nothingElseEmbedded();
};

void EditionImagesTest::embeddedImageIsTheFileOfTheLanguage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("source");
    const QString language = QStringLiteral(APP_LANGUAGE);
    const QStringList words = QDir(imagesDir + language).entryList(QDir::Files);
    QVERIFY(words.contains(QStringLiteral("button-login.png")));
    for (const QString &name : words)
        QTest::newRow(qPrintable(language + QLatin1Char('/') + name)) << name << language;
    for (const QString &name : QDir(imagesDir + QStringLiteral("shared")).entryList(QDir::Files))
        QTest::newRow(qPrintable(QStringLiteral("shared/") + name)) << name << QStringLiteral("shared");
}

void EditionImagesTest::embeddedImageIsTheFileOfTheLanguage()
{
    QFETCH(QString, name);
    QFETCH(QString, source);
    const QByteArray embedded = contents(prefix + name);
    QVERIFY2(!embedded.isEmpty(), qPrintable(prefix + name + QStringLiteral(" is not embedded")));
    QCOMPARE(embedded, contents(imagesDir + source + QLatin1Char('/') + name));
    if (source == QLatin1String("shared"))
        return;
    for (const QString &other : codes) {
        const QByteArray theirs = contents(imagesDir + other + QLatin1Char('/') + name);
        // Editions whose drawings are alike (the same brand) may share a file's bytes.
        if (other != source && theirs != contents(imagesDir + source + QLatin1Char('/') + name))
            QVERIFY2(embedded != theirs, qPrintable(other));
    }
}

void EditionImagesTest::nothingElseEmbedded()
{
    const QString language = QStringLiteral(APP_LANGUAGE);
    for (const QString &name : QDir(prefix).entryList(QDir::Files)) {
        QVERIFY2(QFile::exists(imagesDir + language + QLatin1Char('/') + name)
                     || QFile::exists(imagesDir + QStringLiteral("shared/") + name),
                 qPrintable(name));
    }
}

QTEST_GUILESS_MAIN(EditionImagesTest)
#include "tst_editionimages.moc"

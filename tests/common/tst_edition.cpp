/*
 * Compares what editionFor returns for each language code with a table of expected values, then
 * checks that the current edition is the one the build settings name. The hosts and the build's
 * language come from macros, so the same test fits builds with other settings.
 */
#include "edition.h"
#include "buildsettings.h"

#include <QtTest>

class TestEdition : public QObject
{
    Q_OBJECT
private slots:
    void table_data();
    void table();
    void currentEditionIsTheBuilds();
};

void TestEdition::table_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("settingsName");
    QTest::addColumn<QString>("updateHost");
    QTest::addColumn<QString>("updatePage");
    QTest::addColumn<QString>("clientBase");

    QTest::newRow("pl") << "pl" << true << "DownloaderVC2010" << SHOP_HOST_PL << "pages/updateVYXD" << "VyxDownloader";
    QTest::newRow("en") << "en" << true << "DownloaderVC2010_en" << SHOP_HOST_EN << "pages/updateLD" << "Downloader";
    QTest::newRow("cz") << "cz" << true << "DownloaderVC2010_cz" << SHOP_HOST_CZ << "pages/updateLD" << "Downloader";
    QTest::newRow("ru") << "ru" << true << "DownloaderVC2010_ru" << SHOP_HOST_RU << "pages/updateLD" << "Downloader";
    // An unknown code still gets a settings name, the same as "pl", but no host, page or client
    // file. Codes are matched by exact case, so "PL" lands here too.
    QTest::newRow("unknown") << "de" << false << "DownloaderVC2010" << "" << "" << "";
    QTest::newRow("upper case is unknown") << "PL" << false << "DownloaderVC2010" << "" << "" << "";
    QTest::newRow("empty") << "" << false << "DownloaderVC2010" << "" << "" << "";
}

void TestEdition::table()
{
    QFETCH(QString, code);
    QFETCH(bool, known);
    QFETCH(QString, settingsName);
    QFETCH(QString, updateHost);
    QFETCH(QString, updatePage);
    QFETCH(QString, clientBase);

    const Edition e = editionFor(code);
    QCOMPARE(e.known, known);
    QCOMPARE(e.settingsApplicationName, settingsName);
    QCOMPARE(e.updateHost, updateHost);
    QCOMPARE(e.updatePage, updatePage);
    QString client = clientBase;
#ifdef Q_OS_WIN
    // Keeps the empty name of an unknown edition from turning into ".exe".
    if (!client.isEmpty())
        client += QStringLiteral(".exe");
#endif
    QCOMPARE(e.clientFileName, client);
    if (known) {
        // The page is stored without a leading slash, so the URL needs one between host and page.
        QCOMPARE(e.updatePageUrl(), QStringLiteral("https://") + updateHost + "/" + updatePage);
    } else {
        QVERIFY(e.updatePageUrl().isEmpty());
    }
    // The client's shop host is the same for every code.
    QCOMPARE(e.shopHost, QStringLiteral(SHOP_HOST));
}

void TestEdition::currentEditionIsTheBuilds()
{
    QCOMPARE(currentEdition().languageCode, QStringLiteral(APP_LANGUAGE));
    QCOMPARE(appLanguage(), QStringLiteral(APP_LANGUAGE));
}

// No application object is created, so the edition functions must work without one.
QTEST_APPLESS_MAIN(TestEdition)
#include "tst_edition.moc"

/*
 * Checks which image and link addresses are taken from the HTML of a banner page. Each row gives a
 * page and the two paths expected from BannerPage::read. The expected values are those of a plain
 * text search, made separately for image and link, so the two may come in either order. A path
 * that is missing or has no closing quote comes back empty.
 */
#include "shop/bannerpage.h"

#include <QtTest>

class TestBannerPage : public QObject
{
    Q_OBJECT
private slots:
    void read_data();
    void read();
};

void TestBannerPage::read_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("imagePath");
    QTest::addColumn<QString>("linkPath");

    QTest::newRow("anchor around image")
        << "<div><a href=\"/promo/lato-2024?id=5\"><img src=\"/img/banner.png\" width=\"718\" />"
           "</a></div>"
        << "/img/banner.png" << "/promo/lato-2024?id=5";
    QTest::newRow("image before link")
        << "<img src=\"/b.jpg\"><a href=\"/x\">x</a>" << "/b.jpg" << "/x";
    QTest::newRow("one-character image path")
        << "<a href=\"/p\"><img src=\"b\" alt=\"promo\"></a>" << "b" << "/p";
    QTest::newRow("one-character link path")
        << "<a href=\"p\"><img src=\"/b.png\"></a>" << "/b.png" << "p";
    QTest::newRow("empty image path") << "<a href=\"/p\"><img src=\"\" alt=\"x\"></a>" << ""
                                      << "/p";
    QTest::newRow("empty link path") << "<a href=\"\"><img src=\"/b.png\"></a>" << "/b.png" << "";
    // The script's src must not be taken for an image: only an img tag counts.
    QTest::newRow("page without image")
        << "<a href=\"/promo\">Promocja</a><script src=\"/s.js\"></script>" << "" << "/promo";
    QTest::newRow("image without src") << "<img data=\"x\"><a href=\"/p\">" << "" << "/p";
    QTest::newRow("no markers at all") << "Brak promocji" << "" << "";
    QTest::newRow("empty page") << "" << "" << "";
    // The image path runs to the next quote, which here is the one that opens the href value, so
    // it takes in the start of the next tag. The link has no quote after /p and is therefore
    // empty.
    QTest::newRow("no closing quotes") << "<img src=\"/b.png><a href=\"/p" << "/b.png><a href="
                                       << "";
    QTest::newRow("marker at the very end") << "<img src=\"" << "" << "";
    QTest::newRow("markers are case-sensitive")
        << "<IMG SRC=\"/b.png\"><A HREF=\"/p\">" << "" << "";
    QTest::newRow("first occurrence wins")
        << "<img src=\"/one.png\"><img src=\"/two.png\"><a href=\"/a\"><a href=\"/b\">"
        << "/one.png" << "/a";
    QTest::newRow("non-ASCII path") << "<img src=\"/obrazki/żółw.png\"><a href=\"/gry/łódź\">"
                                    << "/obrazki/żółw.png" << "/gry/łódź";
}

void TestBannerPage::read()
{
    QFETCH(QString, page);
    const BannerPage banner = BannerPage::read(page);
    QTEST(banner.imagePath, "imagePath");
    QTEST(banner.linkPath, "linkPath");
    // hasImage() follows the image path alone: a page with a link but an empty src has no image.
    QCOMPARE(banner.hasImage(), !banner.imagePath.isEmpty());
}

QTEST_GUILESS_MAIN(TestBannerPage)
#include "tst_bannerpage.moc"

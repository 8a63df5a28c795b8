#include "bannerpage.h"

namespace {

// The text between the end of the first marker and the next double quote.
QString quotedAfter(const QString &page, QLatin1String marker)
{
    const qsizetype d = page.indexOf(marker);
    if (d < 0)
        return QString();
    const qsizetype start = d + marker.size();
    // Searched from the path's first character: a one-character path or an empty one
    // ends at the right quote.
    const qsizetype e = page.indexOf(QLatin1Char('"'), start);
    if (e < 0)
        return QString();
    return page.mid(start, e - start);
}

} // namespace

BannerPage BannerPage::read(const QString &page)
{
    BannerPage banner;
    if (page.contains(QLatin1String("<img")))
        banner.imagePath = quotedAfter(page, QLatin1String("src=\""));
    banner.linkPath = quotedAfter(page, QLatin1String("href=\""));
    return banner;
}

#include "shopaddress.h"

namespace ShopAddress {

QString shopBaseUrl(const Edition &edition)
{
    if (!edition.known)
        return QString();
    return QStringLiteral("http://") + edition.shopHost;
}

QString shopSiteUrl(const Edition &edition)
{
    if (!edition.known)
        return QString();
    return shopBaseUrl(edition) + QLatin1Char('/');
}

QString loginUrl(const Edition &edition)
{
    if (!edition.known)
        return QString();
    return QStringLiteral("https://") + edition.shopHost + QStringLiteral("/lumo/Login.aspx");
}

QString bannerPageUrl(const Edition &edition)
{
    if (!edition.known)
        return QString();
    return shopBaseUrl(edition) + QStringLiteral("/lumo/Banner.aspx");
}

} // namespace ShopAddress

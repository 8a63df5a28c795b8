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

QUrl shopPageUrl(const QString &path, const Edition &edition)
{
    const QString base = shopBaseUrl(edition);
    if (base.isEmpty())
        return QUrl();
    QUrl url(base);
    QString rest = path;
    // The fragment is cut off before the query, since a "?" after "#" belongs to the fragment:
    // "a?b=1#c?d" gives path "/a", query "b=1" and fragment "c?d".
    if (const qsizetype hash = rest.indexOf(QLatin1Char('#')); hash >= 0) {
        url.setFragment(rest.mid(hash + 1));
        rest.truncate(hash);
    }
    if (const qsizetype question = rest.indexOf(QLatin1Char('?')); question >= 0) {
        url.setQuery(rest.mid(question + 1));
        rest.truncate(question);
    }
    if (!rest.startsWith(QLatin1Char('/')))
        rest.prepend(QLatin1Char('/'));
    url.setPath(rest, QUrl::TolerantMode);
    return url;
}

bool isWebPage(const QUrl &address)
{
    const QString scheme = address.scheme();
    return address.isValid() && !address.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace ShopAddress

/*
 * Turns a language code into the names, hosts and page of one edition. editionFor fills in the
 * shared values and takes the rest from the matching table row, and updatePageUrl joins that row's
 * host and page. currentEdition does the lookup for the build's own APP_LANGUAGE.
 */
#include "edition.h"

#include "buildsettings.h"

namespace {

QString clientProgramName(const char *baseName)
{
#ifdef Q_OS_WIN
    return QString::fromLatin1(baseName) + QStringLiteral(".exe");
#else
    return QString::fromLatin1(baseName);
#endif
}

} // namespace

QString Edition::updatePageUrl() const
{
    if (!known)
        return QString();
    return QStringLiteral("https://") + updateHost + QLatin1Char('/') + updatePage;
}

Edition editionFor(const QString &languageCode)
{
    struct Row {
        const char *code;
        const char *settingsSuffix;
        const char *updateHost;
        const char *updatePage;
        const char *clientBaseName;
    };
    static const Row rows[] = {
        {"en", "_en", SHOP_HOST_EN, "pages/updateLD", "Downloader"},
        {"pl", "", SHOP_HOST_PL, "pages/updateVYXD", "VyxDownloader"},
        {"cz", "_cz", SHOP_HOST_CZ, "pages/updateLD", "Downloader"},
        {"ru", "_ru", SHOP_HOST_RU, "pages/updateLD", "Downloader"},
    };

    Edition edition;
    edition.languageCode = languageCode;
    edition.settingsApplicationName = QStringLiteral("DownloaderVC2010");
    edition.shopHost = QStringLiteral(SHOP_HOST);
    for (const Row &row : rows) {
        // The match is exact and case-sensitive. Without one, known stays false and the update
        // fields stay empty, while the shared values remain set; "ru" gives "DownloaderVC2010_ru".
        if (languageCode != QLatin1String(row.code))
            continue;
        edition.known = true;
        edition.settingsApplicationName += QLatin1String(row.settingsSuffix);
        edition.updateHost = QString::fromUtf8(row.updateHost);
        edition.updatePage = QString::fromLatin1(row.updatePage);
        edition.clientFileName = clientProgramName(row.clientBaseName);
        break;
    }
    return edition;
}

const Edition &currentEdition()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const Edition edition = editionFor(QStringLiteral(APP_LANGUAGE));
    return edition;
}

QString appLanguage()
{
    return QStringLiteral(APP_LANGUAGE);
}

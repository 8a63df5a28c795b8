#pragma once

#include <QString>

// One row of the edition table, keyed by the build's two-letter language code.
// "pl" is the Vyx edition; "en", "cz" and "ru" make the Lumo edition.
struct Edition {
    QString languageCode;
    bool known = false;               // one of "en", "pl", "cz", "ru"
    QString settingsApplicationName;  // "DownloaderVC2010" plus the code's suffix
    QString shopHost;                 // the client's shop host (the same for every known code)
    QString updateHost;               // the launcher's host of this edition; empty when unknown
    QString updatePage;               // "pages/updateVYXD" or "pages/updateLD"; empty when unknown
    QString clientFileName;           // the client's program file; empty when unknown

    // "https://" + updateHost + "/" + updatePage; empty for an unknown code. The launcher
    // trusts the digest on this page to check the program it starts, so the page is
    // only ever fetched over verified TLS.
    QString updatePageUrl() const;
};

Edition editionFor(const QString &languageCode);

// The edition of this build (APP_LANGUAGE).
const Edition &currentEdition();
QString appLanguage();

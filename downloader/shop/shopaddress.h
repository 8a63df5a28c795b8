#pragma once

#include "edition.h"

#include <QString>
#include <QUrl>

// Addresses of the shop, from the edition of the build. An edition whose language code is
// not one the shop serves has no shop addresses: every function gives the empty text then.
namespace ShopAddress {

// "http://" + shop host
QString shopBaseUrl(const Edition &edition = currentEdition());
// shopBaseUrl + "/": the shop's start page, opened in the browser
QString shopSiteUrl(const Edition &edition = currentEdition());
// "https://" + shop host + "/lumo/Login.aspx": sign-in and catalogue
QString loginUrl(const Edition &edition = currentEdition());
// shopBaseUrl + "/lumo/Banner.aspx"
QString bannerPageUrl(const Edition &edition = currentEdition());

// shopBaseUrl + a path taken from one of the shop's pages (the banner's link and image), built
// as an address that stays on the shop's host whatever the path holds: "@", "//", backslashes
// or a whole other address all end up in the address's path, never in its host. Whatever
// precedes "?" is the path, "/" put before it when missing; the rest is the query and the
// fragment.
QUrl shopPageUrl(const QString &path, const Edition &edition = currentEdition());

// Whether an address may be handed to the user's browser: http or https with a host. Addresses
// from the shop's replies go through this; file: addresses, UNC paths, custom protocol handlers
// and relative paths never reach the desktop.
bool isWebPage(const QUrl &address);

} // namespace ShopAddress

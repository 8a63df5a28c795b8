#pragma once

#include "edition.h"

#include <QString>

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

} // namespace ShopAddress

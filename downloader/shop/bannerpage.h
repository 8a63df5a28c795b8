#pragma once

#include <QString>

// What the client takes from the shop's banner page: plain text search, each marker at its
// first occurrence, case-sensitive. "<img" says there is an image at all; the image path
// follows src=" and the link path follows href=", each up to the next double quote. Both paths
// are relative to the shop's base address. A marker or closing quote that is missing gives an
// empty path.
struct BannerPage {
    QString imagePath;
    QString linkPath;

    bool hasImage() const { return !imagePath.isEmpty(); }

    static BannerPage read(const QString &page);
};

#pragma once

// A large account for the benchmarks that sign in: n games ("Gra losowa 00000"…) that the demo
// shop lists in random order, so that the client has to sort them itself.

#include "demoshop.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>

namespace BenchShop {

inline void writeGamesInRandomOrder(DemoShop &shop, int games)
{
    QJsonArray catalogue;
    QStringList ids;
    for (int i = 0; i < games; ++i) {
        const QString id = QStringLiteral("g%1").arg(i, 5, 10, QLatin1Char('0'));
        ids << id;
        catalogue.append(QJsonObject{
            {QStringLiteral("id"), id},
            {QStringLiteral("name"), QStringLiteral("Gra losowa %1").arg(i, 5, 10, QLatin1Char('0'))},
            {QStringLiteral("image"), QStringLiteral("/images/covers/bulk.png")},
            {QStringLiteral("url"), QStringLiteral("/games/%1").arg(70000 + i)},
            {QStringLiteral("torrent"), QStringLiteral("/torrents/losowa/%1.torrent").arg(id)},
            {QStringLiteral("install_path"), QStringLiteral("Gra\\setup.exe")},
            {QStringLiteral("game_exe"), QStringLiteral("bin\\gra.exe")},
            {QStringLiteral("reg_path"), QStringLiteral("HKEY_CURRENT_USER\\Software\\Gra %1").arg(id)}});
    }
    std::shuffle(ids.begin(), ids.end(), *QRandomGenerator::global());
    shop.writeCatalogue(catalogue);
    shop.writeAccounts({DemoShop::account(DemoShop::email, DemoShop::password, 1001, ids,
                                          DemoShop::demoLimits())});
}

} // namespace BenchShop

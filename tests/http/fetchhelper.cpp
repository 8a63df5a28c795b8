// Fetches a torrent's files from its web seeds with DownloadManager, in a process of its own,
// so that a test can kill it in the middle of a transfer.
//   http_fetch_helper TORRENT FOLDER
#include "http/downloadmanager.h"
#include "http/torrentmetadata.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    TorrentMetadata metadata;
    if (!metadata.parse(file.readAll()))
        return 2;
    DownloadManager manager;
    QObject::connect(&manager, &DownloadManager::downloadListClearedSignal, &app,
                     [&](int done, int total) { app.exit(done == total ? 0 : 1); });
    manager.setDownloadLocation(QString::fromLocal8Bit(argv[2]));
    manager.setDownloadDirectory(metadata.name());
    manager.setSeeds(metadata.seedUrls());
    manager.addFiles(metadata.fileList());
    return app.exec();
}

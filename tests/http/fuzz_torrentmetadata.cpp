// libFuzzer target: the torrent reader on arbitrary bytes. The content is handed over
// without a copy, so AddressSanitizer sees any read past it.
#include "http/torrentmetadata.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const auto installed = qInstallMessageHandler(quiet);
    Q_UNUSED(installed);
    const QByteArray content =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    TorrentMetadata metadata;
    metadata.parse(content);
    const auto files = metadata.fileList();
    const auto seeds = metadata.seedUrls();
    Q_UNUSED(files);
    Q_UNUSED(seeds);
    return 0;
}

/*
 * Reads the files of a torrent end to end as one stream of bytes, hashes it piece by piece with
 * SHA-1 and names the files that touch a piece whose hash differs. PieceChecker runs that loop on
 * a worker thread. Its lambda reports back by queued calls, so signals go out on the object's own
 * thread. A cancel flag ends the loop early, and a generation number discards a result that was
 * queued before the cancel.
 */
#include "piececheck.h"

#include <QFile>
#include <QPointer>
#include <QThread>

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace {

// SHA-1 through OpenSSL: several times faster than a portable implementation on machines
// with SHA extensions, which is what keeps the check near the disk's speed.
class Sha1 {
public:
    Sha1() : ctx(EVP_MD_CTX_new()) { reset(); }
    ~Sha1() { EVP_MD_CTX_free(ctx); }
    Sha1(const Sha1 &) = delete;
    Sha1 &operator=(const Sha1 &) = delete;
    void reset() { EVP_DigestInit_ex(ctx, EVP_sha1(), nullptr); }
    void add(const char *data, qint64 size) { EVP_DigestUpdate(ctx, data, size_t(size)); }
    // Finishing a digest also resets the context, so the next piece can be added at once.
    QByteArray result()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(ctx, digest, &length);
        reset();
        return QByteArray(reinterpret_cast<const char *>(digest), int(length));
    }

private:
    EVP_MD_CTX *ctx;
};

constexpr qint64 readChunk = 4 * 1024 * 1024;

} // namespace

PieceCheck::Result PieceCheck::run(const QList<File> &files, qint64 pieceLength,
                                   const QList<QByteArray> &pieceHashes, const Progress &progress)
{
    Result result;
    qint64 total = 0;
    for (const File &file : files)
        total += qMax<qint64>(0, file.size);
    // Rounded up, as the last piece may be short: 10 bytes in pieces of 4 give 13 / 4 = 3 pieces.
    const qint64 pieces = pieceLength > 0 ? (total + pieceLength - 1) / pieceLength : 0;
    // A torrent whose hashes do not fit its files cannot be checked: nothing passes.
    if (pieceLength <= 0 || pieces != pieceHashes.size()) {
        for (int i = 0; i < files.size(); ++i)
            result.badFiles.append(i);
        result.badPieces = int(qMax<qint64>(pieces, 1));
        return result;
    }

    Sha1 sha;
    QList<bool> fileBad(files.size(), false);
    qint64 piece = 0;          // the piece being hashed
    qint64 inPiece = 0;        // its bytes hashed so far
    bool pieceBroken = false;  // part of it could not be read
    int firstFileOfPiece = 0;
    qint64 done = 0;
    QByteArray buffer(int(qMin(readChunk, qMax<qint64>(pieceLength, 65536))), Qt::Uninitialized);
    QByteArray zeros; // what a padding entry reads as

    // A hash cannot tell which file of its piece is wrong, so all of them are marked. With pieces
    // of 4 bytes and files of 3 and 6, piece 0 holds the first file and one byte of the second; a
    // mismatch there marks both.
    auto endPiece = [&](int lastFile) {
        const bool good = !pieceBroken && sha.result() == pieceHashes.at(int(piece));
        // A broken piece skips result() and its reset; bytes already added would otherwise spoil
        // the next piece's hash.
        if (pieceBroken)
            sha.reset();
        if (!good) {
            ++result.badPieces;
            for (int f = firstFileOfPiece; f <= lastFile; ++f)
                fileBad[f] = true;
        }
        ++piece;
        inPiece = 0;
        pieceBroken = false;
    };

    for (int i = 0; i < files.size(); ++i) {
        const File &file = files.at(i);
        const qint64 size = qMax<qint64>(0, file.size);
        if (inPiece == 0)
            firstFileOfPiece = i;
        QFile in(file.localPath);
        // A file shorter than the torrent says counts as unreadable as a whole.
        const bool readable = !file.zeros && !file.localPath.isEmpty()
            && in.open(QIODevice::ReadOnly) && in.size() >= size;
        if (file.zeros && zeros.isEmpty())
            zeros = QByteArray(buffer.size(), '\0');
        qint64 left = size;
        while (left > 0) {
            // Never reads across a piece boundary, so inPiece meets pieceLength exactly.
            const qint64 want = std::min<qint64>({left, pieceLength - inPiece, qint64(buffer.size())});
            const qint64 got = want;
            if (file.zeros) {
                sha.add(zeros.constData(), want);
            } else if (!readable || in.read(buffer.data(), want) != want) {
                // The position still advances by the bytes that could not be read, which keeps
                // later files lined up with their pieces.
                pieceBroken = true;
            } else {
                sha.add(buffer.constData(), want);
            }
            left -= got;
            inPiece += got;
            done += got;
            if (inPiece == pieceLength) {
                endPiece(i);
                firstFileOfPiece = left > 0 ? i : i + 1;
            }
            if (progress && !progress(done, total)) {
                result.cancelled = true;
                return result;
            }
        }
    }
    if (inPiece > 0)
        endPiece(int(files.size()) - 1);

    // Padding is left out, having no file to fetch again; result.ok can thus be false with
    // badFiles empty.
    for (int i = 0; i < fileBad.size(); ++i) {
        if (fileBad.at(i) && !files.at(i).zeros)
            result.badFiles.append(i);
    }
    result.ok = result.badPieces == 0;
    return result;
}

PieceChecker::PieceChecker(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<PieceCheck::Result>("PieceCheck::Result");
}

// The worker uses this object, so it has to end before the members go.
PieceChecker::~PieceChecker()
{
    cancel();
}

void PieceChecker::start(const QList<PieceCheck::File> &files, qint64 pieceLength,
                         const QList<QByteArray> &pieceHashes)
{
    cancel();
    // Cleared only after cancel(), which may have just set it.
    m_cancel = false;
    m_lastPercent = -1;
    const int generation = ++m_generation;
    QPointer<PieceChecker> self(this);
    m_thread = QThread::create([this, self, generation, files, pieceLength, pieceHashes] {
        const PieceCheck::Result result = PieceCheck::run(
            files, pieceLength, pieceHashes, [this](qint64 done, qint64 total) {
                const int percent = total > 0 ? int(done * 100 / total) : 100;
                // Posts only when the whole percentage changes, not for each chunk read.
                if (percent != m_lastPercent.exchange(percent))
                    QMetaObject::invokeMethod(this, [this, percent] { emit progress(percent); },
                                              Qt::QueuedConnection);
                return !m_cancel.load();
            });
        if (result.cancelled)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, generation, result] {
                if (generation != m_generation)
                    return;
                // The thread is released before finished goes out, so a slot may call start()
                // again.
                if (m_thread) {
                    m_thread->wait();
                    m_thread->deleteLater();
                    m_thread = nullptr;
                }
                emit finished(result);
            },
            Qt::QueuedConnection);
    });
    m_thread->start();
}

// Blocks until the worker sees the flag, at the latest after the chunk in hand.
void PieceChecker::cancel()
{
    if (!m_thread)
        return;
    m_cancel = true;
    ++m_generation;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

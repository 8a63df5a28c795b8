#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

class QThread;

// Checks a game's files against its torrent's SHA-1 piece hashes. The files are read back
// to back in the torrent's order; a piece may span several files. A missing or short file
// fails every piece it touches.
class PieceCheck {
public:
    struct File {
        QString localPath; // empty: not usable, every piece it touches fails
        qint64 size = 0;
        // A padding entry: counted as zeros, never read, never reported as bad.
        bool zeros = false;
    };
    struct Result {
        bool ok = false;           // every piece matched
        QList<int> badFiles;       // indices of the files (not zeros) that touch a failed piece
        int badPieces = 0;
        bool cancelled = false;
    };

    // progress(bytesDone, bytesTotal) is called now and then; returning false cancels.
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    static Result run(const QList<File> &files, qint64 pieceLength,
                      const QList<QByteArray> &pieceHashes, const Progress &progress = {});
};

// Runs a PieceCheck on a thread of its own and reports on the thread that started it.
class PieceChecker : public QObject {
    Q_OBJECT

public:
    explicit PieceChecker(QObject *parent = nullptr);
    ~PieceChecker() override;

    void start(const QList<PieceCheck::File> &files, qint64 pieceLength,
               const QList<QByteArray> &pieceHashes);
    // Ends a running check; its result is dropped.
    void cancel();
    bool isRunning() const { return m_thread != nullptr; }

signals:
    void progress(int percent);
    void finished(PieceCheck::Result result);

private:
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_lastPercent{-1};
    int m_generation = 0;
};

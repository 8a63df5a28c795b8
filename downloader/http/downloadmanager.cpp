#include "downloadmanager.h"

#include "torrentmetadata.h"

#include "buildsettings.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTime>

#include <cerrno>

namespace {

// "bytes START-END/TOTAL" (TOTAL may be "*").
struct ContentRange {
    bool valid = false;
    qint64 start = 0;
    qint64 end = 0;
    qint64 total = -1;
};

ContentRange parseContentRange(const QByteArray &header)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(header));
    ContentRange range;
    if (!m.hasMatch())
        return range;
    bool ok1 = false, ok2 = false;
    range.start = m.captured(1).toLongLong(&ok1);
    range.end = m.captured(2).toLongLong(&ok2);
    range.valid = ok1 && ok2 && range.end >= range.start;
    if (m.captured(3) != QLatin1String("*")) {
        bool ok3 = false;
        range.total = m.captured(3).toLongLong(&ok3);
        range.valid = range.valid && ok3;
    }
    return range;
}

// A component that cannot name a file inside its folder on any platform this runs on.
bool isUnsafeComponent(const QString &component)
{
    return component.isEmpty() || component == QLatin1String(".")
        || component == QLatin1String("..") || component.contains(QLatin1Char('\\'))
        || component.contains(QLatin1Char(':')) || component.contains(QChar(0));
}

// Execute permission wherever there is read permission (as a umask would leave it).
void makeExecutable(QFile &file)
{
    QFileDevice::Permissions permissions = file.permissions();
    if (permissions & QFileDevice::ReadOwner)
        permissions |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (permissions & QFileDevice::ReadGroup)
        permissions |= QFileDevice::ExeGroup;
    if (permissions & QFileDevice::ReadOther)
        permissions |= QFileDevice::ExeOther;
    file.setPermissions(permissions);
}

} // namespace

DownloadManager::DownloadManager(QObject *parent)
    : QObject(parent),
      m_network(new QNetworkAccessManager(this)),
      m_excludedSeedHost(QStringLiteral(EXCLUDED_SEED_HOST)),
      m_random(quint32(QTime::currentTime().msec()))
{
}

DownloadManager::~DownloadManager()
{
    if (m_currentReply) {
        m_answer = Answer::Stopped;
        m_currentReply->disconnect(this);
        m_currentReply->abort();
    }
}

void DownloadManager::setDownloadLocation(const QString &folder)
{
    m_downloadLocation = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

void DownloadManager::setDownloadDirectory(const QString &name)
{
    m_downloadDirectory = name;
    m_downloadDirectory.remove(QLatin1Char('/'));
    m_downloadDirectory.remove(QLatin1Char('\\'));
}

RequestLimits DownloadManager::defaultRequestLimits()
{
    RequestLimits limits;
    // A game's file is gigabytes: its length is checked against the torrent here, not bounded.
    limits.maxBytes = -1;
    return limits;
}

void DownloadManager::setSeedRest(qint64 firstMs, qint64 longestMs)
{
    m_firstRestMs = qMax<qint64>(0, firstMs);
    m_longestRestMs = qMax(m_firstRestMs, longestMs);
}

bool DownloadManager::isSeedResting(const QString &seedUrl) const
{
    const qsizetype index = m_seedList.indexOf(seedUrl);
    return index >= 0 && m_seedRest.at(index).failures > 0
        && !m_seedRest.at(index).until.hasExpired();
}

void DownloadManager::noteSeedOutcome(bool failed)
{
    if (m_currentSeedIndex < 0 || m_currentSeedIndex >= m_seedRest.size())
        return;
    SeedRest &rest = m_seedRest[m_currentSeedIndex];
    if (!failed) {
        rest = SeedRest();
        return;
    }
    ++rest.failures;
    qint64 ms = m_firstRestMs;
    for (int i = 1; i < rest.failures && ms < m_longestRestMs; ++i)
        ms *= 2;
    rest.until = QDeadlineTimer(qMin(ms, m_longestRestMs));
}

void DownloadManager::setSeeds(const QStringList &urls)
{
    m_rejectedSeeds.clear();
    m_seedList.clear();
    for (const QString &url : urls) {
        if (!m_excludedSeedHost.isEmpty() && url.contains(m_excludedSeedHost, Qt::CaseInsensitive))
            continue;
        m_seedList.append(url);
    }
    m_seedTried = QVector<bool>(m_seedList.size(), false);
    m_seedRest = QVector<SeedRest>(m_seedList.size());
    m_seedRequestedCount = 0;
}

QString DownloadManager::localPath(const QString &location, const QString &directory,
                                   const QString &relativePath)
{
    if (location.isEmpty())
        return QString();
    if (!directory.isEmpty() && isUnsafeComponent(directory))
        return QString();
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (isUnsafeComponent(part))
            return QString();
    }
    QString path = location;
    if (!directory.isEmpty())
        path += QLatin1Char('/') + directory;
    path += QLatin1Char('/') + relativePath;
    // Belt and braces: whatever the components, the result lies inside the location.
    const QString base = QDir::cleanPath(location) + QLatin1Char('/');
    if (!QDir::cleanPath(path).startsWith(base))
        return QString();
    return path;
}

QString DownloadManager::localPath(const QString &relativePath) const
{
    return localPath(m_downloadLocation, m_downloadDirectory, relativePath);
}

void DownloadManager::rejectSeedForFile(const QString &relativePath, const QString &seedUrl)
{
    if (!seedUrl.isEmpty())
        m_rejectedSeeds[relativePath].insert(seedUrl);
}

bool DownloadManager::hasSeedLeftFor(const QString &relativePath) const
{
    const QSet<QString> rejected = m_rejectedSeeds.value(relativePath);
    for (const QString &seed : m_seedList) {
        if (!rejected.contains(seed))
            return true;
    }
    return false;
}

void DownloadManager::counterReset()
{
    emit downloadListClearedSignal(m_downloadedCount, m_totalCount);
    m_downloadedCount = 0;
    m_totalCount = 0;
    m_bytesTotalGlobal = 0;
    m_completedBytes = 0;
}

void DownloadManager::resetSeeds()
{
    m_seedTried.fill(false);
    m_seedRequestedCount = 0;
}

void DownloadManager::addFiles(const QList<DownloadFile> &files)
{
    m_answer = Answer::None;
    if (m_seedList.isEmpty() || m_downloadLocation.isEmpty()) {
        counterReset();
        return;
    }
    const bool wasEmpty = m_downloadQueue.isEmpty();
    for (const DownloadFile &file : files) {
        m_downloadQueue.append(file);
        m_bytesTotalGlobal += file.size;
        ++m_totalCount;
    }
    if (wasEmpty) {
        resetSeeds();
        startNextDownload();
    }
}

QUrl DownloadManager::chooseSeedUrl(const QString &relativePath)
{
    if (m_seedRequestedCount == 0) {
        // Seeds that served this file damaged count as tried for it from the start.
        const QSet<QString> rejected = m_rejectedSeeds.value(relativePath);
        for (int i = 0; i < m_seedList.size(); ++i) {
            if (rejected.contains(m_seedList.at(i)) && !m_seedTried[i]) {
                m_seedTried[i] = true;
                ++m_seedRequestedCount;
            }
        }
    }
    if (m_seedRequestedCount >= m_seedList.size())
        return QUrl();
    // Drawn among the untried seeds that do not rest; when every one left rests, the one whose
    // rest ends first is asked: after all others, but still asked.
    QList<int> ready;
    int soonest = -1;
    for (int i = 0; i < m_seedList.size(); ++i) {
        if (m_seedTried[i])
            continue;
        const SeedRest &rest = m_seedRest.at(i);
        if (rest.failures == 0 || rest.until.hasExpired())
            ready << i;
        else if (soonest < 0 || rest.until < m_seedRest.at(soonest).until)
            soonest = i;
    }
    const int index =
        ready.isEmpty() ? soonest : ready.at(int(m_random.bounded(quint32(ready.size()))));
    m_currentSeedIndex = index;
    m_seedTried[index] = true;
    ++m_seedRequestedCount;
    return TorrentMetadata::fileUrl(m_seedList.at(index), m_downloadDirectory, relativePath);
}

void DownloadManager::startNextDownload()
{
    // A loop rather than recursion: a long run of complete or unusable files must not
    // grow the stack.
    for (;;) {
        if (m_answer == Answer::Stopped)
            return;
        if (m_downloadQueue.isEmpty()) {
            counterReset();
            return;
        }
        const DownloadFile next = m_downloadQueue.takeFirst();
        const bool newFile = m_seedRequestedCount == 0;
        if (newFile)
            m_currentFile = next;

        const QString path = localPath(m_currentFile.path);
        const int triedBefore = m_seedRequestedCount;
        const QUrl url = chooseSeedUrl(m_currentFile.path);
        if (url.isEmpty()) {
            // Every seed was rejected for this file before any request: report it as a
            // failure with no seed left; a file that ran out of seeds by failing was
            // reported by its last request already.
            if (triedBefore == 0 && !m_seedList.isEmpty()) {
                emit downloadFinishedSignal(QUrl(), unexpectedAnswerError, m_downloadedCount,
                                            m_totalCount, m_seedRequestedCount,
                                            int(m_seedList.size()));
            }
            resetSeeds();
            continue;
        }

        if (path.isEmpty() || m_currentFile.size < 0) {
            qDebug().noquote() << "HTTP: not a file inside the game's folder:" << m_currentFile.path;
            m_lastDiskTrouble = DiskTrouble::NameRefused;
            emit diskOpenFileErrorSignal(QFileInfo(path.isEmpty() ? m_currentFile.path : path));
            resetSeeds();
            continue;
        }

        m_outputFile.setFileName(path);
        const QFileInfo info(path);
        QDir().mkpath(info.absolutePath());
        // Unbuffered: a failed write (a full disk) shows at the write that failed.
        if (!m_outputFile.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
            qDebug().noquote() << "HTTP: cannot open" << path << m_outputFile.errorString();
            m_lastDiskTrouble = DiskTrouble::CannotOpen;
            emit diskOpenFileErrorSignal(QFileInfo(path));
            resetSeeds();
            continue;
        }
        if (m_outputFile.size() > m_currentFile.size)
            m_outputFile.resize(m_currentFile.size);
        if (m_currentFile.executable)
            makeExecutable(m_outputFile);

        if (m_outputFile.size() == m_currentFile.size) {
            m_downloadTime.start();
            emit downloadStartedSignal(url);
            ++m_downloadedCount;
            m_outputFile.close();
            emit downloadFinishedSignal(url, QNetworkReply::NoError, m_downloadedCount,
                                        m_totalCount, m_seedRequestedCount,
                                        int(m_seedList.size()));
            resetSeeds();
            m_completedBytes += m_currentFile.size;
            continue;
        }

        m_currentFile.offset = qMax<qint64>(0, m_outputFile.size() - resumeOverlap);
        m_outputFile.seek(m_currentFile.offset);
        m_writePosition = m_currentFile.offset;
        m_answer = Answer::Awaited;
        m_refusal = QNetworkReply::NoError;

        QNetworkRequest request(url);
        RequestRules::apply(request, m_limits);
        const QByteArray range = "bytes=" + QByteArray::number(m_currentFile.offset) + '-';
        request.setRawHeader("Range", range);
        qDebug().noquote() << QString::fromLatin1(range);
        qDebug() << "Request: " << request.rawHeaderList();
        qDebug() << "------------------";

        QNetworkReply *reply = m_network->get(request);
        // The network thread stops reading once this much waits for the file: memory stays
        // flat whatever the file's size.
        reply->setReadBufferSize(readBufferSize);
        m_currentReply = reply;
        RequestRules::watch(reply, m_limits);
        connect(reply, &QNetworkReply::downloadProgress, this, &DownloadManager::downloadProgress);
        connect(reply, &QNetworkReply::finished, this, &DownloadManager::downloadFinished);
        connect(reply, &QNetworkReply::readyRead, this, &DownloadManager::downloadReadyRead);
        m_downloadTime.start();
        emit downloadStartedSignal(reply->request().url());
        return;
    }
}

void DownloadManager::judgeAnswer()
{
    QNetworkReply *reply = m_currentReply;
    // An error the reply already carries (an HTTP error status, a broken connection): its
    // body, whatever it looks like, is not the file's.
    if (reply->error() != QNetworkReply::NoError) {
        m_answer = Answer::Refused;
        m_refusal = reply->error();
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const qint64 size = m_currentFile.size;
    if (status == 206) {
        const ContentRange range = parseContentRange(reply->rawHeader("Content-Range"));
        // The answer must start where the file resumes and belong to a file of this size.
        if (!range.valid || range.start != m_currentFile.offset
            || (range.total >= 0 && range.total != size) || range.end >= size) {
            qDebug().noquote() << "HTTP: unexpected range" << reply->rawHeader("Content-Range")
                               << "for offset" << m_currentFile.offset << "of" << size;
            refuseAnswer(unexpectedAnswerError);
            return;
        }
        m_answer = Answer::Writing;
        return;
    }
    if (status == 200) {
        // The whole file whatever the Range: it is written again from its start.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() != size) {
            qDebug().noquote() << "HTTP: whole-file answer of" << length.toLongLong()
                               << "bytes for a file of" << size;
            refuseAnswer(unexpectedAnswerError);
            return;
        }
        if (m_currentFile.offset != 0) {
            qDebug().noquote() << "HTTP: seed ignored the range, rewriting from 0";
            m_currentFile.offset = 0;
            m_writePosition = 0;
            m_outputFile.seek(0);
        }
        m_answer = Answer::Writing;
        return;
    }
    qDebug().noquote() << "HTTP: unexpected answer" << status << "from" << reply->url().toString();
    // An error status ends the reply with an error of its own: aborting it as well would
    // report the error twice. Its body is dropped as it comes.
    if (status >= 400) {
        m_answer = Answer::Refused;
        m_refusal = unexpectedAnswerError;
        return;
    }
    refuseAnswer(unexpectedAnswerError);
}

void DownloadManager::refuseAnswer(QNetworkReply::NetworkError error)
{
    m_answer = Answer::Refused;
    m_refusal = error;
    if (QNetworkReply *reply = m_currentReply) {
        disconnect(reply, &QNetworkReply::readyRead, this, &DownloadManager::downloadReadyRead);
        disconnect(reply, &QNetworkReply::downloadProgress, this,
                   &DownloadManager::downloadProgress);
        // A reply that has ended already waits only for its data to be written.
        if (m_finishWhenWritten)
            finishReply(reply);
        else
            reply->abort();
    }
}

void DownloadManager::downloadReadyRead()
{
    QNetworkReply *reply = m_currentReply;
    if (!reply || sender() != reply)
        return;
    if (m_answer == Answer::Awaited)
        judgeAnswer();
    if (m_answer != Answer::Writing) {
        if (reply->isOpen())
            reply->skip(reply->bytesAvailable());
        return;
    }
    writeAvailable();
}

void DownloadManager::scheduleWrite()
{
    if (m_writeScheduled)
        return;
    m_writeScheduled = true;
    QMetaObject::invokeMethod(this, &DownloadManager::writeAvailable, Qt::QueuedConnection);
}

void DownloadManager::writeAvailable()
{
    m_writeScheduled = false;
    QNetworkReply *reply = m_currentReply;
    if (!reply)
        return;
    // Through one buffer of our own: a fresh array per delivery would cost an allocation and
    // its page faults for every chunk.
    if (m_chunk.size() != chunkSize)
        m_chunk.resize(chunkSize);
    // One slice per turn of the event loop: the reply may hold tens of MiB, and writing them
    // at one go would freeze the window for as long.
    qint64 written = 0;
    while (m_answer == Answer::Writing && written < writeSlice) {
        const qint64 got = reply->read(m_chunk.data(), m_chunk.size());
        if (got <= 0)
            break;
        if (m_writePosition + got > m_currentFile.size) {
            qDebug().noquote() << "HTTP: the seed sends more than the file's"
                               << m_currentFile.size << "bytes";
            refuseAnswer(unexpectedAnswerError);
            return;
        }
        if (m_outputFile.write(m_chunk.constData(), got) != got) {
            // The write's own errno, before anything else can change it.
            const int failure = errno;
            m_lastDiskTrouble = failure == ENOSPC || failure == EDQUOT ? DiskTrouble::DiskFull
                                                                       : DiskTrouble::CannotWrite;
            qDebug().noquote() << "HTTP: cannot write" << m_outputFile.fileName()
                               << m_outputFile.errorString();
            const QFileInfo info(m_outputFile.fileName());
            emit diskWriteFileErrorSignal(info);
            stopAll();
            return;
        }
        m_writePosition += got;
        written += got;
    }
    if (m_answer == Answer::Writing && reply->bytesAvailable() > 0) {
        scheduleWrite();
        return;
    }
    if (m_finishWhenWritten)
        finishReply(reply);
}

void DownloadManager::downloadProgress(qint64 /*bytesReceived*/, qint64 /*bytesTotal*/)
{
    QNetworkReply *reply = m_currentReply;
    if (!reply || sender() != reply)
        return;
    reportProgress(reply);
}

void DownloadManager::reportProgress(QNetworkReply *reply)
{
    // Bytes of this request that went to the file (a rejected answer counts none).
    const qint64 received = qMax<qint64>(0, m_writePosition - m_currentFile.offset);
    const qint64 elapsed = m_downloadTime.isValid() ? m_downloadTime.elapsed() : 0;
    const double speed = elapsed > 0 ? double(received) * 1000.0 / double(elapsed) : 0.0;
    emit downloadProgressSignal(reply->url(), m_currentFile.offset + received, m_currentFile.size,
                                m_completedBytes + m_currentFile.offset + received,
                                m_bytesTotalGlobal, speed);
}

void DownloadManager::downloadFinished()
{
    QNetworkReply *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != m_currentReply)
        return;
    // An answer with an empty body was never looked at.
    if (m_answer == Answer::Awaited)
        judgeAnswer();
    // What arrived before the end is the file's: it is written first, a slice a turn.
    if (m_answer == Answer::Writing && reply->bytesAvailable() > 0) {
        m_finishWhenWritten = true;
        scheduleWrite();
        return;
    }
    finishReply(reply);
}

void DownloadManager::finishReply(QNetworkReply *reply)
{
    m_finishWhenWritten = false;
    if (m_answer == Answer::Writing && reply->error() == QNetworkReply::NoError
        && m_writePosition != m_currentFile.size) {
        qDebug().noquote() << "HTTP: request ended at" << m_writePosition << "of"
                           << m_currentFile.size << "bytes";
        m_answer = Answer::Refused;
        m_refusal = shortBodyError;
    }
    m_outputFile.close();

    // A network error of its own stays what the reply says; an answer this manager refused
    // (and aborted) is reported as such.
    const bool stopped = m_answer == Answer::Stopped;
    QNetworkReply::NetworkError error = reply->error();
    if (m_answer == Answer::Refused
        && (error == QNetworkReply::NoError || error == QNetworkReply::OperationCanceledError))
        error = m_refusal;
    // Stopped while its last data was still being written: cancelled all the same.
    if (stopped)
        error = QNetworkReply::OperationCanceledError;
    // Ended by the request rules: a failure of the seed, never a cancel of the user's.
    switch (stopped ? RequestRules::Failure::None : RequestRules::failure(reply)) {
    case RequestRules::Failure::None:
        break;
    case RequestRules::Failure::Stalled:
        error = QNetworkReply::TimeoutError;
        break;
    case RequestRules::Failure::TooLarge:
    case RequestRules::Failure::ErrorStatus:
        error = unexpectedAnswerError;
        break;
    }
    if (error != QNetworkReply::NoError && !stopped)
        qDebug().noquote() << "HTTP:" << reply->url().toString() << "failed:"
                           << RequestRules::describe(reply);
    if (!stopped)
        noteSeedOutcome(error != QNetworkReply::NoError);
    if (!stopped)
        m_answer = Answer::None;
    if (error != QNetworkReply::NoError) {
        if (!stopped)
            m_downloadQueue.prepend(m_currentFile);
    } else {
        ++m_downloadedCount;
        if (m_currentSeedIndex >= 0 && m_currentSeedIndex < m_seedList.size())
            m_servedBy.insert(m_currentFile.path, m_seedList.at(m_currentSeedIndex));
    }
    // The last data went to the file after the reply's last report of it.
    if (error == QNetworkReply::NoError)
        reportProgress(reply);
    emit downloadFinishedSignal(reply->request().url(), error, m_downloadedCount, m_totalCount,
                                m_seedRequestedCount, int(m_seedList.size()));
    if (error == QNetworkReply::NoError) {
        m_seedTried.fill(false);
        m_completedBytes += m_currentFile.size;
        m_seedRequestedCount = 0;
    }
    reply->deleteLater();
    m_currentReply = nullptr;
    startNextDownload();
}

void DownloadManager::stopAll()
{
    m_downloadQueue.clear();
    if (QNetworkReply *reply = m_currentReply) {
        m_answer = Answer::Stopped;
        // A reply that has ended already waits only for its data to be written.
        if (m_finishWhenWritten)
            finishReply(reply);
        else
            reply->abort();
    }
    counterReset();
}

#include "entryrequests.h"

#include "requestthrottle.h"
#include "shopaddress.h"
#include "shoprequest.h"

#include "http/httptransfer.h"
#include "http/torrentmetadata.h"
#include "library/gameentry.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

EntryRequests::EntryRequests(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_network(network ? network : new QNetworkAccessManager(this))
{
}

EntryRequests::~EntryRequests() = default;

void EntryRequests::watch(GameEntry *entry)
{
    connect(entry, &GameEntry::coverRequested, this,
            [this, entry](const QString &url) { requestCover(entry, url); });
    connect(entry, &GameEntry::torrentFileWanted, this, [this, entry] { fetchTorrentFile(entry); });
    connect(entry, &GameEntry::siteRequested, this, [entry] { openSite(entry); });
    connect(entry, &QObject::destroyed, this, [this, entry] { m_covers.remove(entry); });
}

RequestLimits EntryRequests::coverLimits() const
{
    RequestLimits limits = ShopRequest::limits(maxCoverBytes);
    // Covers may live elsewhere: redirects are followed, only to http(s), never down from
    // https.
    limits.followRedirects = true;
    limits.maxRedirects = maxCoverRedirects;
    limits.stallMs = m_stallMs;
    return limits;
}

RequestLimits EntryRequests::torrentFileLimits() const
{
    RequestLimits limits = ShopRequest::limits(TorrentMetadata::maxTorrentFileSize);
    limits.stallMs = m_stallMs;
    return limits;
}

bool EntryRequests::isCoverLoading(const GameEntry *entry) const
{
    const auto fetch = m_covers.constFind(entry);
    return fetch != m_covers.cend() && (fetch->waiting || !fetch->reply.isNull());
}

void EntryRequests::requestCover(GameEntry *entry, const QString &url)
{
    startCover(entry, url);
}

void EntryRequests::startCover(GameEntry *entry, const QString &url)
{
    if (!m_network) {
        m_covers.remove(entry);
        return;
    }
    CoverFetch &fetch = m_covers[entry];
    const int request = ++m_lastRequest;
    fetch.request = request;
    fetch.reply = nullptr;
    // Covers of a long list are fetched a few at a time, in the order they were asked for.
    fetch.waiting = true;
    const QPointer<EntryRequests> self(this);
    const RequestLimits limits = coverLimits();
    RequestThrottle::of(m_network)->enqueue(entry, [self, entry, url, request,
                                                    limits]() -> QNetworkReply * {
        // A cover path replaced meanwhile is not fetched.
        if (!self || !self->m_network)
            return nullptr;
        const auto fetch = self->m_covers.find(entry);
        if (fetch == self->m_covers.end() || fetch->request != request)
            return nullptr;
        fetch->waiting = false;
        QNetworkReply *reply =
            ShopRequest::get(self->m_network, url, limits, entry,
                             [self, entry](QNetworkReply *reply) {
                                 if (self)
                                     self->loadCover(entry, reply);
                             });
        fetch->reply = reply;
        return reply;
    });
}

void EntryRequests::loadCover(GameEntry *entry, QNetworkReply *reply)
{
    // A reply for a cover path that has since been replaced changes nothing.
    const auto fetch = m_covers.find(entry);
    if (!reply || fetch == m_covers.end() || reply != fetch->reply)
        return;
    m_covers.erase(fetch);
    // A cover that cannot be had leaves the one shown.
    if (reply->error() != QNetworkReply::NoError) {
        qDebug().noquote() << QStringLiteral("cover not fetched: ") + reply->url().toString()
                                  + QStringLiteral(" ") + RequestRules::describe(reply);
        return;
    }
    // Kept as sent: a list of thousands holds the small files, and pixels only for the
    // covers in view.
    entry->setCoverData(reply->readAll());
}

void EntryRequests::fetchTorrentFile(GameEntry *entry)
{
    if (!m_network)
        return;
    // The torrent is fetched again after every start: it is not saved with the library.
    const QPointer<EntryRequests> self(this);
    // A body larger than any torrent is not read into memory: the fetch ends at the limit.
    ShopRequest::get(m_network, entry->torrentUrl(), torrentFileLimits(), entry,
                     [self, entry](QNetworkReply *reply) {
                         if (self)
                             self->torrentFileFetched(entry, reply);
                     });
}

void EntryRequests::torrentFileFetched(GameEntry *entry, QNetworkReply *reply)
{
    if (!reply)
        return;
    const bool tooLarge = RequestRules::failure(reply) == RequestRules::Failure::TooLarge;
    const QByteArray content = tooLarge ? QByteArray() : reply->readAll();
    // A failed fetch leaves the entry unfetched, so that "Szczegóły" asks again.
    if (tooLarge || reply->error() != QNetworkReply::NoError || !TorrentMetadata().parse(content)) {
        qDebug().noquote() << QStringLiteral("torrent file not fetched: ")
                                  + reply->url().toString() + QStringLiteral(" ")
                                  + RequestRules::describe(reply);
        // The entry's texts (translation context "ListElement").
        const QString text = tooLarge
            ? QCoreApplication::translate(
                  "ListElement",
                  "Plik torrent tej gry jest większy niż %1 MiB, więc nie jest plikiem gry. "
                  "Prosimy wysłać raport błędu.")
                  .arg(TorrentMetadata::maxTorrentFileSize / (1024 * 1024))
            : QCoreApplication::translate(
                  "ListElement", "Nie można pobrać pliku torrent tej gry. Spróbuj za chwilę.");
        emit entry->torrentFileFailed(QCoreApplication::translate("ListElement", "Błąd serwera"),
                                      text);
        return;
    }
    entry->setTorrentContent(content);
    entry->httpTransfer()->setTorrentData(entry->torrentContent());
    entry->openHttpDetails();
}

void EntryRequests::openSite(const GameEntry *entry)
{
    // The address comes from the shop's reply: only a web page goes to the desktop, never a
    // file, a network share or another program's protocol handler.
    const QUrl site(entry->gameSite());
    if (!ShopAddress::isWebPage(site)) {
        qDebug().noquote() << QStringLiteral("not a web page, not opened: ") + entry->gameSite();
        return;
    }
    QDesktopServices::openUrl(site);
}

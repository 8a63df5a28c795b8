/*
 * Holds one game's record and what its list entry shows, and turns changes of either into signals.
 * showState() goes through setStatus(), setActionButton() and setCancelVisible(), which store the
 * values and announce real changes with displayChanged(). The HTTP transfer feeds the same path:
 * its progress becomes a status line, and its end or cancellation shows a state and leaves HTTP
 * mode. m_displayedStatus and m_stateShown let repeated calls skip the work, so whatever changes
 * what they describe has to reset them.
 */
#include "gameentry.h"

#include "http/httptransfer.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

// The entry's texts are those of its form (translation context "ListElement").
QString entryText(const char *source)
{
    return QCoreApplication::translate("ListElement", source);
}

} // namespace

GameEntry::GameEntry(QObject *parent) : QObject(parent)
{
    m_infoHash = QByteArray(20, '\0');

    m_httpTransfer = new HttpTransfer(this);
    connect(m_httpTransfer, &HttpTransfer::changed, this, &GameEntry::showHttpTransfer);
    // Written straight to the record: setSavePath() would hand the folder back to the transfer
    // that just reported it.
    connect(m_httpTransfer, &HttpTransfer::downloadLocationChosen, this,
            [this](const QString &folder) { m_record.savePath = folder; });
    connect(m_httpTransfer, &HttpTransfer::downloaded, this, [this] {
        // "pobrano" with "instaluj": a downloaded game like one fetched by torrent.
        setDownloaded(true);
        showState(EntryState::Downloaded);
        setHttpMode(false);
    });
    connect(m_httpTransfer, &HttpTransfer::cancelled, this, [this] {
        setSavePath(GameRecord::notDownloadedMarker);
        setDownloaded(false);
        // "nie pobrano" with "pobierz", the cancel button hidden.
        showState(EntryState::NotDownloaded);
        setHttpMode(false);
    });
}

GameEntry::~GameEntry() = default;

QString GameEntry::gameTitle() const
{
    return m_hasTitle ? m_record.gameTitle : QCoreApplication::translate("ListElement", "TextLabel");
}

void GameEntry::setGameTitle(const QString &title)
{
    // A first title counts as a change even when empty, because the placeholder was showing until
    // then.
    const bool changed = !m_hasTitle || m_record.gameTitle != title;
    m_record.gameTitle = title;
    m_hasTitle = true;
    emit displayChanged(Title);
    if (changed) {
        emit titleChanged();
        emit orderKeyChanged();
    }
}

void GameEntry::setCoverPath(const QString &url)
{
    // Emitted before the address is stored: a directly connected slot has to use the argument, as
    // coverPath() still gives the old one.
    emit coverRequested(url);
    m_record.coverPath = url;
}

void GameEntry::setTorrentUrl(const QString &url)
{
    // GameList marks its identity index stale on this signal, so an unchanged address must not
    // cause a rebuild.
    if (url == m_record.torrentUrl)
        return;
    m_record.torrentUrl = url;
    emit torrentUrlChanged();
}

void GameEntry::setSavePath(const QString &path)
{
    m_record.savePath = path;
    m_httpTransfer->setDownloadLocation(path == GameRecord::notDownloadedMarker ? QString() : path);
}

GameRecord GameEntry::record() const
{
    GameRecord record = m_record;
    // An entry without a title is recorded with the translated placeholder.
    record.gameTitle = gameTitle();
    return record;
}

void GameEntry::setInfoHash(const QByteArray &hash)
{
    qDebug() << "ustawiam hash";
    m_infoHash = hash;
}

void GameEntry::setTorrentContent(const QByteArray &content)
{
    m_torrentContent = content;
    // Kept apart from the content, so an empty torrent still counts as fetched and
    // openHttpDetails() does not ask again.
    m_torrentContentFetched = true;
}

void GameEntry::decideTargetPlatform()
{
    // Uses the path held now: setRegPath() must come first, and a later path does not change the
    // platform by itself.
    m_targetPlatform = GameRecord::targetPlatformOf(m_record.regPath);
}

HttpDownloadState GameEntry::httpDownloadState() const
{
    return m_httpTransfer->state();
}

void GameEntry::setHttpDownloadState(const HttpDownloadState &state)
{
    m_httpTransfer->setState(state);
}

QString GameEntry::httpDownloadLocation() const
{
    return m_httpTransfer->downloadLocation();
}

void GameEntry::showHttpTransferState()
{
    showHttpTransfer(-1);
}

void GameEntry::showHttpTransfer(double speed)
{
    const HttpTransfer::EntryStatus status = m_httpTransfer->entryStatus(speed);
    // The percentage is always shown, so "pauza" at 40 becomes "pauza 40%"; a failure replaces the
    // transfer's own text and is highlighted.
    setStatus(status.percent, status.failed ? entryText(StatusText::failed) : status.text, true,
              status.failed, false);
    if (status.speedText)
        setSpeedText(*status.speedText);
}

void GameEntry::openHttpDetails()
{
    if (!m_torrentContentFetched) {
        emit torrentFileWanted();
        return;
    }
    // The details show the transfer as it stands, on the entry too.
    showHttpTransfer(-1);
    emit httpDetailsRequested();
    switchHttpSections(true);
}

void GameEntry::setStatus(int progress, const QString &text, bool showPercent, bool highlight,
                          bool busy)
{
    // The refresh loop repeats the same status for most entries on every tick; touching
    // a thousand widgets for nothing would cost more than the rest of the tick.
    m_entryState.reset();
    // Cleared even if the status turns out unchanged, so the next showState() goes through the
    // buttons again too.
    m_stateShown.reset();
    const Status status{progress, text, showPercent, highlight, busy};
    if (m_displayedStatus != status) {
        // Multi-argument arg(): a text holding "%2" cannot swallow the number.
        const QString line = showPercent
            ? QCoreApplication::translate("ListElement", "%1 %2%").arg(text, QString::number(progress))
            : QCoreApplication::translate("ListElement", "%1").arg(text);
        // The first status always asks for reordering, as the placeholder showed before it; a
        // change of highlight or busy alone does not.
        const bool lineChanged = !m_status || line != m_statusLine;
        m_statusLine = line;
        m_status = status;
        m_displayedStatus = status;
        emit displayChanged(StatusLine);
        if (lineChanged)
            emit orderKeyChanged();
    }
    emit statusChanged();
}

void GameEntry::showState(EntryState state, int progress)
{
    // The refresh loop shows most entries' state again unchanged on every tick; while nothing
    // else has changed what the state sets, nor the catalogue, that is nothing to do.
    if (m_stateShown && m_stateShown->first == state && m_stateShown->second == progress)
        return;
    const EntryDisplay display = entryDisplay(state);
    // Progress is zeroed for states without a percentage, so 10 and then 70 for such a state give
    // equal statuses and no display signal.
    setStatus(display.showPercent ? progress : 0, entryText(display.statusText),
              display.showPercent, display.highlight, display.busy);
    setActionButton(entryText(display.actionText), display.actionEnabled);
    setCancelVisible(display.cancelVisible);
    // Set last, because the calls above clear these values.
    m_entryState = state;
    m_stateShown = {state, progress};
}

void GameEntry::setActionButton(const QString &text, bool enabled)
{
    // An unset text equals no string, so the first call is announced even when it repeats the
    // placeholder.
    if (m_actionText == text && m_actionEnabled == enabled)
        return;
    m_stateShown.reset();
    m_actionText = text;
    m_actionEnabled = enabled;
    emit displayChanged(ActionButton);
}

QString GameEntry::actionButtonText() const
{
    return m_actionText ? *m_actionText : QCoreApplication::translate("ListElement", "prosze czekać");
}

void GameEntry::setSpeedText(const QString &text)
{
    if (text == m_speedText)
        return;
    m_speedText = text;
    emit displayChanged(Speed);
}

void GameEntry::setCancelVisible(bool visible)
{
    if (visible == m_cancelVisible)
        return;
    m_stateShown.reset();
    m_cancelVisible = visible;
    emit displayChanged(CancelButton);
}

void GameEntry::updatePlatformInfo(bool restrict, int clientPlatform)
{
    if (!restrict || clientPlatform == m_targetPlatform) {
        if (!m_platformNoticeShown)
            return;
        m_platformNoticeShown = false;
    } else {
        const QString notice = m_targetPlatform == GameRecord::macPlatform
            ? QCoreApplication::translate("ListElement", "Mac OS X")
            : QCoreApplication::translate("ListElement", "Windows");
        // The name is compared too: after a language change the translated notice can differ and
        // is announced again.
        if (m_platformNoticeShown && m_platformNotice == notice)
            return;
        m_platformNoticeShown = true;
        m_platformNotice = notice;
    }
    emit displayChanged(PlatformNotice);
}

void GameEntry::setHttpMode(bool on)
{
    qDebug() << (on ? "SET HTTP MODE" : "SET TORRENT MODE");
    switchHttpSections(on);
}

void GameEntry::switchHttpSections(bool http)
{
    m_record.httpDownloadMode = http;
    emit displayChanged(HttpSections);
}

QString GameEntry::statusLine() const
{
    return m_status ? m_statusLine : QCoreApplication::translate("ListElement", "proszę czekać");
}

QString GameEntry::sortStatusText() const
{
    // Builds a table for this call alone; the overload takes one that can serve many entries.
    return sortStatusText(StatusTable());
}

QString GameEntry::sortStatusText(const StatusTable &table) const
{
    return table.statusWord(statusLine());
}

void GameEntry::setCoverData(const QByteArray &data)
{
    // A copy of its own size: a reply's buffer is larger than a small picture.
    m_coverData = QByteArray(data.constData(), data.size());
    m_coverArrived = true;
    emit displayChanged(Cover);
}

void GameEntry::languageChanged()
{
    // Both go: with m_stateShown left, showState() would return before reaching setStatus(). The
    // line on show stays as it is until a status is set again.
    m_displayedStatus.reset();
    m_stateShown.reset();
}

#include "listelement.h"
#include "ui_listelement.h"

#include "http/httptransfer.h"
#include "http/torrentmetadata.h"
#include "shop/shopaddress.h"
#include "shop/requestthrottle.h"
#include "shop/shoprequest.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QEvent>
#include <QImage>
#include <QLayout>
#include <QMessageBox>
#include <QMovie>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPixmap>
#include <QUrl>

namespace {
// Set on a torrent file's reply that was ended for its size.
constexpr char tooLargeProperty[] = "corvaneTooLarge";
} // namespace

namespace {

QString statusStyle(bool highlight)
{
    return QStringLiteral("font: 12pt \"TitilliumText25L\";\nfont-weight: 750;\ncolor: %1;")
        .arg(highlight ? QStringLiteral("#ff6601") : QStringLiteral("#adc941"));
}

} // namespace

ListElement::ListElement(QWidget *parent, QNetworkAccessManager *network)
    : QWidget(parent)
{
    // The form's size, so that the list lays out a placeholder as it would the form.
    setMinimumSize(formMinimumWidth, formHeight);
    setMaximumSize(QWIDGETSIZE_MAX, formHeight);

    m_network = network ? network : new QNetworkAccessManager(this);

    m_targetPlatform = GameRecord::windowsPlatform;
    m_infoHash = QByteArray(20, '\0');
    m_torrentContentFetched = false;
    m_record.httpDownloadMode = false;

    m_httpTransfer = new HttpTransfer(this);
    connect(m_httpTransfer, &HttpTransfer::changed, this, &ListElement::showHttpTransfer);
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

ListElement::~ListElement() = default;

ListElement *ListElement::form()
{
    m_formKept = true;
    if (!ui)
        buildForm();
    return this;
}

void ListElement::buildForm()
{
    // setupUi gives the entry the form's size; the list's layout has placed it already.
    const QRect placed = geometry();
    const bool laidOut = testAttribute(Qt::WA_Resized) || parentWidget();
    ui = std::make_unique<Ui::ListElement>();
    ui->setupUi(this);
    if (laidOut)
        setGeometry(placed);

    connect(ui->pushButton_2, &QPushButton::clicked, this, &ListElement::goToSite);
    connect(ui->pushButton, &QPushButton::clicked, this, &ListElement::changeState);
    connect(ui->cancelAndDeleteBtn, &QPushButton::clicked, this, &ListElement::cancelAndDelete);

    // The animation runs only while the busy indicator can be seen: a long list would
    // otherwise keep a timer per entry busy for nothing.
    m_preloaderMovie =
        new QMovie(QStringLiteral(":/international/element-preloader.gif"), QByteArray(), this);
    ui->preloader->setMovie(m_preloaderMovie);
    ui->preloader->installEventFilter(this);

    if (m_title)
        ui->gameTitle->setText(*m_title);
    ui->statusLabel->setText(m_speedText);
    applyStatus();
    applyActionButton();
    ui->cancelAndDeleteBtn->setVisible(m_cancelVisible);
    applyPlatformInfo();
    applyHttpSections();
    applyCover();

    // A form made for an entry already on screen is shown with it. Showing a widget lays out
    // at once every layout above it that waits for a pass, and building the form has set the
    // list's layout waiting: with thousands of entries each form built would place the whole
    // list again. The entry keeps its size and its place, so the list's layout rests meanwhile
    // and makes its pass once, at its turn in the event loop.
    if (isVisible()) {
        QLayout *list = parentWidget() ? parentWidget()->layout() : nullptr;
        const bool listActive = list && list->isEnabled();
        if (listActive)
            list->setEnabled(false);
        ui->widget->show();
        if (listActive)
            list->setEnabled(true);
    }
    if (ui->preloader->isVisible())
        m_preloaderMovie->start();
}

void ListElement::dropForm()
{
    if (!ui)
        return;
    // The form may be dropped from a slot of one of its buttons: its widgets go later.
    QWidget *root = ui->widget;
    root->hide();
    root->setParent(nullptr);
    root->deleteLater();
    delete layout();
    if (m_preloaderMovie) {
        m_preloaderMovie->deleteLater();
        m_preloaderMovie = nullptr;
    }
    setStyleSheet(QString());
    ui.reset();
    m_formRequested = false;
    m_formKept = false;
}

QSize ListElement::sizeHint() const
{
    return QSize(formWidth, formHeight);
}

QSize ListElement::minimumSizeHint() const
{
    return QSize(formMinimumWidth, formHeight);
}

void ListElement::paintEvent(QPaintEvent *event)
{
    if (!ui) {
        // Painted means in view: the form is built right after this paint, which shows the
        // entry's frame meanwhile.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(0xd4, 0xe2, 0xe9));
        painter.setBrush(QColor(0xf7, 0xfc, 0xff));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        if (!m_formRequested) {
            m_formRequested = true;
            QMetaObject::invokeMethod(this, [this] {
                if (ui || !m_formRequested)
                    return;
                // Painted before the list placed it (a batch of entries shown at once): it
                // builds when it is painted where it belongs, in view.
                if (visibleRegion().isEmpty()) {
                    m_formRequested = false;
                    return;
                }
                buildForm();
                emit formBuilt(this);
            }, Qt::QueuedConnection);
        }
        return;
    }
    QWidget::paintEvent(event);
}

QString ListElement::gameTitle() const
{
    return m_title ? *m_title : QCoreApplication::translate("ListElement", "TextLabel");
}

void ListElement::setGameTitle(const QString &title)
{
    const bool changed = m_title != title;
    m_title = title;
    if (ui)
        ui->gameTitle->setText(title);
    if (changed) {
        emit titleChanged();
        emit orderKeyChanged();
    }
}

void ListElement::setCoverPath(const QString &url)
{
    m_coverRedirects = 0;
    requestCover(url);
    m_record.coverPath = url;
}

void ListElement::setTorrentUrl(const QString &url)
{
    if (url == m_record.torrentUrl)
        return;
    m_record.torrentUrl = url;
    emit torrentUrlChanged();
}

void ListElement::setSavePath(const QString &path)
{
    m_record.savePath = path;
    m_httpTransfer->setDownloadLocation(path == GameRecord::notDownloadedMarker ? QString() : path);
}

HttpDownloadState ListElement::httpDownloadState() const
{
    return m_httpTransfer->state();
}

void ListElement::setHttpDownloadState(const HttpDownloadState &state)
{
    m_httpTransfer->setState(state);
}

QString ListElement::httpDownloadLocation() const
{
    return m_httpTransfer->downloadLocation();
}

void ListElement::showHttpTransferState()
{
    showHttpTransfer(-1);
}

void ListElement::showHttpTransfer(double speed)
{
    const HttpTransfer::EntryStatus status = m_httpTransfer->entryStatus(speed);
    setStatus(status.percent, status.failed ? tr(StatusText::failed) : status.text, true,
              status.failed, false);
    if (status.speedText)
        setSpeedText(*status.speedText);
}

void ListElement::on_httpDownloadButton_clicked()
{
    if (m_torrentContentFetched) {
        // The details show the transfer as it stands, on the entry too.
        showHttpTransfer(-1);
        emit httpDetailsRequested();
        switchHttpSections(true);
        return;
    }
    if (!m_network)
        return;
    // The torrent is fetched again after every start: it is not saved with the library.
    QNetworkReply *reply =
        ShopRequest::get(m_network, m_record.torrentUrl, this,
                         [this](QNetworkReply *reply) { torrentFileContentDownloadFinished(reply); });
    // A body larger than any torrent is not read into memory: the fetch ends at the limit.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > TorrentMetadata::maxTorrentFileSize
            || total > TorrentMetadata::maxTorrentFileSize) {
            reply->setProperty(tooLargeProperty, true);
            reply->abort();
        }
    });
}

void ListElement::torrentFileContentDownloadFinished(QNetworkReply *reply)
{
    if (!reply)
        return;
    const bool tooLarge = reply->property(tooLargeProperty).toBool();
    const QByteArray content = tooLarge ? QByteArray() : reply->readAll();
    // A failed fetch leaves the entry unfetched, so that "Szczegóły" asks again.
    if (tooLarge || reply->error() != QNetworkReply::NoError || !TorrentMetadata().parse(content)) {
        qDebug().noquote() << QStringLiteral("torrent file not fetched: ")
                                  + reply->url().toString() + QStringLiteral(" ")
                                  + (tooLarge ? QStringLiteral("too large") : reply->errorString());
        const QString text = tooLarge
            ? tr("Plik torrent tej gry jest większy niż %1 MiB, więc nie jest plikiem gry. "
                 "Prosimy wysłać raport błędu.")
                  .arg(TorrentMetadata::maxTorrentFileSize / (1024 * 1024))
            : tr("Nie można pobrać pliku torrent tej gry. Spróbuj za chwilę.");
        QMessageBox box(QMessageBox::Warning, tr("Błąd serwera"), text, QMessageBox::Ok, window());
        box.setObjectName(QStringLiteral("torrentFetchBox"));
        box.exec();
        return;
    }
    setTorrentContent(content);
    m_httpTransfer->setTorrentData(m_torrentContent);
    on_httpDownloadButton_clicked();
}

GameRecord ListElement::record() const
{
    GameRecord record = m_record;
    record.gameTitle = gameTitle();
    return record;
}

void ListElement::setInfoHash(const QByteArray &hash)
{
    qDebug() << "ustawiam hash";
    m_infoHash = hash;
}

void ListElement::setTorrentContent(const QByteArray &content)
{
    m_torrentContent = content;
    m_torrentContentFetched = true;
}

void ListElement::decideTargetPlatform()
{
    m_targetPlatform = GameRecord::targetPlatformOf(m_record.regPath);
}

void ListElement::setStatus(int progress, const QString &text, bool showPercent, bool highlight,
                            bool busy)
{
    // The refresh loop repeats the same status for most entries on every tick; touching
    // a thousand widgets for nothing would cost more than the rest of the tick.
    m_entryState.reset();
    m_stateShown.reset();
    const DisplayedStatus status{progress, text, showPercent, highlight, busy};
    if (m_displayedStatus != status) {
        // Multi-argument arg(): a text holding "%2" cannot swallow the number.
        const QString line = showPercent ? tr("%1 %2%").arg(text, QString::number(progress))
                                         : tr("%1").arg(text);
        const bool lineChanged = !m_status || line != m_statusLine;
        const bool colourChanged = !m_status || m_status->highlight != highlight;
        m_statusLine = line;
        m_status = status;
        m_displayedStatus = status;
        if (ui) {
            // A progress bar repaints at once when its value changes; for a long list that is a
            // paint pass per entry. Let the change be painted with the rest of the window.
            ui->progressBar->setUpdatesEnabled(false);
            ui->progressBar->setValue(progress);
            ui->progressBar->setUpdatesEnabled(true);
            ui->progressBar->setVisible(showPercent);
            ui->statusLabel->setVisible(showPercent);
            ui->statusText->setText(line);
            // A style sheet re-polishes the label: set it only when the colour changes.
            if (colourChanged)
                ui->statusText->setStyleSheet(statusStyle(highlight));
            ui->preloader->setVisible(busy);
        }
        if (lineChanged)
            emit orderKeyChanged();
    }
    emit statusChanged();
}

void ListElement::applyStatus()
{
    if (!ui || !m_status)
        return;
    ui->progressBar->setValue(m_status->progress);
    ui->progressBar->setVisible(m_status->showPercent);
    ui->statusLabel->setVisible(m_status->showPercent);
    ui->statusText->setText(m_statusLine);
    ui->statusText->setStyleSheet(statusStyle(m_status->highlight));
    ui->preloader->setVisible(m_status->busy);
}

void ListElement::showState(EntryState state, int progress)
{
    // The refresh loop shows most entries' state again unchanged on every tick; while nothing
    // else has changed what the state sets, nor the catalogue, that is nothing to do.
    if (m_stateShown && m_stateShown->first == state && m_stateShown->second == progress)
        return;
    const EntryDisplay display = entryDisplay(state);
    setStatus(display.showPercent ? progress : 0, tr(display.statusText), display.showPercent,
              display.highlight, display.busy);
    setActionButton(tr(display.actionText), display.actionEnabled);
    setCancelVisible(display.cancelVisible);
    m_entryState = state;
    m_stateShown = {state, progress};
}

void ListElement::setActionButton(const QString &text, bool enabled)
{
    if (m_actionText == text && m_actionEnabled == enabled)
        return;
    m_stateShown.reset();
    m_actionText = text;
    m_actionEnabled = enabled;
    applyActionButton();
}

void ListElement::applyActionButton()
{
    if (!ui)
        return;
    if (m_actionText)
        ui->pushButton->setText(*m_actionText);
    ui->pushButton->setEnabled(m_actionEnabled);
}

QString ListElement::actionButtonText() const
{
    return m_actionText ? *m_actionText
                        : QCoreApplication::translate("ListElement", "prosze czekać");
}

void ListElement::setSpeedText(const QString &text)
{
    if (text == m_speedText)
        return;
    m_speedText = text;
    if (ui)
        ui->statusLabel->setText(text);
}

void ListElement::setCancelVisible(bool visible)
{
    if (visible == m_cancelVisible)
        return;
    m_stateShown.reset();
    m_cancelVisible = visible;
    if (ui)
        ui->cancelAndDeleteBtn->setVisible(visible);
}

void ListElement::updatePlatformInfo(bool restrict, int clientPlatform)
{
    if (!restrict || clientPlatform == m_targetPlatform) {
        if (!m_platformNoticeShown)
            return;
        m_platformNoticeShown = false;
    } else {
        const QString notice = m_targetPlatform == GameRecord::macPlatform ? tr("Mac OS X")
                                                                           : tr("Windows");
        if (m_platformNoticeShown && m_platformNotice == notice)
            return;
        m_platformNoticeShown = true;
        m_platformNotice = notice;
    }
    applyPlatformInfo();
}

void ListElement::applyPlatformInfo()
{
    if (!ui)
        return;
    ui->buttonsCont->setVisible(!m_platformNoticeShown);
    ui->operatingSystemInfoCont->setVisible(m_platformNoticeShown);
    if (m_platformNotice)
        ui->operatingSystemInfo->setText(*m_platformNotice);
}

void ListElement::setHttpMode(bool on)
{
    qDebug() << (on ? "SET HTTP MODE" : "SET TORRENT MODE");
    switchHttpSections(on);
}

void ListElement::switchHttpSections(bool http)
{
    m_record.httpDownloadMode = http;
    applyHttpSections();
}

void ListElement::applyHttpSections()
{
    if (!ui)
        return;
    ui->httpDownloadSection->setVisible(m_record.httpDownloadMode);
    ui->torrentDownloadSection->setVisible(!m_record.httpDownloadMode);
}

QString ListElement::statusLine() const
{
    return m_status ? m_statusLine : QCoreApplication::translate("ListElement", "proszę czekać");
}

QString ListElement::sortStatusText() const
{
    return sortStatusText(StatusTable());
}

QString ListElement::sortStatusText(const StatusTable &table) const
{
    return table.statusWord(statusLine());
}

void ListElement::goToSite()
{
    // The address comes from the shop's reply: only a web page goes to the desktop, never a
    // file, a network share or another program's protocol handler.
    const QUrl site(m_record.gameSite);
    if (!ShopAddress::isWebPage(site)) {
        qDebug().noquote() << QStringLiteral("not a web page, not opened: ") + m_record.gameSite;
        return;
    }
    QDesktopServices::openUrl(site);
}

void ListElement::changeState()
{
    emit buttonClicked();
}

void ListElement::cancelAndDelete()
{
    emit cancelAndDeleteClicked();
}

void ListElement::requestCover(const QString &url)
{
    m_coverReply = nullptr;
    const int request = ++m_coverRequest;
    if (!m_network) {
        m_coverWaiting = false;
        return;
    }
    // Covers of a long list are fetched a few at a time, in the order they were asked for.
    m_coverWaiting = true;
    RequestThrottle::of(m_network)->enqueue(this, [this, url, request]() -> QNetworkReply * {
        // A cover path replaced meanwhile is not fetched.
        if (request != m_coverRequest || !m_network)
            return nullptr;
        m_coverWaiting = false;
        m_coverReply = ShopRequest::get(m_network, url, this,
                                        [this](QNetworkReply *reply) { loadCover(reply); });
        return m_coverReply;
    });
}

void ListElement::loadCover(QNetworkReply *reply)
{
    // A reply for a cover path that has since been replaced changes nothing.
    if (!reply || reply != m_coverReply)
        return;
    m_coverReply = nullptr;

    const QUrl redirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (!redirect.isEmpty()) {
        if (m_coverRedirects >= maxCoverRedirects) {
            qDebug() << "cover: too many redirects, stopped at" << reply->url().toString();
            return;
        }
        ++m_coverRedirects;
        requestCover(reply->url().resolved(redirect).toString());
        return;
    }
    if (reply->error() != QNetworkReply::NoError)
        return;

    // Kept as sent: a list of thousands holds the small files, and pixels only for the
    // covers in view.
    // A copy of its own size: the reply's buffer is larger than a small picture.
    const QByteArray data = reply->readAll();
    m_coverData = QByteArray(data.constData(), data.size());
    m_coverArrived = true;
    applyCover();
}

void ListElement::applyCover()
{
    if (!ui || !m_coverArrived)
        return;
    QImage image = QImage::fromData(m_coverData);
    if (!image.isNull() && image.size() != QSize(coverWidth, coverHeight)) {
        image = image.scaled(coverWidth, coverHeight, Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    }
    ui->cover->setPixmap(QPixmap::fromImage(image));
}

void ListElement::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The same status set again must reach the label in the new language.
        m_displayedStatus.reset();
        m_stateShown.reset();
        // The form's fixed texts follow the new catalogue; what the operations have set
        // for the game and its state stays as it was.
        if (ui) {
            ui->retranslateUi(this);
            ui->gameTitle->setText(gameTitle());
            ui->statusLabel->setText(m_speedText);
            if (m_status)
                ui->statusText->setText(m_statusLine);
            applyActionButton();
            if (m_platformNotice)
                ui->operatingSystemInfo->setText(*m_platformNotice);
        }
    }
    QWidget::changeEvent(event);
}

bool ListElement::event(QEvent *event)
{
    // Each entry shown (a batch's end, a filter cleared) asks for a repaint of itself a turn
    // later. Out of view there is nothing to repaint, and the window's repaint manager would
    // still weigh every such entry against each entry below it at its next paint: thousands
    // shown at once would hold the window for seconds. An entry coming into view is painted
    // all the same (scrolled or moved there, its new place is repainted).
    if (event->type() == QEvent::UpdateLater && visibleRegion().isEmpty())
        return true;
    return QWidget::event(event);
}

bool ListElement::hasHeightForWidth() const
{
    // The entry's height is fixed. Without this the word-wrapped title would make the list
    // ask every entry for its height at each width whenever any entry changes.
    return false;
}

bool ListElement::eventFilter(QObject *watched, QEvent *event)
{
    if (ui && watched == ui->preloader && m_preloaderMovie) {
        if (event->type() == QEvent::Show)
            m_preloaderMovie->start();
        else if (event->type() == QEvent::Hide)
            m_preloaderMovie->setPaused(true);
    }
    return QWidget::eventFilter(watched, event);
}

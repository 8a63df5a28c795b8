#include "listelement.h"
#include "ui_listelement.h"

#include "shop/shoprequest.h"

#include <QDebug>
#include <QDesktopServices>
#include <QEvent>
#include <QImage>
#include <QMovie>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <QUrl>

namespace {

QString statusStyle(bool highlight)
{
    return QStringLiteral("font: 12pt \"TitilliumText25L\";\nfont-weight: 750;\ncolor: %1;")
        .arg(highlight ? QStringLiteral("#ff6601") : QStringLiteral("#adc941"));
}

} // namespace

ListElement::ListElement(QWidget *parent, QNetworkAccessManager *network)
    : QWidget(parent), ui(std::make_unique<Ui::ListElement>())
{
    ui->setupUi(this);

    m_network = network ? network : new QNetworkAccessManager(this);

    connect(ui->pushButton_2, &QPushButton::clicked, this, &ListElement::goToSite);
    connect(ui->pushButton, &QPushButton::clicked, this, &ListElement::changeState);
    connect(ui->cancelAndDeleteBtn, &QPushButton::clicked, this, &ListElement::cancelAndDelete);

    // The animation runs only while the busy indicator can be seen: a long list would
    // otherwise keep a timer per entry busy for nothing.
    m_preloaderMovie =
        new QMovie(QStringLiteral(":/international/element-preloader.gif"), QByteArray(), this);
    ui->preloader->setMovie(m_preloaderMovie);
    ui->preloader->installEventFilter(this);
    if (ui->preloader->isVisible())
        m_preloaderMovie->start();

    m_targetPlatform = GameRecord::windowsPlatform;
    ui->operatingSystemInfoCont->hide();
    ui->buttonsCont->show();

    m_infoHash = QByteArray(20, '\0');
    m_torrentContentFetched = false;
    m_record.httpDownloadMode = false;
    ui->httpDownloadSection->hide();
    ui->torrentDownloadSection->show();
}

ListElement::~ListElement() = default;

QString ListElement::gameTitle() const
{
    return ui->gameTitle->text();
}

void ListElement::setGameTitle(const QString &title)
{
    ui->gameTitle->setText(title);
}

void ListElement::setCoverPath(const QString &url)
{
    m_coverRedirects = 0;
    requestCover(url);
    m_record.coverPath = url;
}

void ListElement::setSavePath(const QString &path)
{
    m_record.savePath = path;
    m_httpDownloadLocation = path == GameRecord::notDownloadedMarker ? QString() : path;
    m_httpState.downloadLocation = m_httpDownloadLocation;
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
    ui->progressBar->setValue(progress);
    ui->progressBar->setVisible(showPercent);
    ui->statusLabel->setVisible(showPercent);
    // Multi-argument arg(): a title-like text holding "%2" cannot swallow the number.
    ui->statusText->setText(showPercent ? tr("%1 %2%").arg(text, QString::number(progress))
                                        : tr("%1").arg(text));

    // Setting a style sheet re-polishes the label; on every refresh tick of a long list
    // that would cost more than all the rest, so it changes only with the colour.
    const int style = highlight ? 1 : 2;
    if (m_statusStyle != style) {
        ui->statusText->setStyleSheet(statusStyle(highlight));
        m_statusStyle = style;
    }

    ui->preloader->setVisible(busy);
    emit statusChanged();
}

void ListElement::showState(EntryState state, int progress)
{
    const EntryDisplay display = entryDisplay(state);
    setStatus(display.showPercent ? progress : 0, tr(display.statusText), display.showPercent,
              display.highlight, display.busy);
    setActionButton(tr(display.actionText), display.actionEnabled);
    setCancelVisible(display.cancelVisible);
}

void ListElement::setActionButton(const QString &text, bool enabled)
{
    ui->pushButton->setText(text);
    ui->pushButton->setEnabled(enabled);
    m_actionButtonSet = true;
}

QString ListElement::actionButtonText() const
{
    return ui->pushButton->text();
}

void ListElement::setSpeedText(const QString &text)
{
    ui->statusLabel->setText(text);
}

void ListElement::setCancelVisible(bool visible)
{
    ui->cancelAndDeleteBtn->setVisible(visible);
}

void ListElement::updatePlatformInfo(bool restrict, int clientPlatform)
{
    if (!restrict || clientPlatform == m_targetPlatform) {
        ui->buttonsCont->show();
        ui->operatingSystemInfoCont->hide();
        return;
    }
    ui->buttonsCont->hide();
    ui->operatingSystemInfoCont->show();
    ui->operatingSystemInfo->setText(m_targetPlatform == GameRecord::macPlatform
                                         ? tr("Mac OS X")
                                         : tr("Windows"));
    m_platformNoticeSet = true;
}

void ListElement::setHttpMode(bool on)
{
    qDebug() << (on ? "SET HTTP MODE" : "SET TORRENT MODE");
    ui->httpDownloadSection->setVisible(on);
    ui->torrentDownloadSection->setVisible(!on);
    m_record.httpDownloadMode = on;
}

QString ListElement::statusLine() const
{
    return ui->statusText->text();
}

QString ListElement::sortStatusText() const
{
    return sortStatusText(StatusTable());
}

QString ListElement::sortStatusText(const StatusTable &table) const
{
    return table.statusWord(ui->statusText->text());
}

void ListElement::goToSite()
{
    QDesktopServices::openUrl(QUrl(m_record.gameSite));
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
    if (!m_network) {
        m_coverReply = nullptr;
        return;
    }
    m_coverReply = ShopRequest::get(m_network, url, this,
                                    [this](QNetworkReply *reply) { loadCover(reply); });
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

    QImage image = QImage::fromData(reply->readAll());
    if (!image.isNull() && image.size() != QSize(coverWidth, coverHeight)) {
        image = image.scaled(coverWidth, coverHeight, Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    }
    ui->cover->setPixmap(QPixmap::fromImage(image));
}

void ListElement::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The form's fixed texts follow the new catalogue; what the operations have set
        // for the game and its state stays as it was.
        const QString title = ui->gameTitle->text();
        const QString status = ui->statusText->text();
        const QString speed = ui->statusLabel->text();
        const QString action = ui->pushButton->text();
        const QString platform = ui->operatingSystemInfo->text();
        ui->retranslateUi(this);
        ui->gameTitle->setText(title);
        ui->statusLabel->setText(speed);
        if (m_statusStyle != 0)
            ui->statusText->setText(status);
        if (m_actionButtonSet)
            ui->pushButton->setText(action);
        if (m_platformNoticeSet)
            ui->operatingSystemInfo->setText(platform);
    }
    QWidget::changeEvent(event);
}

bool ListElement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->preloader) {
        if (event->type() == QEvent::Show)
            m_preloaderMovie->start();
        else if (event->type() == QEvent::Hide)
            m_preloaderMovie->setPaused(true);
    }
    return QWidget::eventFilter(watched, event);
}

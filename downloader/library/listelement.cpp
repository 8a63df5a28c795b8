#include "listelement.h"
#include "ui_listelement.h"

#include "gameentry.h"

#include <QEvent>
#include <QImage>
#include <QLayout>
#include <QMessageBox>
#include <QMovie>
#include <QPainter>
#include <QPixmap>

namespace {

QString statusStyle(bool highlight)
{
    return QStringLiteral("font: 12pt \"TitilliumText25L\";\nfont-weight: 750;\ncolor: %1;")
        .arg(highlight ? QStringLiteral("#ff6601") : QStringLiteral("#adc941"));
}

} // namespace

ListElement::ListElement(GameEntry *entry, QWidget *parent) : QWidget(parent), m_entry(entry)
{
    // The form's size, so that the list lays out a placeholder as it would the form.
    setMinimumSize(formMinimumWidth, formHeight);
    setMaximumSize(QWIDGETSIZE_MAX, formHeight);

    connect(entry, &GameEntry::displayChanged, this, &ListElement::apply);
    connect(entry, &GameEntry::torrentFileFailed, this, &ListElement::showTorrentFileFailure);
    connect(this, &ListElement::buttonClicked, entry, &GameEntry::buttonClicked);
    connect(this, &ListElement::cancelAndDeleteClicked, entry, &GameEntry::cancelAndDeleteClicked);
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

    if (m_entry) {
        if (m_entry->hasGameTitle())
            ui->gameTitle->setText(m_entry->gameTitle());
        ui->statusLabel->setText(m_entry->speedText());
        applyStatus();
        applyActionButton();
        ui->cancelAndDeleteBtn->setVisible(m_entry->isCancelVisible());
        applyPlatformInfo();
        applyHttpSections();
        applyCover();
    }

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

void ListElement::apply(int aspects)
{
    if (!ui || !m_entry)
        return;
    if (aspects & GameEntry::Title)
        ui->gameTitle->setText(m_entry->gameTitle());
    if (aspects & GameEntry::StatusLine) {
        const std::optional<GameEntry::Status> &status = m_entry->status();
        if (status) {
            // A progress bar repaints at once when its value changes; for a long list that is a
            // paint pass per entry. Let the change be painted with the rest of the window.
            ui->progressBar->setUpdatesEnabled(false);
            ui->progressBar->setValue(status->progress);
            ui->progressBar->setUpdatesEnabled(true);
            ui->progressBar->setVisible(status->showPercent);
            ui->statusLabel->setVisible(status->showPercent);
            ui->statusText->setText(m_entry->statusLine());
            if (m_statusHighlight != status->highlight) {
                ui->statusText->setStyleSheet(statusStyle(status->highlight));
                m_statusHighlight = status->highlight;
            }
            ui->preloader->setVisible(status->busy);
        }
    }
    if (aspects & GameEntry::ActionButton)
        applyActionButton();
    if (aspects & GameEntry::Speed)
        ui->statusLabel->setText(m_entry->speedText());
    if (aspects & GameEntry::CancelButton)
        ui->cancelAndDeleteBtn->setVisible(m_entry->isCancelVisible());
    if (aspects & GameEntry::PlatformNotice)
        applyPlatformInfo();
    if (aspects & GameEntry::HttpSections)
        applyHttpSections();
    if (aspects & GameEntry::Cover)
        applyCover();
}

void ListElement::applyStatus()
{
    m_statusHighlight.reset();
    if (!ui || !m_entry || !m_entry->status())
        return;
    apply(GameEntry::StatusLine);
}

void ListElement::applyActionButton()
{
    if (!ui || !m_entry)
        return;
    if (const std::optional<QString> &text = m_entry->actionText())
        ui->pushButton->setText(*text);
    ui->pushButton->setEnabled(m_entry->isActionEnabled());
}

void ListElement::applyPlatformInfo()
{
    if (!ui || !m_entry)
        return;
    const bool notice = m_entry->isPlatformNoticeShown();
    ui->buttonsCont->setVisible(!notice);
    ui->operatingSystemInfoCont->setVisible(notice);
    if (const std::optional<QString> &platform = m_entry->platformNotice())
        ui->operatingSystemInfo->setText(*platform);
}

void ListElement::applyHttpSections()
{
    if (!ui || !m_entry)
        return;
    ui->httpDownloadSection->setVisible(m_entry->httpDownloadMode());
    ui->torrentDownloadSection->setVisible(!m_entry->httpDownloadMode());
}

void ListElement::applyCover()
{
    if (!ui || !m_entry || !m_entry->hasCoverArrived())
        return;
    // Kept as sent by the entry: a list of thousands holds the small files, and pixels only for
    // the covers in view.
    QImage image = QImage::fromData(m_entry->coverData());
    if (!image.isNull() && image.size() != QSize(coverWidth, coverHeight)) {
        image = image.scaled(coverWidth, coverHeight, Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    }
    ui->cover->setPixmap(QPixmap::fromImage(image));
}

void ListElement::on_httpDownloadButton_clicked()
{
    if (m_entry)
        m_entry->openHttpDetails();
}

void ListElement::showTorrentFileFailure(const QString &title, const QString &message)
{
    QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::Ok, window());
    box.setObjectName(QStringLiteral("torrentFetchBox"));
    box.exec();
}

void ListElement::goToSite()
{
    if (m_entry)
        emit m_entry->siteRequested();
}

void ListElement::changeState()
{
    emit buttonClicked();
}

void ListElement::cancelAndDelete()
{
    emit cancelAndDeleteClicked();
}

void ListElement::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && m_entry) {
        // The same status set again must reach the label in the new language.
        m_entry->languageChanged();
        // The form's fixed texts follow the new catalogue; what the operations have set
        // for the game and its state stays as it was.
        if (ui) {
            ui->retranslateUi(this);
            ui->gameTitle->setText(m_entry->gameTitle());
            ui->statusLabel->setText(m_entry->speedText());
            if (m_entry->status())
                ui->statusText->setText(m_entry->statusLine());
            applyActionButton();
            if (const std::optional<QString> &platform = m_entry->platformNotice())
                ui->operatingSystemInfo->setText(*platform);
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

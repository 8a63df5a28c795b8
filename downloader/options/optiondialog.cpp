/*
 * Runs the options window, whose widgets are themselves the storage for the option values that the
 * getters and setters expose. Slider moves refresh the label and go out as newLimit, and the
 * remember box decides whether automatic sign-in can be chosen. A confirmed reset clears the
 * settings and, when a password store was given, waits for its answer before requesting the
 * restart.
 */
#include "optiondialog.h"
#include "ui_optiondialog.h"

#include "defaultfolder.h"

#include "settings/passwordstore.h"
#include "settings/settingsstore.h"
#include "reporting/reportdialog.h"
#include "reporting/reportingservice.h"

#include <QDebug>
#include <QFileDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

// passwords may be null; reset() then requests the restart without waiting for a keyring.
OptionDialog::OptionDialog(SettingsStore &settings, PasswordStore *passwords, QWidget *parent)
    : QDialog(parent), ui(new Ui::OptionDialog), settings(settings), passwords(passwords)
{
    ui->setupUi(this);

    bugReport = new ReportDialog(this);
    bugReport->setAttribute(Qt::WA_TranslucentBackground);
    bugReport->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    chooseDirectory = [](QWidget *owner, const QString &caption, const QString &startDir) {
        return QFileDialog::getExistingDirectory(owner, caption, startDir,
                                                 QFileDialog::ShowDirsOnly);
    };

    // Connected after setupUi(), so values set while the form is built emit no newLimit.
    connect(ui->horizontalSlider, &QSlider::valueChanged, this, &OptionDialog::sliderValueChanged);
    connect(ui->selectDirBtn, &QPushButton::clicked, this, &OptionDialog::changeDefaultDir);
    connect(ui->hideBtn, &QPushButton::clicked, this, &OptionDialog::closeOptions);
    connect(ui->checkBox, &QCheckBox::toggled, this, &OptionDialog::remebrerPass);
    connect(ui->resetBtn, &QPushButton::clicked, this, &OptionDialog::reset);
}

OptionDialog::~OptionDialog()
{
    delete ui;
}

bool OptionDialog::rememberPassword() const
{
    return ui->checkBox->isChecked();
}

void OptionDialog::setRememberPassword(bool remember)
{
    ui->checkBox->setChecked(remember);
    // Also when the box does not change, so that autoLog always follows it.
    remebrerPass(remember);
}

bool OptionDialog::autoLogin() const
{
    return ui->autoLog->isChecked();
}

// Order matters when both options are restored: setRememberPassword(false) unticks this box, while
// this setter changes it even when it is disabled.
void OptionDialog::setAutoLogin(bool on)
{
    ui->autoLog->setChecked(on);
}

QString OptionDialog::defaultDirectory() const
{
    return ui->defaultDir->text();
}

void OptionDialog::setDefaultDirectory(const QString &folder)
{
    ui->defaultDir->setText(folder);
}

int OptionDialog::downloadLimit() const
{
    return ui->horizontalSlider->value();
}

// Both branches end in sliderValueChanged() with the bounded value. In a range of 0 to 5000, for
// example, a stored 9000 calls it directly when the slider is already at 5000; from 3000,
// setValue() moves the slider to 5000 and its signal makes the call.
void OptionDialog::setDownloadLimit(int kBps)
{
    // The slider says nothing when it stays where it is; the limit and its text must still
    // follow the stored value.
    if (ui->horizontalSlider->value() == qBound(ui->horizontalSlider->minimum(), kBps,
                                                ui->horizontalSlider->maximum()))
        sliderValueChanged(ui->horizontalSlider->value());
    else
        ui->horizontalSlider->setValue(kBps);
}

// 1000 gives "1000 kB/s", 1001 gives "1.0 MB/s" and 1536 gives "1.5 MB/s".
QString OptionDialog::limitText(int kBps)
{
    if (kBps <= 1000)
        return QString::asprintf("%d kB/s", kBps);
    return QString::asprintf("%.1f MB/s", kBps / 1024.0);
}

void OptionDialog::setReportingService(ReportingService *service)
{
    reporting = service;
    bugReport->setReportingService(service);
}

void OptionDialog::showReportDialog()
{
    // Opening the report window stops the report timer; both the service and its timer may be
    // null.
    if (reporting && reporting->reportTimer())
        reporting->reportTimer()->stop();
    bugReport->show();
    bugReport->raise();
    bugReport->activateWindow();
}

void OptionDialog::showOptions()
{
    show();
    ui->versionInfo->setText(versionText);
}

void OptionDialog::sliderValueChanged(int value)
{
    ui->limitLabel->setText(limitText(value));
    emit newLimit(value);
}

void OptionDialog::changeDefaultDir()
{
    const QString chosen = chooseDirectory(
        this, chooserCaption, DefaultFolder::startingPoint(ui->defaultDir->text()));
    // A cancelled choice keeps the folder: an empty default folder helps no later download.
    if (!chosen.isEmpty())
        ui->defaultDir->setText(chosen);
}

void OptionDialog::closeOptions()
{
    hide();
    emit optionsClosed();
}

// Unticking also clears autoLog, as the automatic sign-in relies on a remembered password. Ticking
// again enables the box but does not bring its old tick back.
void OptionDialog::remebrerPass(bool checked)
{
    if (!checked)
        ui->autoLog->setChecked(false);
    ui->autoLog->setEnabled(checked);
}

void OptionDialog::reset()
{
    QMessageBox box(QMessageBox::Warning, tr("Uwaga!"),
                    tr("Ta akcja spowoduje reset wszystkich ustawień Downloader'a. Kontynuować?"));
    box.setObjectName(QStringLiteral("resetBox"));
    QPushButton *ok = box.addButton(tr("OK"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(tr("Anuluj"), QMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() == ok) {
        // Emitted before clear(), so directly connected slots run while the stored settings still
        // exist.
        emit resetConfirmed();
        qDebug() << "reset";
        settings.clear();
        if (!passwords) {
            emit restartDownloader();
            return;
        }
        // The restarted client must not sign in with a password the reset left behind. Owed
        // until the keyring says it is gone: a removal that fails is done by the next start.
        settings.forgetLogin(true);
        passwords->forgetAsync(this, [this](bool removed) {
            // Once the password is gone, the second clear() also takes away what forgetLogin(true)
            // recorded; after a failure that record stays. The restart is requested in both cases.
            if (removed)
                settings.clear();
            emit restartDownloader();
        });
    } else if (box.clickedButton() == cancel) {
        qDebug() << "anuluj";
    }
}

// The constructor has no connect() for this slot: setupUi() links slots by the on_object_signal
// pattern, so the name must match the button's object name.
void OptionDialog::on_reportButton_clicked()
{
    showReportDialog();
}

void OptionDialog::mousePressEvent(QMouseEvent *event)
{
    // The drag helper sees the event first, and QDialog handles it only when the helper returns
    // false.
    if (!drag.press(this, event))
        QDialog::mousePressEvent(event);
}

void OptionDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (!drag.follow(this, event))
        QDialog::mouseMoveEvent(event);
}

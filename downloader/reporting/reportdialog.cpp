/*
 * Takes the description typed by the user to the reporting service and turns the service's two
 * outcome signals into message boxes. The sending flag spans that round trip: a press sets it, and
 * both outcome slots clear it. Accepting and rejecting both pass through done(), which hands
 * control back to the report timer.
 */
#include "reportdialog.h"
#include "ui_reportdialog.h"

#include "reportingservice.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>

ReportDialog::ReportDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::ReportDialog)
{
    ui->setupUi(this);
}

ReportDialog::~ReportDialog()
{
    delete ui;
}

int ReportDialog::characterCount(const QString &text)
{
    // Counts a surrogate pair by its first unit alone: "a" plus an emoji is three units but gives
    // 2.
    int count = 0;
    for (QChar c : text) {
        if (!c.isLowSurrogate())
            ++count;
    }
    return count;
}

QString ReportDialog::firstCharacters(const QString &text, int count)
{
    int seen = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isLowSurrogate())
            continue;
        // Tested before counting, so the cut falls where the next character starts. With count 2,
        // "a", an emoji and "b" return at i = 3, and both units of the emoji are kept.
        if (seen == count)
            return text.left(i);
        ++seen;
    }
    return text;
}

void ReportDialog::startReportTimer()
{
    if (reporting && reporting->reportTimer())
        reporting->reportTimer()->start();
}

void ReportDialog::done(int result)
{
    QDialog::done(result);
    startReportTimer();
}

void ReportDialog::on_closeReportDialogButton_clicked()
{
    reject();
}

void ReportDialog::setSending(bool on)
{
    sending = on;
    ui->sendReportButton->setEnabled(!on);
}

void ReportDialog::on_sendReportButton_clicked()
{
    if (!reporting || sending)
        return;
    // Entries left from a status report would otherwise go out as this report's content.
    reporting->clearLog();
    reporting->setDescription(ui->textBrowser->toPlainText());
    // Exactly one connection each, however often the button is pressed.
    disconnect(reporting, &ReportingService::responceSuccess, this,
               &ReportDialog::sendReportFinished);
    connect(reporting, &ReportingService::responceSuccess, this,
            &ReportDialog::sendReportFinished);
    disconnect(reporting, &ReportingService::responceFailed, this,
               &ReportDialog::sendReportFailed);
    connect(reporting, &ReportingService::responceFailed, this,
            &ReportDialog::sendReportFailed);
    setSending(true);
    // Passing false makes the service read the reply and emit the signals that release the button.
    reporting->sendReport(false);
}

void ReportDialog::sendReportFailed()
{
    setSending(false);
    // The text stays in the editor for the next press. Like the rest of this dialog, the box
    // speaks Polish in every edition.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Downloader"),
                    QStringLiteral("Nie udało się wysłać zgłoszenia. Opis został zachowany, "
                                   "spróbuj ponownie za chwilę.")
                        + QStringLiteral("\n") + (reporting ? reporting->errorText() : QString()));
    box.setObjectName(QStringLiteral("reportFailedBox"));
    // The error text is shown literally; by default the box would guess whether it is markup.
    box.setTextFormat(Qt::PlainText);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

void ReportDialog::sendReportFinished()
{
    setSending(false);
    QMessageBox box(QMessageBox::Information, QStringLiteral("Downloader"),
                    QStringLiteral("Dziękujemy za przesłanie zgłoszenia!"));
    box.setObjectName(QStringLiteral("reportThanksBox"));
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    // Escape then counts as a click on OK and passes the check below.
    box.setEscapeButton(ok);
    box.exec();
    if (box.clickedButton() != ok)
        return;
    ui->textBrowser->clear();
    accept();
}

void ReportDialog::on_textBrowser_textChanged()
{
    const QString text = ui->textBrowser->toPlainText();
    if (characterCount(text) > maxCharacters) {
        // Sets the text again, which calls this slot once more, now within the limit.
        ui->textBrowser->setPlainText(firstCharacters(text, maxCharacters));
        // setPlainText puts the cursor at the start, so typing would go on there.
        ui->textBrowser->moveCursor(QTextCursor::End);
        // The nested call has already shown 600/600; going on would overwrite it with the old, too
        // large count.
        return;
    }
    ui->charsLeftCounter->setText(QString::number(characterCount(text)) + QStringLiteral("/600"));
}

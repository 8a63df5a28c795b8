#pragma once

#include "reportingservice.h"

#include <QDialog>
#include <QPointer>

namespace Ui {
class ReportDialog;
}

// The user's bug report: at most 600 characters of description, sent with the client's status
// fields through the reporting service. Its texts are Polish in every edition.
//
// While it is open the report timer stands still, so that no status report goes out between;
// the dialog starts the timer again whenever it closes: "Zamknij", Escape, the window's close,
// or after a report has gone through.
// One report per press: the send button stays disabled while a report is on its way. A report
// that fails is told in a box; the dialog keeps the text for another try.
class ReportDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int maxCharacters = 600;

    explicit ReportDialog(QWidget *parent = nullptr);
    ~ReportDialog() override;

    // The service that sends the reports; its report timer is the one stopped and started.
    void setReportingService(ReportingService *service) { reporting = service; }

    // Characters as the user sees them count one each: a character outside the basic plane
    // (two UTF-16 units) too.
    static int characterCount(const QString &text);
    // The first count characters of text, never half of a character.
    static QString firstCharacters(const QString &text, int count);

    // Every way of closing the dialog ends here.
    void done(int result) override;

private slots:
    void on_closeReportDialogButton_clicked();
    void on_sendReportButton_clicked();
    void sendReportFinished();
    void on_textBrowser_textChanged();
    void sendReportFailed();

private:
    void setSending(bool sending);

    void startReportTimer();

    Ui::ReportDialog *ui;
    QPointer<ReportingService> reporting;
    bool sending = false;
};

#pragma once

#include "windowdrag.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class HttpTransfer;

namespace Ui {
class HttpDownloadStatusDialog;
}

// The window of one game's HTTP-mode transfer: shows its progress and forwards Start, Pause
// and Cancel to it, asking the user what the transfer cannot decide (the game's folder,
// whether to cancel) and showing its failures in boxes. The transfer goes on while the window
// is hidden.
class HttpDownloadStatusDialog : public QDialog {
    Q_OBJECT

public:
    // What the dialogs need of the rest of the client; set once by the main window.
    struct Environment {
        // The folder the chooser starts in (the options' default download folder).
        std::function<QString()> defaultDirectory;
        // Asks for the game's folder; empty when the user cancels.
        std::function<QString(QWidget *parent, const QString &caption, const QString &start)>
            chooseDirectory;
        // Writes a line to the client's console.
        std::function<void(const QString &line)> console;
    };
    static void setEnvironment(const Environment &environment);
    static Environment environment();

    // The dialog of a transfer, made with parent when there is none yet (frameless, with a
    // translucent background), showing the game's title; it goes with its transfer.
    static HttpDownloadStatusDialog *open(HttpTransfer *transfer, const QString &gameTitle,
                                          QWidget *parent);
    // The transfer's dialog; null while none was opened.
    static HttpDownloadStatusDialog *of(const HttpTransfer *transfer);

    explicit HttpDownloadStatusDialog(HttpTransfer *transfer, QWidget *parent = nullptr);
    ~HttpDownloadStatusDialog() override;

    HttpTransfer *transfer() const { return m_transfer; }
    void setProductName(const QString &name);

    // Shows the transfer's state on the labels and the bars; speed < 0: none known.
    void updateView(double speed);
    void clearLabels();
    void showNoSeedMessage();

private slots:
    void on_cancelDownloadButton_clicked();
    void on_stopDownloadButton_clicked();
    void on_startDownloadButton_clicked();
    void on_closeDialogButton_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fileStarted(const QUrl &url);
    void listEnded();
    void showBadDataMessage();
    // Cancel could not remove these files of the game: the box says so and names them.
    void showRemovalFailed(const QStringList &left);
    // A torrent HTTP mode cannot fetch: the reason in a box; nothing is started.
    void showRefusal(const QString &text);
    // The stop reason with what to do about it.
    QString stopReasonAdvice() const;

    std::unique_ptr<Ui::HttpDownloadStatusDialog> ui;
    QPointer<HttpTransfer> m_transfer;
    WindowDrag drag;
};

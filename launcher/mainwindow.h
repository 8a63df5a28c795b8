#pragma once

#include "windowdrag.h"
#include "clientupdate.h"
#include "edition.h"

#include <QMainWindow>
#include <QPoint>

namespace Ui {
class MainWindow;
}

// The launcher's small frameless window. It shows what `ClientUpdate` is doing and
// passes on the user's buttons; it holds no logic of its own.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The build's edition, working beside the launcher's own program file.
    explicit MainWindow(QWidget *parent = nullptr);
    MainWindow(const Edition &edition, const QString &applicationDir, QWidget *parent = nullptr);
    ~MainWindow() override;

    ClientUpdate *clientUpdate() const { return update; }
    void startUpdateCheck();

    // The address of the update help page opened by `moreInfoButton`.
    static QUrl helpPageUrl();
    // What the launcher ends with when the user closes it: 1 once the client could not be
    // started, so whatever started the launcher learns that nothing runs; 0 otherwise.
    int exitCode() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private slots:
    void on_closeButton_clicked();
    void on_closeSmallButton_clicked();
    void on_retryButton_clicked();
    void on_moreInfoButton_clicked();

    void showState(ClientUpdate::State state);
    void downloadNewExeProgress(qint64 bytesReceived, qint64 bytesTotal);
    void closeAndRunDownloader();

private:
    QString noWriteRightsText() const;
    QString failureText() const;

    Ui::MainWindow *ui;
    ClientUpdate *update = nullptr;
    QString languageCode;
    WindowDrag drag;
};
